// The small rules of single values and single part types. Range limits are the bit patterns of
// single-precision values: 0.0 is 0, 1.9 is 1072902963, 1000.0 is 1148846080.
#include "partrules_fixture.h"

namespace {

using PartValues = PartRulesTest;

// The result is format, digit count, decimals, then min and max. 105 with 2 decimals gives 03
// digits and 02 decimals. Decimal counts the format refuses (105 with 7, 103 with 1, 204 with 11)
// return -1 and fall back to the format's own digits with 00 decimals. Even then nothing is
// posted.
TEST_F(PartValues, ScaleRangeTakesTheDigitsOfItsFormat) {
    const struct {
        int format;
        int decimals;
        const char* range;
        const char* expected;
        int result;
    } cases[] = {
        {105, 2, "0 1148846080", "0105 03 02 0 1000", 0},
        {105, 7, "0 1148846080", "0105 05 00 0 1000", -1},
        {103, 1, "0 1148846080", "0103 04 00 0 1000", -1},
        {103, 0, "0 1148846080", "0103 04 00 0 1000", 0},
        {101, 3, "0 1148846080", "0101 10 03 0 1000", 0},
        {206, 3, "0 1148846080", "0206 04 03 0 1000", 0},
        {204, 11, "0 1148846080", "0204 10 00 0 1000", -1},
        {205, 0, "1072902963 1148846080", "0205 10 00 1 1000", 0},
    };
    for (const auto& c : cases) {
        std::string value = c.range;
        EXPECT_EQ(converter.ConverMarkRange(c.format, value, c.decimals), c.result)
            << c.format << " " << c.decimals;
        EXPECT_EQ(value, c.expected) << c.format << " " << c.decimals;
    }
    EXPECT_TRUE(Posted().empty());
}

// For Numeric, the word count chooses the hundreds: 0 words gives 1xx and 1 word gives 2xx. The
// value chooses the rest, so 2 gives x05 and 6 gives x04. Value 5 becomes 206 only with one word
// or with a channel, and is otherwise kept. Values 7 and -1, and a count of 3 words, are kept. A
// DownList maps 4 with one word to 103, not to a 2xx code.
TEST_F(PartValues, DataFormatCodesFollowTheWordCount) {
    const struct {
        const char* partType;
        int words;
        const char* value;
        bool channel;
        const char* expected;
    } cases[] = {
        {"Numeric", 0, "2", false, "105"},  {"Numeric", 1, "2", false, "205"},
        {"Numeric", 3, "2", false, "2"},    {"Numeric", 0, "0", false, "100"},
        {"Numeric", 1, "3", false, "202"},  {"Numeric", 0, "6", false, "104"},
        {"Numeric", 1, "6", false, "204"},  {"Numeric", 0, "5", false, "5"},
        {"Numeric", 0, "5", true, "206"},   {"Numeric", 1, "5", false, "206"},
        {"Numeric", 2, "5", true, "206"},   {"Numeric", 2, "5", false, "5"},
        {"Numeric", 0, "7", false, "7"},    {"Numeric", 1, "-1", false, "-1"},
        {"DownList", 1, "4", false, "103"}, {"DownList", 0, "2", false, "105"},
    };
    for (const auto& c : cases) {
        converter.CurPartType = c.partType;
        std::string value = c.value;
        converter.ConverPartDataFormat(c.words, value, c.channel);
        EXPECT_EQ(value, c.expected) << c.partType << " " << c.words << " " << c.value << " " << c.channel;
    }
}

// The three fields take unit codes 2, 1 and 0 from left to right. The leftmost positive field
// wins: 0/5/30 gives 5/1. Negative or unreadable fields count as absent, and with none left the
// result is 1/0. The two-field 0/3 gives 3/1.
TEST_F(PartValues, TimeSpanKeepsItsLargestUnit) {
    const std::pair<const char*, const char*> cases[] = {
        {"0/0/0", "1/0"},  {"0/5/30", "5/1"}, {"3/0/0", "3/2"}, {"0/0/45", "45/0"},
        {"0/0/-4", "1/0"}, {"-2/0/7", "7/0"}, {"days", "1/0"},  {"0/3", "3/1"},
    };
    for (const auto& [span, expected] : cases) {
        std::string value = span;
        converter.ConverTimeSpan(value);
        EXPECT_EQ(value, expected) << span;
    }
}

// The return value says whether the part type takes a start time: HisTrend 2 gives 1 1 1, and
// AlLogDisp 3 gives 1 1 2. The text is overwritten with 0 0 0 even when the answer is false, as
// for Numeric.
TEST_F(PartValues, StartTimeOfRecordDisplays) {
    const struct {
        const char* type;
        const char* startType; // nullptr: no StartTimeType
        bool applies;
        const char* expected;
    } cases[] = {
        {"HisTrend", "2", true, "1 1 1"}, {"AlLogDisp", "3", true, "1 1 2"},
        {"LogDisp", "1", true, "0 0 0"},  {"LogDisp", nullptr, true, "0 0 0"},
        {"Numeric", "2", false, "0 0 0"},
    };
    for (const auto& c : cases) {
        _mavoPartInfo src{c.type, "P", {{"General", {}}}};
        if (c.startType != nullptr)
            src.Nodes = {{"General", {{"StartTimeType", c.startType}}}};
        std::string text = "unchanged";
        EXPECT_EQ(converter.ConverStartTimeType(text, src), c.applies) << c.type;
        EXPECT_EQ(text, c.expected) << c.type;
    }
}

TEST_F(PartValues, SmallReadersOfTheSourceRecord) {
    std::string value = "kept";
    // Only AlternateColor and ColHeadWidth have defaults. Other names, such as RowCount, leave the
    // value unchanged.
    converter.GetGridDefaultValue("AlternateColor", value);
    EXPECT_EQ(value, "0x0 0");
    converter.GetGridDefaultValue("ColHeadWidth", value);
    EXPECT_EQ(value, "0");
    value = "kept";
    converter.GetGridDefaultValue("RowCount", value);
    EXPECT_EQ(value, "kept");

    // HasTextMoveZoom is true only when a non-empty MoveAddrMZ sits in the MoveZoom node. The
    // decimal point is read only from Graphics, and is 0 elsewhere.
    EXPECT_TRUE(converter.HasTextMoveZoom({{"MoveZoom", {{"MoveAddrMZ", "LW3"}}}}));
    EXPECT_FALSE(converter.HasTextMoveZoom({{"MoveZoom", {{"MoveAddrMZ", ""}}}}));
    EXPECT_FALSE(converter.HasTextMoveZoom({{"General", {{"MoveAddrMZ", "LW3"}}}}));

    EXPECT_EQ(converter.GetMeterDecimalPoint({{"Graphics", {{"DecimalPoint", "2"}}}}), 2);
    EXPECT_EQ(converter.GetMeterDecimalPoint({{"General", {{"DecimalPoint", "2"}}}}), 0);
}

TEST_F(PartValues, LineTypesBecomeWidths) {
    // The widths are 1 up to type 4, 2 from 5 to 9, 3 at 10, and 5 at 11.
    const std::pair<const char*, const char*> cases[] = {{"-1", "1"}, {"4", "1"},  {"5", "2"},
                                                         {"9", "2"},  {"10", "3"}, {"11", "5"}};
    for (const auto& [type, width] : cases)
        EXPECT_EQ(CConverPrj::LineTypeToWidth(std::stoi(type)), width) << type;

    const struct {
        const char* type;
        const char* newType;
        const char* newWidth;
    } shapes[] = {{"0", "5", "1"}, {"3", "3", "1"}, {"7", "7", "2"}, {"10", "10", "3"}, {"12", "12", "5"}};
    // Type 0 becomes 5, and other types are kept. Each width follows the original type, so 12
    // gives 5.
    for (const auto& c : shapes) {
        NodeMap nodes{{"General", {{"LineType", c.type}, {"LineWidth", "1"}}}};
        converter.ConverShapeLineType(nodes);
        EXPECT_EQ(nodes.at("General").at("LineType"), c.newType) << c.type;
        EXPECT_EQ(nodes.at("General").at("LineWidth"), c.newWidth) << c.type;
    }
    // Without LineWidth, type 0 is not renumbered either.
    NodeMap noWidth{{"General", {{"LineType", "0"}}}};
    converter.ConverShapeLineType(noWidth);
    EXPECT_EQ(noWidth.at("General").at("LineType"), "0");
}

// Timer1 is capped at 36000. With both sampling flags on, timed sampling is dropped. A trigger
// with no address falls back to timed sampling with Timer1 raised to at least 1. Each of these
// posts STR_4696. An XY channel that keeps a trigger posts STR_4697.
TEST_F(PartValues, XYSamplingFitsTheTarget) {
    const struct {
        AttrMap general;
        bool xyChannel;
        AttrMap expected;
        std::vector<std::string> findings;
    } cases[] = {
        {{{"IsSampleVar", "1"}, {"IsTrigSample", "0"}, {"Timer1", "50000"}},
         false,
         {{"IsSampleVar", "1"}, {"IsTrigSample", "0"}, {"Timer1", "36000"}},
         {"E STR_4696"}},
        {{{"IsSampleVar", "1"}, {"IsTrigSample", "1"}, {"Timer1", "10"}},
         false,
         {{"IsSampleVar", "0"}, {"IsTrigSample", "1"}, {"Timer1", "10"}},
         {"E STR_4696"}},
        {{{"IsSampleVar", "0"}, {"IsTrigSample", "1"}, {"Timer1", "0"}, {"TriggAddr", ""}},
         false,
         {{"IsSampleVar", "1"}, {"IsTrigSample", "0"}, {"Timer1", "1"}, {"TriggAddr", ""}},
         {"E STR_4696"}},
        {{{"IsSampleVar", "0"}, {"IsTrigSample", "1"}, {"Timer1", "36000"}, {"TriggAddr", "LW5"}},
         true,
         {{"IsSampleVar", "0"}, {"IsTrigSample", "1"}, {"Timer1", "36000"}, {"TriggAddr", "LW5"}},
         {"E STR_4697"}},
        // Settings that are absent count as 0 and are not added.
        {{{"Timer1", "5"}}, true, {{"Timer1", "5"}}, {"E STR_4697", "E STR_4696"}},
    };
    for (const auto& c : cases) {
        NodeMap nodes{{"General", c.general}};
        converter.ConverXYSampling(nodes, c.xyChannel);
        EXPECT_EQ(nodes.at("General"), c.expected);
        EXPECT_EQ(Posted(), Findings(c.findings));
    }
    // Without a General node nothing changes and nothing is posted.
    NodeMap noGeneral{{"Channel001", {{"Timer1", "0"}}}};
    converter.ConverXYSampling(noGeneral, true);
    EXPECT_EQ(noGeneral.at("Channel001").at("Timer1"), "0");
    EXPECT_TRUE(Posted().empty());
}

// Any nonzero UseGlint posts STR_4698. Only UseGlint 1 also posts STR_4699 and holds the frequency
// within 1..65535, so 0 becomes 1 and 70000 becomes 65535. UseGlint 2 keeps its frequency.
TEST_F(PartValues, BitSwitchBlinkingIsReportedAndItsFrequencyKeptInRange) {
    const struct {
        AttrMap glint;
        const char* frequency;
        std::vector<std::string> findings;
    } cases[] = {
        {{{"UseGlint", "1"}, {"Glintfrq", "0"}}, "1", {"E STR_4698", "E STR_4699"}},
        {{{"UseGlint", "1"}, {"Glintfrq", "70000"}}, "65535", {"E STR_4698", "E STR_4699"}},
        {{{"UseGlint", "2"}, {"Glintfrq", "100"}}, "100", {"E STR_4698"}},
        {{{"UseGlint", "0"}, {"Glintfrq", "0"}}, "0", {}},
    };
    for (const auto& c : cases) {
        NodeMap nodes{{"Glint", c.glint}};
        converter.ConverBitSwitchGlint(nodes);
        EXPECT_EQ(nodes.at("Glint").at("Glintfrq"), c.frequency);
        EXPECT_EQ(Posted(), Findings(c.findings));
    }
}

// TouchState 2 turns the buzzer on, and a missing TouchState turns it off. Without a Buzzer key
// none is added.
TEST_F(PartValues, WordLampBuzzerFollowsItsTouchState) {
    NodeMap touched{{"Extension", {{"Buzzer", "0"}, {"TouchState", "2"}}}};
    converter.ConverWordShowBuzzer(touched);
    EXPECT_EQ(touched.at("Extension").at("Buzzer"), "1");
    NodeMap untouched{{"Extension", {{"Buzzer", "1"}}}};
    converter.ConverWordShowBuzzer(untouched);
    EXPECT_EQ(untouched.at("Extension").at("Buzzer"), "0");
    NodeMap noBuzzer{{"Extension", {{"TouchState", "1"}}}};
    converter.ConverWordShowBuzzer(noBuzzer);
    EXPECT_FALSE(noBuzzer.at("Extension").contains(std::string_view("Buzzer")));
}

// The lists are joined as raw text before being split on commas: 1,2 then 3 then ,4 gives 1,23,4.
// Each state is then held within its DataFormat: 4 gives 0..9999, 6 gives -32768..32767, and 7
// caps at 65535. An empty list returns -2, and no General node returns -1.
TEST_F(PartValues, WordLampStatesAreKeptWithinTheirDataFormat) {
    const struct {
        MavoNodeMap nodes;
        int result;
        std::vector<std::string> states;
    } cases[] = {
        {{{"General", {{"DataFormat", "4"}, {"Statulista", "1,20000,-3"}}}}, 0, {"1", "9999", "0"}},
        {{{"General", {{"DataFormat", "6"}, {"Statulista", "-40000,40000,5"}}}}, 0, {"-32768", "32767", "5"}},
        {{{"General", {{"DataFormat", "7"}, {"Statulista", "70000,12"}}}}, 0, {"65535", "12"}},
        // The four lists are joined as they stand.
        {{{"General", {{"Statulista", "1,2"}, {"Statulistb", "3"}, {"Statulistd", ",4"}}}},
         0,
         {"1", "23", "4"}},
        {{{"General", {{"Statulista", ""}}}}, -2, {}},
        {{{"Extension", {{"Statulista", "1"}}}}, -1, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> states;
        EXPECT_EQ(converter.ConverWordShowStates(c.nodes, states), c.result);
        EXPECT_EQ(states, c.states);
    }
}

TEST_F(PartValues, RecipeTransferOfTypeOneIsConstant) {
    NodeMap nodes{{"General", {{"Const", "0"}}}};
    // The same nodes are reused. TransType 2 leaves Const at 0, and only TransType 1 sets it to 1.
    converter.ConverRecipeTrans({{"General", {{"TransType", "2"}}}}, nodes);
    EXPECT_EQ(nodes.at("General").at("Const"), "0");
    converter.ConverRecipeTrans({{"General", {{"TransType", "1"}}}}, nodes);
    EXPECT_EQ(nodes.at("General").at("Const"), "1");
}

} // namespace
