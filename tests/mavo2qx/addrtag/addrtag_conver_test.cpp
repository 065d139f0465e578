// Converting one address, address-library numbers and the register-number splits, against the
// fixture tables (register rows in addrtag_tables_test.cpp).
#include "addrtag_fixture.h"
#include "foundation/language.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// One ConverAddr case: `kind` is 1 for a word address, 0 for a bit and -1 where `attr` is passed
// for the converter to decide, and `code` is the code the call must leave, 0 when it converts
// cleanly.
struct AddrCase {
    const char* what;
    int kind;
    std::string attr;
    std::string address;
    std::string expected;
    int code;
};

// Forty digits run far past the range of any integer type, so the cases built on it reach the
// overflow paths of each call below.
const std::string k40Digits(40, '7');

TEST(AddrTagConver, ConverAddrTable) {
    const auto conver = MakeFixtureConverter();
    // DM10 becomes D10 while D10 becomes DD10, so the longer name DM is tried before D. HPW0,
    // HPW00 and forty zeros all give HSW1612, while HPW1 keeps its text with code 4, so only the
    // value zero converts, whatever zeros lead it. The station and link rows after the bad-input
    // comment still convert but leave code 6.
    const std::vector<AddrCase> cases{
        {"panel word register keeps its name", 1, "", "1#HDW100", "1#HDW100", 0},
        {"word row with double-word suffix", 1, "", "2#LW5", "2#D5_D", 0},
        {"register names ignore case", 1, "", "hdw100", "HDW100", 0},
        {"longer name of a protocol first", 1, "", "DM10", "D10", 0},
        {"shorter name", 1, "", "D10", "DD10", 0},
        {"bit inside a word", 0, "", "D10.3", "D10.3_B", 0},
        {"bit row", 0, "", "3#LB7", "3#M7", 0},
        {"link prefix", 1, "", "1#2:LW5", "1#2:D5_D", 0},
        {"parameter word 0", 1, "", "HPW0", "HSW1612", 0},
        {"parameter word 00", 1, "", "HPW00", "HSW1612", 0},
        {"parameter word of many zeros", 1, "", "HPW" + std::string(40, '0'), "HSW1612", 0},
        {"parameter word 1", 1, "", "HPW1", "HPW1", 4},
        {"parameter word without number", 1, "", "HPW", "HPW", 4},
        {"parameter word of forty digits", 1, "", "HPW" + k40Digits, "HPW" + k40Digits, 4},
        {"parameter bit", 0, "", "HPX0.7", "HSX1612.7", 0},
        {"parameter bit with a bare dot", 0, "", "HPX0.", "HSX1612.", 0},
        {"parameter bit without dot", 0, "", "HPX0", "HPX0", 4},
        {"parameter bit of word 1", 0, "", "HPX1.7", "HPX1.7", 4},
        {"text before the parameter register in lower case", 1, "", "A#HPW0", "a#HSW1612", 0},
        {"system word", 1, "", "HSW100", "HSW100", 4},
        {"system bit", 0, "", "1#hsx3.1", "1#hsx3.1", 4},
        {"recipe register without a recipe file", 1, "", "RPW10", "RPW10", 4},
        {"address-library name", 1, "", "Speed", "Speed", 0},
        {"attribute that holds no address", -1, "Color", "LW5", "LW5", 0},
        {"kind from a bit attribute", -1, "BitAddr", "LB3", "M3", 0},
        {"kind from an attribute in both maps", -1, "TwoKinds", "LB3", "M3", 0},
        {"kind from a word attribute", -1, "WordAddr", "LB3", "LB3", 5},
        {"leading word stays in front", -1, "IndirectAddrR", "W 1#LW100", "W 1#D100_D", 0},
        {"leading word of a bit attribute", -1, "ListTrig", "X 1#LB2", "X 1#M2", 0},
        {"other attributes match across the space", 1, "WordAddr", "Q LW100", "Q LW100", 5},
        {"no register: kept whole with its prefixes", 1, "", "1#2:Q100", "1#2:Q100", 5},
        {"panel word used as a bit", 0, "", "HDW100", "HDW100", 5},
        {"empty address", 1, "", "", "", 0},
        // Bad input: converted as far as the rules go, whole, with a code the caller reports.
        {"forty-digit register number", 1, "", "1#LW" + k40Digits, "1#D" + k40Digits + "_D", 0},
        {"address longer than any message", 1, "", "LW" + std::string(3000, '1'),
         "D" + std::string(3000, '1') + "_D", 0},
        {"station -1", 1, "", "-1#LW5", "-1#D5_D", 6},
        {"station without number", 1, "", "#LW5", "#D5_D", 6},
        {"link without number", 1, "", ":LW5", ":D5_D", 6},
        {"link that is no number", 0, "", "1#A:LB5", "1#A:M5", 6},
        {"non-ASCII register name", 1, "",
         "1#\xEF\xBC\xAC\xEF\xBC\xB7"
         "5",
         "1#\xEF\xBC\xAC\xEF\xBC\xB7"
         "5",
         5},
    };
    for (const AddrCase& c : cases) {
        // Code starts at -1, which no case expects, so a call that never writes it fails the
        // check.
        int code = -1;
        std::string text;
        EXPECT_EQ(conver->ConverAddr(code, text, c.kind, c.attr, c.address), c.expected) << c.what;
        EXPECT_EQ(code, c.code) << c.what;
        // Any non-zero code must come with a message. The text must stay empty on success only for
        // conversions by kind: by attribute name it holds the display name even then, as the last
        // check of the next test shows.
        if (c.code != 0) {
            EXPECT_FALSE(text.empty()) << c.what;
        } else if (c.kind != -1) {
            EXPECT_TRUE(text.empty()) << c.what;
        }
    }
}

TEST(AddrTagConver, ErrorTextsNameTheAttributeAndTheAddress) {
    const auto conver = MakeFixtureConverter();
    int code = 0;
    std::string text;

    // A system register under WordAddr is reported with STR_5000, naming the attribute by its show
    // name and the address as written.
    conver->ConverAddr(code, text, -1, "WordAddr", "HSW100");
    EXPECT_EQ(text, FormatLangText("STR_5000", "Word address", "HSW100"));

    // Not a register type at the start of the address as given: the unknown-register text, naming the
    // address as written.
    conver->ConverAddr(code, text, -1, "WordAddr", "1#Q100");
    EXPECT_EQ(text, FormatLangText("STR_5001", "Word address", "1#Q100"));

    // A register type of the panel without a row of this kind. A conversion by kind names the address by
    // the subject the caller gives.
    conver->ConverAddr(code, text, 0, "", "HDW100", "Data records");
    EXPECT_EQ(code, 5);
    EXPECT_EQ(text, FormatLangText("STR_5004", "Data records", "HDW100"));

    // A station of -1 is reported with STR_5005, and the address must appear whole in the text,
    // sign included.
    conver->ConverAddr(code, text, 1, "", "-1#LW5", "Data records");
    EXPECT_EQ(text, FormatLangText("STR_5005", "Data records", "-1#LW5"));
    EXPECT_NE(text.find("-1#LW5"), std::string::npos);

    // A subject given with an attribute name takes the place of the attribute's show name.
    conver->ConverAddr(code, text, -1, "WordAddr", "HSW100", "Recipe column 2");
    EXPECT_EQ(text, FormatLangText("STR_5000", "Recipe column 2", "HSW100"));

    // A successful conversion by attribute name carries the attribute's display name.
    conver->ConverAddr(code, text, -1, "BitAddr", "LB1");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(text, "Bit address");
}

TEST(AddrTagConver, RecipeRegistersBelongToThePlcWhenTheProjectHasRecipes) {
    const auto conver = MakeFixtureConverter();
    // With RpwFlag set, RPW10 no longer gets the code 4 of the main table but code 5 and STR_5004,
    // as a register with no row of this kind.
    conver->RpwFlag = 1;
    int code = 0;
    std::string text;
    EXPECT_EQ(conver->ConverAddr(code, text, 1, "", "RPW10", "Recipe"), "RPW10");
    EXPECT_EQ(code, 5);
    EXPECT_EQ(text, FormatLangText("STR_5004", "Recipe", "RPW10"));
    // The other system registers stay system registers.
    EXPECT_EQ(conver->ConverAddr(code, text, 1, "", "HPW0"), "HSW1612");
}

// Library numbers come from the register map's source indexes: W 12 is the HDW row (9912) and W 30
// the LW row (3030), while B 120 and X 31 are bit rows. X 30 fails with code 5 because 30 is only
// a word index, 41abc is read by its leading digits 41, and an empty number passes through with
// code 0.
TEST(AddrTagConver, ConverLibAddr) {
    const auto conver = MakeFixtureConverter();
    struct Case {
        std::string type, number, expected;
        int code;
    };
    const std::vector<Case> cases{
        {"W", "12", "9912", 0}, {"B", "120", "9120", 0}, {"w", "30", "3030", 0},
        {"X", "31", "3031", 0}, {"X", "30", "30", 5},    {"W", "41abc", "4041", 0},
        {"W", "", "", 0},       {"W", "abc", "abc", 5},  {"W", k40Digits, k40Digits, 5},
    };
    for (const Case& c : cases) {
        int code = -1;
        EXPECT_EQ(conver->ConverLibAddr(c.type, c.number, code), c.expected) << c.type << c.number;
        EXPECT_EQ(code, c.code) << c.type << c.number;
    }
}

// The station and link prefixes are stripped from the address in place, even when the call fails
// (1#LW10A). The prefix that comes back keeps them in front of the register name, so 1#2:LW100
// gives 1#2:LW and 100. lw100 fails because names match exactly here.
TEST(AddrTagConver, SplitStationAddr) {
    const auto conver = MakeFixtureConverter();
    struct Case {
        std::string address;
        bool ok;
        std::string rest, prefix, number;
    };
    const std::vector<Case> cases{
        {"1#LW100", true, "LW100", "1#LW", "100"},
        {"1#2:LW100", true, "LW100", "1#2:LW", "100"},
        {"DM5", true, "DM5", "DM", "5"},
        {"D5", true, "D5", "D", "5"},
        {"LW", true, "LW", "LW", ""},
        {"1#LW10A", false, "LW10A", "", ""},
        {"lw100", false, "lw100", "", ""}, // names are exact here
    };
    for (const Case& c : cases) {
        std::string address = c.address, prefix, number;
        EXPECT_EQ(conver->SplitStationAddr(address, prefix, number), c.ok) << c.address;
        EXPECT_EQ(address, c.rest) << c.address;
        // Prefix and number are compared only on success, when the call must have filled them.
        if (c.ok) {
            EXPECT_EQ(prefix, c.prefix) << c.address;
            EXPECT_EQ(number, c.number) << c.address;
        }
    }
}

// An unknown name (Q5), a station in front (1#LW5) or a number out of range returns -1 and leaves
// the address as it was. Otherwise the text after the register name is cut off, and LWabc gives 0.
TEST(AddrTagConver, GetRegisterNumber) {
    const auto conver = MakeFixtureConverter();
    struct Case {
        std::string address;
        int number;
        std::string rest;
    };
    const std::vector<Case> cases{
        {"LW100", 100, "LW"},
        {"DM7", 7, "DM"},
        {"LWabc", 0, "LW"},
        {"Q5", -1, "Q5"},
        {"1#LW5", -1, "1#LW5"},
        {"LW" + k40Digits, -1,
         "LW" + k40Digits}, // no register has that number: left for the caller to report
    };
    for (const Case& c : cases) {
        std::string address = c.address;
        EXPECT_EQ(conver->GetRegisterNumber(address), c.number) << c.address;
        EXPECT_EQ(address, c.rest) << c.address;
    }
    // A converter with nothing loaded knows no register, so even LW100 gives -1.
    CAddrConver empty;
    std::string address = "LW100";
    EXPECT_EQ(empty.GetRegisterNumber(address), -1);
}

} // namespace
