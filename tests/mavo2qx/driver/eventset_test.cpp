// Disc records as further live trends of ReportRecord.xml; the event, multi-link and web settings that are
// only reported.
#include "recordset_fixture.h"

namespace {

using namespace recordtest;

// Adds the TrendError report category and a way to see only the items added after a given point.
class DiscSetTest : public RecordSetTest {
protected:
    const std::string part = "TrendError";

    // Items from index first on. first is clamped to the item count, so a count taken before the
    // items were cleared yields an empty list, not an out-of-range iterator.
    std::vector<Item> ItemsAfter(std::size_t first) const {
        const std::vector<Item> all = Items();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(first, all.size())), all.end()};
    }
};

// ConverTrend runs first, so LiveTrendCount is 2 and the four disc records continue the numbering
// from Trend3.
TEST_F(DiscSetTest, DiscRecordsFollowTheLiveTrends) {
    WriteSource(R"(<TrendSet><Trend IsContinue="1" stCount="1" WordAddr="1#4X1"/>
                             <Trend IsContinue="1" stCount="1" WordAddr="1#4X2"/></TrendSet>
        <DiscSet>
            <Disc Timer="5000" Trigger="1" TriggAddr="1#0X7" CircleTime="2" IsContinue="1" stCount="12" Count="500"
                  WordAddr="1#4X10" DataFormat="5" DigitCount="4 1"/>
            <Disc Timer="7" CircleTime="1" IsContinue="0" WordAddr1="1#4XD1" WordAddr2="1#4XD2" WordAddr3="1#4XD3"
                  WordAddr4="1#4XD4" WordAddr5="1#4XD5"/>
            <Disc Timer="20" CircleTime="0" IsContinue="1" stCount="1" WordAddr="1#ZZ5" TriggAddr="2#ZZ6"
                  IsTrigClr="1"/>
            <Disc Timer="5" CircleTime="3" IsContinue="1" stCount="1" WordAddr="1#4X3"/>
        </DiscSet>)");
    ASSERT_EQ(conv.ConverDataRecord(source), 0);
    ASSERT_EQ(conv.ConverTrend(source), 0);
    const std::size_t before = Items().size();
    ASSERT_EQ(conv.ConverDiscSet(source), 0);
    EXPECT_EQ(conv.LiveTrendCount, 2);
    // Keyed by disc number, holding the cycle in seconds: CircleTime 1 gives 60, 2 gives 3600, and
    // 3 and 0 both give 86400.
    EXPECT_EQ(conv.DiscRecordMap, (std::map<int32_t, int32_t>{{1, 3600}, {2, 60}, {3, 86400}, {4, 86400}}));

    const pugi::xml_document doc = Written();
    const char* trends = "/project/LiveTrendSet/LiveTrend";
    EXPECT_EQ(Values(doc, trends, "ID"), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(Values(doc, trends, "Name"),
              (std::vector<std::string>{"Trend1", "Trend2", "Trend3", "Trend4", "Trend5", "Trend6"}));
    // Timer values by disc: 5000 on the hourly cycle x10 = 50000, capped at 36000. 7 on the minute
    // cycle stays 7. 20 with cycle 0 x3000 = 60000, capped at 36000. 5 on the daily cycle x600 =
    // 3000. The first two trends come from ConverTrend with 0.
    EXPECT_EQ(Values(doc, trends, "Timer"),
              (std::vector<std::string>{"0", "0", "36000", "7", "36000", "3000"}));
    // MaxCurve follows stCount: 12 for the first disc, and 0 for the second, which has none.
    // MaxRecord is the first disc's Count of 500, and 0 elsewhere.
    EXPECT_EQ(Values(doc, trends, "MaxCurve"), (std::vector<std::string>{"1", "1", "12", "0", "1", "1"}));
    EXPECT_EQ(Values(doc, trends, "MaxRecord"), (std::vector<std::string>{"0", "0", "500", "0", "0", "0"}));
    // The third disc sets no Trigger, yet its TriggAddr 2#ZZ6 is still written unchanged, and its
    // error is reported.
    EXPECT_EQ(Values(doc, trends, "TriggAddr"), (std::vector<std::string>{"", "", "1#0X7", "", "2#ZZ6", ""}));
    EXPECT_EQ(
        AttributeNames(doc.select_node(trends).node().next_sibling().next_sibling()),
        (std::vector<std::string>{"ID", "Name", "Timer", "Trigger", "TriggAddr", "MaxCurve", "MaxRecord"}));

    // Twelve consecutive curves and no limit of eight.
    const char* first = "/project/LiveTrendSet/LiveTrend[3]/Curve";
    std::vector<std::string> addresses;
    // With IsContinue set, curves take consecutive addresses up from WordAddr, one per stCount, so
    // twelve curves run from 1#4X10 to 1#4X21. Each gets format code 206 for index 5, and the
    // DigitCount with its space turned into a dot.
    for (int i = 10; i < 22; ++i)
        addresses.push_back("1#4X" + std::to_string(i));
    EXPECT_EQ(Values(doc, first, "WordAddr"), addresses);
    EXPECT_EQ(Values(doc, first, "DataFormat"), std::vector<std::string>(12, "206"));
    EXPECT_EQ(Values(doc, first, "DigitCount"), std::vector<std::string>(12, "4.1"));
    EXPECT_EQ(Values(doc, first, "CurveID")[11], EightLangText(CurveLabel(12), "Curve12"));
    // Curves with addresses of their own: four.
    EXPECT_EQ(Values(doc, "/project/LiveTrendSet/LiveTrend[4]/Curve", "WordAddr"),
              (std::vector<std::string>{"1#4X1_D", "1#4X2_D", "1#4X3_D", "1#4X4_D"}));
    // The third disc's single curve keeps the unmappable 1#ZZ5 as given.
    EXPECT_EQ(Values(doc, "/project/LiveTrendSet/LiveTrend[5]/Curve", "WordAddr"),
              std::vector<std::string>{"1#ZZ5"});

    const std::string disc = LangText("STR_3534");
    // Items follow the discs in order. Trend3 adds nothing but its name item, Trend4 adds one
    // error, and Trend5 adds its trigger error, a warning and its curve address error.
    EXPECT_EQ(ItemsAfter(before), (std::vector<Item>{
                                      Info(1, part, LangText("STR_3533")),
                                      Info(2, part, disc + "Trend3"),
                                      Info(2, part, disc + "Trend4"),
                                      Error(3, part, LangText("STR_3511")),
                                      Info(2, part, disc + "Trend5"),
                                      Error(2, part, LangText("STR_3507") + AddrError(conv, "2#ZZ6", 0)),
                                      Warning(2, part, LangText("STR_3509")),
                                      Error(3, part, LangText("STR_3533") + AddrError(conv, "1#ZZ5", 1)),
                                      Info(2, part, disc + "Trend6"),
                                  }));
}

TEST_F(DiscSetTest, ProjectWithoutDiscRecordsLeavesTheFile) {
    WriteSource("<DiscSet/>");
    // ConverRecordSets writes the record file first; the empty DiscSet then makes ConverDiscSet
    // return -2 without touching that file.
    ASSERT_EQ(conv.ConverRecordSets(source), 0);
    const std::string written = convtest::ReadText(RecordFile());
    conv.DiscRecordMap = {{1, 60}};
    EXPECT_EQ(conv.ConverDiscSet(source), -2);
    EXPECT_EQ(convtest::ReadText(RecordFile()), written);
    // The map is cleared even when nothing is converted, so entries preset before the call do not
    // survive it.
    EXPECT_TRUE(conv.DiscRecordMap.empty());
    EXPECT_TRUE(Items().empty());
}

// The new LiveTrendSet is appended after the existing sections, and its IDs start at 1 because no
// live trends were converted before it.
TEST_F(DiscSetTest, FileWithoutLiveTrendSectionGetsOne) {
    std::ofstream(RecordFile()) << "<project filever=\"1.0\"><DataGrpSet/></project>";
    WriteSource(R"(<DiscSet><Disc IsContinue="1" stCount="1" WordAddr="1#4X1"/></DiscSet>)");
    ASSERT_EQ(conv.ConverDiscSet(source), 0);
    const pugi::xml_document doc = Written();
    const pugi::xml_node project = doc.child("project");
    EXPECT_STREQ(project.first_child().name(), "DataGrpSet");
    EXPECT_STREQ(project.last_child().name(), "LiveTrendSet");
    EXPECT_EQ(Values(doc, "/project/LiveTrendSet/LiveTrend", "ID"), std::vector<std::string>{"1"});
}

TEST_F(DiscSetTest, CurvesOfADiscRecordAreBounded) {
    // The source sets no limit; a hostile count must not build curves without end. The trend then says how
    // many curves it has: those written, not those the source asked for.
    const struct {
        const char* stCount;
        std::size_t curves;
        const char* maxCurve;
        bool warned;
    } cases[] = {
        {"255", 255, "255", false},
        {"256", 256, "256", false},
        {"257", 256, "256", true},
        {"2000000000", 256, "256", true},
    };
    // Each case starts from a bare project file and an empty sink, so the curve count and the last
    // item belong to that run alone.
    for (const auto& c : cases) {
        WriteSource(std::string(R"(<DiscSet><Disc IsContinue="1" WordAddr="1#4X1" stCount=")") + c.stCount +
                    R"("/></DiscSet>)");
        std::ofstream(RecordFile()) << "<project/>";
        sink.entries.clear();
        ASSERT_EQ(conv.ConverDiscSet(source), 0);
        const pugi::xml_document doc = Written();
        // An stCount above 256 gives exactly 256 curves and MaxCurve 256, with STR_9302 as the
        // last item; 256 itself passes without the warning.
        EXPECT_EQ(Values(doc, "/project/LiveTrendSet/LiveTrend/Curve", "CurveID").size(), c.curves)
            << c.stCount;
        EXPECT_EQ(Values(doc, "/project/LiveTrendSet/LiveTrend", "MaxCurve"),
                  std::vector<std::string>{c.maxCurve})
            << c.stCount;
        EXPECT_EQ(Items().back() == Warning(3, part, LangText("STR_9302")), c.warned) << c.stCount;
    }
}

TEST_F(DiscSetTest, TimerScaledToItsCycleStaysAnInt) {
    // The cycle scales the timer (1 minute: as it is; 2 an hour: x10; 3 a day: x600; other: x3000), at most
    // 36000; a negative timer stays negative but never wraps into a large positive one.
    const struct {
        const char* circleTime;
        const char* timer;
        const char* expected;
    } cases[] = {
        {"1", "-5", "-5"},    {"2", "5000", "36000"},           {"3", "60", "36000"},
        {"3", "59", "35400"}, {"0", "-1000000", "-2147483648"}, {"0", "-2", "-6000"},
    };
    for (const auto& c : cases) {
        WriteSource(
            std::string(R"(<DiscSet><Disc IsContinue="1" stCount="1" WordAddr="1#4X1" CircleTime=")") +
            c.circleTime + R"(" Timer=")" + c.timer + R"("/></DiscSet>)");
        std::ofstream(RecordFile()) << "<project/>";
        ASSERT_EQ(conv.ConverDiscSet(source), 0);
        // With cycle 0, -1000000 x3000 = -3000000000, which is below INT_MIN and is clamped to
        // -2147483648. On the daily cycle, 59 gives 35400, just under the cap, and 60 gives
        // exactly 36000.
        EXPECT_EQ(Values(Written(), "/project/LiveTrendSet/LiveTrend", "Timer"),
                  std::vector<std::string>{c.expected})
            << c.circleTime << " " << c.timer;
    }
}

TEST_F(DiscSetTest, DiscFailures) {
    // An unloadable source returns -1. A Disc with no attributes returns -3 and writes no file,
    // though DiscRecordMap already holds its entry with the 86400 cycle.
    EXPECT_EQ(conv.ConverDiscSet((temp.Path() / "missing.hmp").string()), -1);
    WriteSource(R"(<DiscSet><Disc/></DiscSet>)");
    EXPECT_EQ(conv.ConverDiscSet(source), -3);
    EXPECT_FALSE(std::filesystem::exists(RecordFile()));
    EXPECT_EQ(conv.DiscRecordMap, (std::map<int32_t, int32_t>{{1, 86400}}));
}

// One source section, and what the event, multi-link and web converters should report for it.
struct UnsupportedCase {
    const char* section;
    const char* strId; // null: nothing reported
    // Part name of the single expected warning; unused when strId is null.
    const char* part;
};

class UnsupportedSetTest : public RecordSetTest, public ::testing::WithParamInterface<UnsupportedCase> {};

// All three converters run on every source, so the check also shows that the absent sections
// report nothing. None of them writes the record file.
TEST_P(UnsupportedSetTest, OnlyReportsWhatTheSourceUses) {
    const UnsupportedCase& c = GetParam();
    WriteSource(c.section);
    EXPECT_EQ(conv.ConverEventSet(source), 0);
    EXPECT_EQ(conv.ConverMultiLink(source), 0);
    EXPECT_EQ(conv.ConverWebSet(source), 0);
    if (c.strId == nullptr)
        EXPECT_TRUE(Items().empty());
    else
        EXPECT_EQ(Items(), std::vector<Item>{Warning(1, c.part, LangText(c.strId))});
    EXPECT_FALSE(std::filesystem::exists(RecordFile()));
}

// A section reports only when it is used: an EventSet with a nonzero TotalEventNo, a MultiLink
// with an Extra child (an Other child is not enough), or a WebSet with an Alarm child.
INSTANTIATE_TEST_SUITE_P(
    Sections, UnsupportedSetTest,
    ::testing::Values(UnsupportedCase{"<EventSet TotalEventNo=\"0\"/>", nullptr, ""},
                      UnsupportedCase{"<EventSet TotalEventNo=\"3\"/>", "STR_3527", "EventSet"},
                      UnsupportedCase{"<MultiLink><Other/></MultiLink>", nullptr, ""},
                      UnsupportedCase{"<MultiLink><Extra/></MultiLink>", "STR_3529", "MultiLinkError"},
                      UnsupportedCase{"<WebSet/>", nullptr, ""},
                      UnsupportedCase{"<WebSet><Alarm/></WebSet>", "STR_3528", "WebserverError"}));

// Each converter returns -1 for an unloadable source and, unlike ConverDataRecord, reports no item
// for it.
TEST_F(RecordSetTest, UnsupportedSetsOfASourceThatDoesNotLoad) {
    const std::string missing = (temp.Path() / "missing.hmp").string();
    EXPECT_EQ(conv.ConverEventSet(missing), -1);
    EXPECT_EQ(conv.ConverMultiLink(missing), -1);
    EXPECT_EQ(conv.ConverWebSet(missing), -1);
    EXPECT_TRUE(Items().empty());
}

} // namespace
