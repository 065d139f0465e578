// Function switches, drop-down lists and the hide settings of operating parts.
#include "partrules_fixture.h"

namespace {

using OperatingParts = PartRulesTest;

// The target General of a function switch as the mapping leaves it.
NodeMap MappedSwitch(const char* screen = "1") {
    // Returns the target General as the mapping leaves it, with function "0" and empty folders,
    // ready for ConverFunctionSwitch to fill from the source General.
    return {{"General",
             {{"FuncFunc", "0"},
              {"ScreenNo", screen},
              {"PointPos", "0"},
              {"FileSrcDir", ""},
              {"FileDstDir", ""}}}};
}

TEST_F(OperatingParts, FunctionsAreRenumbered) {
    // Pairs of source and target function numbers: "0" and "1" keep theirs, while for example
    // source "4" becomes "6" and "8" becomes "4".
    const std::pair<const char*, const char*> cases[] = {
        {"0", "0"}, {"1", "1"}, {"4", "6"}, {"5", "9"}, {"6", "5"}, {"8", "4"},
    };
    for (const auto& [source, target] : cases) {
        NodeMap nodes = MappedSwitch();
        // The source nodes are a temporary read-only argument, and only the target nodes are
        // rewritten.
        converter.ConverFunctionSwitch({{"General", {{"FuncFunc", source}}}}, nodes);
        EXPECT_EQ(nodes.at("General").at("FuncFunc"), target) << source;
    }
    EXPECT_TRUE(Posted().empty());

    // Each Posted() check in this test sees only the findings of the call just before it: "3"
    // becomes "5" with error STR_4525, and "7" keeps its number but posts STR_4700.
    NodeMap replaced = MappedSwitch();
    converter.ConverFunctionSwitch({{"General", {{"FuncFunc", "3"}}}}, replaced);
    EXPECT_EQ(replaced.at("General").at("FuncFunc"), "5");
    EXPECT_EQ(Posted(), Findings({"E STR_4525"}));
    NodeMap different = MappedSwitch();
    converter.ConverFunctionSwitch({{"General", {{"FuncFunc", "7"}}}}, different);
    EXPECT_EQ(different.at("General").at("FuncFunc"), "7");
    EXPECT_EQ(Posted(), Findings({"E STR_4700"}));
}

// A popup (function "2") takes its target screen from ScreenNo2, so 12 wins over 4, and PointPos
// is copied as it is.
TEST_F(OperatingParts, PopupScreenTakesTheSecondScreenAndPosition) {
    NodeMap nodes = MappedSwitch();
    converter.ConverFunctionSwitch(
        {{"General", {{"FuncFunc", "2"}, {"ScreenNo", "4"}, {"ScreenNo2", "12"}, {"PointPos", "3"}}}}, nodes);
    EXPECT_EQ(nodes.at("General").at("FuncFunc"), "2");
    EXPECT_EQ(nodes.at("General").at("ScreenNo"), "12");
    EXPECT_EQ(nodes.at("General").at("PointPos"), "3");
    EXPECT_TRUE(Posted().empty());

    // The popup type and close-with-parent settings post one warning each, STR_4523 then STR_4524,
    // and have no target value checked here.
    NodeMap typed = MappedSwitch();
    converter.ConverFunctionSwitch(
        {{"General",
          {{"FuncFunc", "2"}, {"ScreenNo2", "12"}, {"PopupScreenType", "1"}, {"PopupCloseWithParent", "1"}}}},
        typed);
    EXPECT_EQ(Posted(), Findings({"W STR_4523", "W STR_4524"}));
}

// ScrSwitch "1" makes the function "3" whatever FuncFunc says, and "4" alone would give "6". The
// target screen 1005 is left as it is, not dropped to -1 as in the table below, so the jump posts
// exactly one STR_4522.
TEST_F(OperatingParts, ScreenJumpToTheCommonWindowIsReportedOnce) {
    NodeMap nodes = MappedSwitch("1005");
    converter.ConverFunctionSwitch(
        {{"General", {{"ScrSwitch", "1"}, {"ScreenNo", "1002"}, {"FuncFunc", "4"}}}}, nodes);
    EXPECT_EQ(nodes.at("General").at("FuncFunc"), "3");
    EXPECT_EQ(nodes.at("General").at("ScreenNo"), "1005");
    EXPECT_EQ(Posted(), Findings({"E STR_4522"}));

    // Without a source screen only the function changes.
    NodeMap noScreen = MappedSwitch("1005");
    converter.ConverFunctionSwitch({{"General", {{"ScrSwitch", "1"}}}}, noScreen);
    NodeMap expected = MappedSwitch("1005");
    expected.at("General").at("FuncFunc") = "3";
    EXPECT_EQ(noScreen, expected);
    EXPECT_TRUE(Posted().empty());
}

// Screens 1009 to 1012 get other numbers, 1000, 1005 and 1013 become -1 with error STR_4522, and
// 1014 and ordinary screens such as 5 are unchanged.
TEST_F(OperatingParts, SystemScreensAreRenumberedOrDropped) {
    const struct {
        const char* screen;
        const char* expected;
        bool reported;
    } cases[] = {
        {"1011", "1006", false}, {"1012", "1007", false}, {"1009", "1010", false},
        {"1010", "1008", false}, {"1005", "-1", true},    {"1000", "-1", true},
        {"1013", "-1", true},    {"1014", "1014", false}, {"5", "5", false},
    };
    for (const auto& c : cases) {
        NodeMap nodes = MappedSwitch(c.screen);
        converter.ConverFunctionSwitch({{"General", {{"FuncFunc", "1"}}}}, nodes);
        EXPECT_EQ(nodes.at("General").at("ScreenNo"), c.expected) << c.screen;
        EXPECT_EQ(Posted(),
                  Findings(c.reported ? std::vector<std::string>{"E STR_4522"} : std::vector<std::string>{}))
            << c.screen;
    }
}

// Function "12" becomes "10", and each backslash turns into a slash with any trailing separator
// kept, so "U:\out\" gives "U:/out/". The copy still posts STR_4526.
TEST_F(OperatingParts, FileCopyKeepsItsFoldersWithForwardSlashes) {
    NodeMap nodes = MappedSwitch();
    converter.ConverFunctionSwitch(
        {{"General", {{"FuncFunc", "12"}, {"FileSrcDir", "D:\\data\\in"}, {"FileDstDir", "U:\\out\\"}}}},
        nodes);
    EXPECT_EQ(nodes.at("General").at("FuncFunc"), "10");
    EXPECT_EQ(nodes.at("General").at("FileSrcDir"), "D:/data/in");
    EXPECT_EQ(nodes.at("General").at("FileDstDir"), "U:/out/");
    EXPECT_EQ(Posted(), Findings({"E STR_4526"}));
}

// A source without General leaves the target untouched. A target without General posts nothing,
// although source "3" would otherwise post STR_4525.
TEST_F(OperatingParts, SwitchWithoutGeneralOnEitherSideIsLeftAlone) {
    NodeMap nodes = MappedSwitch("1005");
    converter.ConverFunctionSwitch({{"Extension", {{"FuncFunc", "3"}}}}, nodes);
    EXPECT_EQ(nodes, MappedSwitch("1005"));
    NodeMap noTarget{{"Extension", {}}};
    converter.ConverFunctionSwitch({{"General", {{"FuncFunc", "3"}}}}, noTarget);
    EXPECT_TRUE(Posted().empty());
}

TEST_F(OperatingParts, DropDownListAreaAndLabelColour) {
    // An area of three numbers gets a fourth, 50, appended.
    std::string area = "10 20 110";
    converter.ConverDownListAttrValue("Area", area);
    EXPECT_EQ(area, "10 20 110 50");
    // No colour, or white with 0 or -1 as its second field, becomes black "0x0 0".
    for (const char* white : {"", "0xffffff 0", "0xffffff -1"}) {
        std::string colour = white;
        converter.ConverDownListAttrValue("LaFrnColor", colour);
        EXPECT_EQ(colour, "0x0 0") << white;
    }
    // Other colours and attributes take the general value rules.
    for (const char* attr : {"LaFrnColor", "BgColor"}) {
        std::string colour = "0xff 0";
        std::string general = colour;
        converter.ConverDownListAttrValue(attr, colour);
        converter.ConverAttrValue(attr, general);
        EXPECT_EQ(colour, general) << attr;
    }
}

// Hiding all the time turns UseShowHide to "0". With IsHideAllTime "0" it stays "1", and a missing
// UseShowHide is not added.
TEST_F(OperatingParts, PartHiddenAllTheTimeNeedsNoHideCondition) {
    NodeMap hidden{{"TrigHide", {{"IsHideAllTime", "1"}, {"UseShowHide", "1"}}}};
    converter.ConverTrigHide(hidden);
    EXPECT_EQ(hidden.at("TrigHide").at("UseShowHide"), "0");
    NodeMap shown{{"TrigHide", {{"IsHideAllTime", "0"}, {"UseShowHide", "1"}}}};
    converter.ConverTrigHide(shown);
    EXPECT_EQ(shown.at("TrigHide").at("UseShowHide"), "1");
    NodeMap noCondition{{"TrigHide", {{"IsHideAllTime", "1"}}}};
    converter.ConverTrigHide(noCondition);
    EXPECT_FALSE(noCondition.at("TrigHide").contains(std::string_view("UseShowHide")));
}

} // namespace
