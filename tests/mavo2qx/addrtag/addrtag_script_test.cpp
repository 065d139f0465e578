// Register references in script texts.
#include "addrtag_fixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// A reference is @W_ or @B_, an optional station and a register name, all matched exactly. Each is
// rewritten once: @W_DM10 becomes @W_D10 and is not caught again by the D row. HDW, HSW and HPW
// names are left unchanged.
TEST(AddrTagScript, ReplaceRegisterNames) {
    const auto conver = MakeFixtureConverter();
    struct Case {
        const char* what;
        std::string text, expected;
    };
    const std::vector<Case> cases{
        {"bare name", "@W_LW x", "@W_D x"},
        {"reference with its number and suffix", "v=@W_LW100;", "v=@W_D100_D;"},
        {"bit inside a word", "@B_LW10.3=1", "@B_D10.3_B=1"},
        {"bit register", "@B_LB7", "@B_M7"},
        {"connection number stays", "@W_2#LW5+@B_3#LB1", "@W_2#D5_D+@B_3#M1"},
        // Each reference converts once: DM10 becomes D10 and is not taken up again by the D row.
        {"one pass", "@W_DM10+@W_D3", "@W_D10+@W_DD3"},
        {"panel and system registers are left to their own steps", "@W_HDW8000 @W_HSW100 @W_HPW0",
         "@W_HDW8000 @W_HSW100 @W_HPW0"},
        {"names are exact", "@W_lw100 @w_LW1", "@W_lw100 @w_LW1"},
        {"unknown register", "@W_Q100", "@W_Q100"},
        {"no references", "a@b @W @B_ @W_", "a@b @W @B_ @W_"},
        {"reference ends the text", "@W_LW", "@W_D"},
        {"empty text", "", ""},
    };
    for (const Case& c : cases) {
        int code = -1;
        EXPECT_EQ(conver->ReplaceRegisterNames(c.text, code), c.expected) << c.what;
        EXPECT_EQ(code, 0) << c.what;
    }

    // With no tables loaded there is no register to rename, so the text comes back as given.
    CAddrConver empty;
    int code = -1;
    EXPECT_EQ(empty.ReplaceRegisterNames("@W_LW100", code), "@W_LW100");
}

} // namespace
