// The address library (register type numbers and letters of the target) and the string library.
#include "sections_fixture.h"

#include <string>
#include <vector>

namespace {

using sectiontest::AttributeNames;
using sectiontest::Line;
using sectiontest::SectionTest;

// A project on the simulator alone: its register rows are the two header rows (HDW 12, HDX 120) and the
// rows of the test conversion table (words LW 30, LV 33, LQ 34; bits LB 31, LW 32).
constexpr const char* kSimulatorProject =
    R"(<project><PlcSet><Connection><PLC Type="ZAMOR KORVANET" Driver="korvanet.dll"/></Connection></PlcSet>
       </project>)";

TEST_F(SectionTest, AddressLibraryEntriesGetTheTargetRegisterTypes) {
    UseAddressTables(kSimulatorProject);
    Load(R"(<project><AddressLib>
          <Address Index="0" Name="Speed" AddrType="W" TypeIndex="30" AddrVal="100" ConnIndex="1" StatNO="2" BitVal="0"/>
          <Address Index="1" Name="Lamp" AddrType="w" TypeIndex="31" AddrVal="7"/>
          <Address Index="2" Name="Byte" AddrType="W" TypeIndex="33"/>
          <Address Index="3" Name="Odd" AddrType="W" TypeIndex="34"/>
          <Address Index="4" Name="Data" AddrType="W" TypeIndex="12"/>
          <Address Index="5" Name="Pump" AddrType="X" TypeIndex="99"/>
        </AddressLib></project>)",
         R"(<project><AddressLib><Address Index="100" Name="template"/></AddressLib></project>)");
    ASSERT_EQ(converter.ConverAddressLib(), 0);

    const pugi::xpath_node_set entries = converter.DstPrjDoc.select_nodes("/project/AddressLib/Address");
    ASSERT_EQ(entries.size(), 7U);
    EXPECT_STREQ(entries[0].node().attribute("Name").value(), "template");
    EXPECT_EQ(AttributeNames(entries[1].node()),
              (std::vector<std::string>{"Index", "TypeIndex", "AddrType", "AddrVal", "ConnIndex", "StatNO",
                                        "BitVal", "Name"}));
    // Index, target type number, target type letter.
    const std::vector<std::vector<std::string>> expected{
        {"0", "3030", "D"},                     // word row with the double-word suffix type
        {"1", "3031", "X"},                     // "w" is no word entry: the bit row of 31
        {"2", "3033", "B"}, {"3", "3034", "W"}, // a row type without a letter keeps the entry's
        {"4", "9912", "W"},                     // the header row of the panel's data words
        {"5", "99", "X"},                       // no row: number and letter stay, reported
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const pugi::xml_node entry = entries[i + 1].node();
        EXPECT_EQ(
            (std::vector<std::string>{entry.attribute("Index").value(), entry.attribute("TypeIndex").value(),
                                      entry.attribute("AddrType").value()}),
            expected[i]);
    }
    EXPECT_STREQ(entries[1].node().attribute("AddrVal").value(), "100");
    EXPECT_STREQ(entries[2].node().attribute("StatNO").value(), "");
    EXPECT_EQ(Items(),
              (std::vector<std::string>{Line(2, 'I', "AddressLib", "STR_4021"),
                                        Line(3, 'E', "AddressLib", FormatLangText("STR_4023", "5   Pump"))}));
    EXPECT_EQ(statistics.itemCount, 2.0F);
}

TEST_F(SectionTest, AddressLibraryTypeLetterLookup) {
    UseAddressTables(kSimulatorProject);
    struct Case {
        const char* letter;
        const char* number;
        const char* expected;
        int errCode;
    };
    for (const Case& c : {Case{"W", "31", "X", 0}, Case{"X", "30", "D", 0}, Case{"W", "120", "X", 0},
                          Case{"X", "33abc", "B", 0}, Case{"W", "77", "W", 5}, Case{"X", "", "X", 0}}) {
        int errCode = -1;
        EXPECT_EQ(converter.GetLibAddrType(c.letter, c.number, errCode), c.expected) << c.number;
        EXPECT_EQ(errCode, c.errCode) << c.number;
    }
}

TEST_F(SectionTest, StringLibraryCopiesEveryLanguage) {
    Load(R"(<project><StringLib Language="3">
          <String Index="0" Content0="开始" Content1="Start" Content7="Go"/>
          <String Index="1"/>
          <String Content3="x"/>
        </StringLib></project>)",
         R"(<project><StringLib Language="1" Extra="kept"/></project>)");
    ASSERT_EQ(converter.ConverStringLib(), 0);
    EXPECT_EQ(Target("/project/StringLib/@Language"), "3");
    EXPECT_EQ(Target("/project/StringLib/@Extra"), "kept");
    const pugi::xpath_node_set strings = converter.DstPrjDoc.select_nodes("/project/StringLib/String");
    ASSERT_EQ(strings.size(), 3U);
    const std::vector<std::string> names{"Index",    "Content0", "Content1", "Content2", "Content3",
                                         "Content4", "Content5", "Content6", "Content7"};
    for (const pugi::xpath_node& entry : strings)
        EXPECT_EQ(AttributeNames(entry.node()), names);
    EXPECT_STREQ(strings[0].node().attribute("Content0").value(), "开始");
    EXPECT_STREQ(strings[0].node().attribute("Content7").value(), "Go");
    EXPECT_STREQ(strings[0].node().attribute("Content2").value(), "");
    EXPECT_STREQ(strings[2].node().attribute("Content3").value(), "x");
    EXPECT_EQ(Items(), (std::vector<std::string>{Line(2, 'I', "----", "STR_4025")}));
}

} // namespace
