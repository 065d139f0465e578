// Trend and XY graph parts: ranges, line types, trend ids and the line widths of the channels in use.
// Limits are the bit patterns of single-precision values: 0.0 is 0, 1.0 is 1065353216, 1.9 is 1072902963,
// 10.0 is 1092616192, 100.0 is 1120403456, -400.0 is 3284664320.
#include "partrules_fixture.h"

namespace {

using Trends = PartRulesTest;

// Each limit is read as a float bit pattern and written as a whole number that is cut, not
// rounded: 1.9 gives 1, and -400 keeps its sign. Trend ranges take the prefix 0205 10 00 and XY
// ranges 0204 10 00.
TEST_F(Trends, RangesBecomeWholeNumberRangeTexts) {
    const struct {
        bool xy;
        const char* attr;
        const char* value;
        const char* expected;
    } cases[] = {
        {false, "DataLimit", "0 1120403456", "0205 10 00 0 100"},
        {false, "DataLimit", "3284664320 1120403456", "0205 10 00 -400 100"},
        {true, "YLimit", "1065353216 1092616192", "0204 10 00 1 10"},
        {true, "XLimit", "1072902963 1092616192", "0204 10 00 1 10"},
    };
    for (const auto& c : cases) {
        std::string value = c.value;
        if (c.xy)
            converter.ConverXYAttrValue(c.attr, value);
        else
            converter.ConverTrendAttrValue(c.attr, value);
        EXPECT_EQ(value, c.expected) << c.value;
    }
    EXPECT_TRUE(Posted().empty());

    // A limit that is no number leaves both limits 0 and posts error STR_9128.
    std::string broken = "none";
    converter.ConverTrendAttrValue("DataLimit", broken);
    EXPECT_EQ(broken, "0205 10 00 0 0");
    EXPECT_EQ(Posted(), Findings({"E STR_9128"}));
}

// Each type has a fixed new number: 0 and 11 become 1, 3 and 9 become 4, 6 becomes 3, and 4 stays
// 4. Types outside the table (12, -2) are kept, and text that is no number becomes 1. The static
// function and both attribute routes must agree on every case.
TEST_F(Trends, LineTypesAreRenumbered) {
    const std::pair<const char*, const char*> cases[] = {
        {"0", "1"},  {"3", "4"},   {"4", "4"},   {"6", "3"}, {"9", "4"},
        {"11", "1"}, {"12", "12"}, {"-2", "-2"}, {"x", "1"},
    };
    for (const auto& [type, expected] : cases) {
        EXPECT_EQ(CConverPrj::ConverLineTypeValue(type), expected) << type;
        std::string trend = type;
        converter.ConverTrendAttrValue("LineType", trend);
        EXPECT_EQ(trend, expected) << type;
        std::string xy = type;
        converter.ConverXYAttrValue("LineType", xy);
        EXPECT_EQ(xy, expected) << type;
    }
}

// TrendID 0 becomes 1. Only a Channel node whose Use is nonzero (1 or 2) draws at width 1. Use 0,
// no Use at all, or a node named Label001 keeps width 4.
TEST_F(Trends, TrendIdCountsFromOneAndChannelsInUseDrawThin) {
    NodeMap nodes{{"General", {{"TrendID", "0"}}},
                  {"Channel001", {{"Use", "1"}, {"LineWidth", "4"}}},
                  {"Channel002", {{"Use", "0"}, {"LineWidth", "4"}}},
                  {"Channel003", {{"LineWidth", "4"}}},
                  {"Label001", {{"Use", "1"}, {"LineWidth", "4"}}}};
    converter.ConverTrendChannels(nodes);
    EXPECT_EQ(nodes.at("General").at("TrendID"), "1");
    EXPECT_EQ(nodes.at("Channel001").at("LineWidth"), "1");
    EXPECT_EQ(nodes.at("Channel002").at("LineWidth"), "4");
    EXPECT_EQ(nodes.at("Channel003").at("LineWidth"), "4");
    EXPECT_EQ(nodes.at("Label001").at("LineWidth"), "4");

    // An empty General node still lets the channels be thinned, and no TrendID is added to it.
    NodeMap withoutId{{"General", {}}, {"Channel001", {{"Use", "2"}, {"LineWidth", "3"}}}};
    converter.ConverTrendChannels(withoutId);
    EXPECT_EQ(withoutId.at("Channel001").at("LineWidth"), "1");
    EXPECT_TRUE(withoutId.at("General").empty());

    // Without a General node the channels are not touched, even when they are in use.
    NodeMap withoutGeneral{{"Channel001", {{"Use", "1"}, {"LineWidth", "3"}}}};
    converter.ConverTrendChannels(withoutGeneral);
    EXPECT_EQ(withoutGeneral.at("Channel001").at("LineWidth"), "3");
}

} // namespace
