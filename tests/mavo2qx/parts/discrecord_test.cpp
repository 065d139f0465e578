// Disc record graph parts: channels and chart settings in the target's ranges, the link of a live graph to
// the live trend of its disc record, and the findings about the open mode.
#include "partrules_fixture.h"

namespace {

using DiscRecordGraphs = PartRulesTest;

TEST_F(DiscRecordGraphs, ChannelsAndChartSettings) {
    NodeMap nodes{
        {"Channel001", {{"LineType", "5"}, {"Use", "1"}}},
        {"Channel002", {{"LineType", "2"}, {"Use", "0"}}},
        {"Channel003", {{"LineType", "-1"}, {"Use", "1"}}},
        {"Channel004", {{"LineType", "3"}}},
        {"General",
         {{"MeridianNum", "12"}, {"LatitudeNum", "3"}, {"InnerCirclePercent", "150"}, {"TimeSpan", "2"}}}};
    converter.ConverDiscRecord(nodes, 1);
    // A channel that is off goes; one that does not say whether it is used stays.
    const NodeMap expected{
        {"Channel001", {{"LineType", "0"}, {"Use", "1"}}},
        {"Channel003", {{"LineType", "0"}, {"Use", "1"}}},
        {"Channel004", {{"LineType", "3"}}},
        {"General",
         {{"MeridianNum", "10"}, {"LatitudeNum", "12"}, {"InnerCirclePercent", "100"}, {"TimeSpan", "7/2"}}}};
    EXPECT_EQ(nodes, expected);
    EXPECT_TRUE(Posted().empty());

    // Without a General node only the channels change.
    NodeMap channelsOnly{{"Channel001", {{"LineType", "4"}, {"Use", "1"}}}};
    converter.ConverDiscRecord(channelsOnly, 0);
    EXPECT_EQ(channelsOnly, (NodeMap{{"Channel001", {{"LineType", "0"}, {"Use", "1"}}}}));
}

TEST_F(DiscRecordGraphs, GeneralSettingValues) {
    const struct {
        const char* attr;
        const char* value;
        int history;
        const char* expected;
    } cases[] = {
        {"MeridianNum", "0", 0, "1"},
        {"MeridianNum", "7", 0, "7"},
        {"MeridianNum", "-3", 1, "1"},
        {"MeridianNum", "10", 0, "10"},
        {"InnerCirclePercent", "100", 0, "100"},
        {"InnerCirclePercent", "0", 0, "1"},
        {"LatitudeNum", "0", 0, "6"},
        {"LatitudeNum", "x", 0, "6"},
        {"LatitudeNum", "1", 1, "12"},
        {"TimeSpan", "0", 1, "1/0"},
        {"TimeSpan", "1", 1, "1/1"},
        {"TimeSpan", "9", 1, "1/2"},
        {"TimeSpan", "2", 0, "2"},
    };
    for (const auto& c : cases) {
        NodeMap nodes{{"General", {{c.attr, c.value}}}};
        converter.ConverDiscRecord(nodes, c.history);
        EXPECT_EQ(nodes.at("General"), (AttrMap{{c.attr, c.expected}}))
            << c.attr << " " << c.value << " " << c.history;
    }
    EXPECT_TRUE(Posted().empty());
}

TEST_F(DiscRecordGraphs, LiveGraphShowsTheLiveTrendOfItsDiscRecord) {
    converter.DiscRecordMap = {{1, 60}, {2, 3600}};
    converter.LiveTrendCount = 5;
    NodeMap nodes{{"General", {{"LogID", "2"}, {"TrendTime", "0"}}}};
    converter.ConverDiscRecord(nodes, 0);
    EXPECT_EQ(nodes.at("General"), (AttrMap{{"LogID", "7"}, {"TrendTime", "3600"}}));
    EXPECT_TRUE(Posted().empty());

    // A history graph keeps both.
    NodeMap history{{"General", {{"LogID", "2"}, {"TrendTime", "9"}}}};
    converter.ConverDiscRecord(history, 1);
    EXPECT_EQ(history.at("General"), (AttrMap{{"LogID", "2"}, {"TrendTime", "9"}}));
    EXPECT_TRUE(Posted().empty());
}

TEST_F(DiscRecordGraphs, LiveGraphWithoutItsDiscRecord) {
    // A project without disc records, twice: the first graph must not make the second look linked.
    for (int graph = 0; graph < 2; ++graph) {
        NodeMap nodes{{"General", {{"LogID", "2"}, {"TrendTime", "9"}}}};
        converter.ConverDiscRecord(nodes, 0);
        EXPECT_EQ(nodes.at("General"), (AttrMap{{"LogID", "-1"}, {"TrendTime", "0"}})) << graph;
        EXPECT_EQ(Posted(), Findings({"E STR_4722"})) << graph;
    }
    EXPECT_TRUE(converter.DiscRecordMap.empty());

    // A record the project does not have: no trend, rather than another record's or a plain live trend's.
    converter.DiscRecordMap = {{1, 60}};
    converter.LiveTrendCount = 1;
    for (const char* logId : {"2", "0"}) {
        NodeMap nodes{{"General", {{"LogID", logId}, {"TrendTime", "9"}}}};
        converter.ConverDiscRecord(nodes, 0);
        EXPECT_EQ(nodes.at("General"), (AttrMap{{"LogID", "-1"}, {"TrendTime", "0"}})) << logId;
        EXPECT_EQ(Posted(), Findings({"E STR_4722"})) << logId;
    }
    EXPECT_EQ(converter.DiscRecordMap, (std::map<int32_t, int32_t>{{1, 60}}));
}

TEST_F(DiscRecordGraphs, OpenModeFindings) {
    const struct {
        const char* address;
        int history;
        std::vector<std::string> findings;
    } cases[] = {
        {"", 1, {"E STR_4705", "E STR_4707"}},
        {"LW1", 1, {"W STR_4721", "E STR_4707"}},
        {"LW1", 0, {"W STR_4569"}},
        {"", 0, {}},
    };
    for (const auto& c : cases) {
        NodeMap nodes{{"General", {{"OpenModeStartAddr", c.address}}}};
        converter.ConverDiscRecord(nodes, c.history);
        EXPECT_EQ(nodes.at("General").at("OpenModeStartAddr"), c.address);
        EXPECT_EQ(Posted(), Findings(c.findings)) << c.address << " " << c.history;
    }

    // The findings are the part's: third level, under its screen and name.
    NodeMap nodes{{"General", {{"OpenModeStartAddr", ""}}}};
    converter.ConverDiscRecord(nodes, 1);
    ASSERT_EQ(sink.entries.size(), 2U);
    for (const auto& entry : sink.entries) {
        EXPECT_EQ(entry.item.parentTypeID, kReportLevel2);
        EXPECT_EQ(entry.item.id, kReportLevel3);
        EXPECT_EQ(entry.item.ScreenID, 12);
        EXPECT_EQ(entry.item.PartName, "Tank");
    }
}

} // namespace
