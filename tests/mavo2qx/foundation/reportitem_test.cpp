// Report items reach the sink of the job on their thread; the statistics count findings per converted item.
#include "foundation/language.h"
#include "foundation/reportitem.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// Keeps every item with its option in arrival order, and every progress percent, so the tests can
// see exactly what reached the sink. Finished is ignored.
struct RecordingSink : IReportSink {
    std::vector<std::pair<_ReportItemInfo, std::optional<int>>> items;
    std::vector<int> progress;
    void Item(const _ReportItemInfo& item, std::optional<int> option) override {
        items.emplace_back(item, option);
    }
    void Progress(int percent) override { progress.push_back(percent); }
    void Finished(bool, std::string_view) override {}
};

// Builds the piece repeated the given number of times. With "名", which is three bytes in UTF-8,
// 300 repeats are 900 bytes but 300 characters, which lets the limits be checked in characters
// rather than bytes.
std::string Repeat(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

} // namespace

// The expected ids pair the target level with a running count of items in the scope. The first
// item, at level 1, is 1100001, and the next item names it as its parent; the third, at level 3,
// is 1300003. Info, error and warning expect CapType 0, 1 and 2 and ErrorType 0, 2 and 1.
TEST(ReportItems, AddersBuildTheItemAndPassTheOptionOn) {
    RecordingSink sink;
    ConvertStatistics stats;
    // The scope binds this sink and these statistics to the current thread for its lifetime, which
    // is why the adders below take no sink argument.
    ReportScope scope(&sink, stats);
    AddReportInfo(kReportRootLevel, kReportLevel1, 3, "Part", "info", 100);
    AddReportAlarm(kReportLevel1, kReportLevel2, 4, "", "warning");
    AddReportError(kReportLevel2, kReportLevel3, -1, 0, "Sec", "error");
    ASSERT_EQ(sink.items.size(), 3u);

    const auto& [info, infoOption] = sink.items[0];
    EXPECT_EQ(info.CapType, 0);
    EXPECT_EQ(info.ErrorType, 0);
    EXPECT_EQ(info.parentTypeID, 1000000);
    EXPECT_EQ(info.id, 1100001);
    EXPECT_EQ(info.ScreenID, 3);
    EXPECT_EQ(info.PartName, "Part");
    EXPECT_EQ(info.caption, "info");
    EXPECT_FALSE(info.IsModify);
    EXPECT_EQ(infoOption, 100);

    const auto& [warning, warningOption] = sink.items[1];
    EXPECT_EQ(warning.CapType, 2);
    EXPECT_EQ(warning.ErrorType, 1);
    EXPECT_EQ(warning.parentTypeID, 1100001);
    EXPECT_EQ(warning.id, 1200002);
    EXPECT_FALSE(warningOption.has_value());

    const auto& [error, errorOption] = sink.items[2];
    EXPECT_EQ(error.CapType, 1);
    EXPECT_EQ(error.ErrorType, 2);
    EXPECT_EQ(error.id, 1300003);
    EXPECT_EQ(error.PartName, "Sec");
    EXPECT_EQ(errorOption, 0);
}

TEST(ReportItems, TextsAreCutAtTheirLimitInCharacters) {
    RecordingSink sink;
    ConvertStatistics stats;
    ReportScope scope(&sink, stats);
    // The part name is cut to 259 characters and the caption to 1023. The second call gives texts
    // exactly at those limits, and they come back whole.
    AddReportInfo(kReportRootLevel, kReportLevel1, 1, Repeat("名", 300), Repeat("字", 2000));
    AddReportInfo(kReportRootLevel, kReportLevel1, 1, Repeat("n", 259), Repeat("c", 1023));
    EXPECT_EQ(sink.items[0].first.caption, Repeat("字", 1023));
    EXPECT_EQ(sink.items[0].first.PartName, Repeat("名", 259));
    EXPECT_EQ(sink.items[1].first.caption, Repeat("c", 1023));
    EXPECT_EQ(sink.items[1].first.PartName, Repeat("n", 259));
}

// A caption or part name that names a file of a folder from Chinese Windows holds CP936 bytes; the report
// holds UTF-8 only (灌装 is B9 E0 D7 B0 in CP936).
TEST(ReportItems, TextsWithCp936NamesBecomeUtf8) {
    RecordingSink sink;
    ConvertStatistics stats;
    ReportScope scope(&sink, stats);
    // The part name is wholly CP936, while the caption mixes UTF-8 text with a CP936 folder name,
    // so both the pure and the mixed case are checked.
    AddReportError(kReportLevel2, kReportLevel3, -1, std::nullopt, "\xB9\xE0\xD7\xB0.bmp",
                   "文件 /p/\xB9\xE0\xD7\xB0/Font.hft");
    ASSERT_EQ(sink.items.size(), 1U);
    EXPECT_EQ(sink.items[0].first.caption, "文件 /p/灌装/Font.hft");
    EXPECT_EQ(sink.items[0].first.PartName, "灌装.bmp");
}

TEST(ReportItems, StatisticsCountOneFindingPerConvertedItem) {
    ConvertStatistics stats;
    ReportScope scope(nullptr, stats); // no sink: the items are dropped, the flags still count

    // Each CountConvertedItem adds one to itemCount. If flags were raised since the last step, it
    // also adds one to errorCount when there was an error, or to warningCount otherwise, plus one
    // to flaggedCount. Here itemCount goes to 2, errorCount to 0 and flaggedCount to 2, while
    // warningCount stays at 1.
    AddReportAlarm(kReportLevel1, kReportLevel2, 1, "", "w");
    AddReportError(kReportLevel1, kReportLevel2, 1, std::nullopt, "", "e");
    CountConvertedItem(); // a warning and an error count as one error
    EXPECT_EQ(stats.itemCount, 2.0f);
    EXPECT_EQ(stats.warningCount, 1.0f);
    EXPECT_EQ(stats.errorCount, 0.0f);
    EXPECT_EQ(stats.flaggedCount, 2.0f);

    // An info item raises no finding flag, so the step that follows leaves flaggedCount at 2.
    AddReportInfo(kReportLevel1, kReportLevel2, 1, "", "i");
    EXPECT_EQ(stats.findingFlag, 0);
    CountConvertedItem();
    EXPECT_EQ(stats.flaggedCount, 2.0f);

    for (int i = 0; i < 3; ++i) {
        AddReportError(kReportRootLevel, kReportLevel1, -1, 0, "", "skipped screen");
    }
    CountConvertedItem(); // several errors between two steps: one
    EXPECT_EQ(stats.errorCount, 1.0f);
    EXPECT_EQ(stats.itemCount, 4.0f);

    // Flags raised after the last step wait for the next CountConvertedItem before they are
    // counted.
    AddReportAlarm(kReportLevel1, kReportLevel2, 1, "", "after the last step");
    EXPECT_EQ(stats.warningCount, 1.0f); // not counted until a step
}

// Ten steps with no findings take itemCount to 11 and leave the other counts unchanged.
// FormatRateText then writes each count over itemCount as a percentage with four decimals, after
// its language text: 1 / 11 gives 9.0909%, and the error count -1 gives -9.0909%.
TEST(ReportItems, RateLinesAfterTenItemsWithoutFindings) {
    ConvertStatistics stats;
    ReportScope scope(nullptr, stats);
    for (int i = 0; i < 10; ++i) {
        CountConvertedItem();
    }
    EXPECT_EQ(stats.itemCount, 11.0f);
    EXPECT_EQ(stats.warningCount, 1.0f);
    EXPECT_EQ(stats.errorCount, -1.0f);
    EXPECT_EQ(stats.flaggedCount, 1.0f);
    std::string warning, error, flagged;
    FormatRateText(warning, error, flagged);
    EXPECT_EQ(warning, LangText("STR_1060") + "1 / 11 = 9.0909%");
    EXPECT_EQ(error, LangText("STR_1061") + "-1 / 11 = -9.0909%");
    EXPECT_EQ(flagged, LangText("STR_1062") + "1 / 11 = 9.0909%");
}

// Scopes stack per thread. The inner scope takes over until it ends, and then the outer one is
// current again. The other thread's scope belongs to that thread alone, so its error and step
// never reach the outer sink or statistics.
TEST(ReportItems, EachThreadReportsToItsOwnJob) {
    RecordingSink outerSink, innerSink, otherSink;
    ConvertStatistics outerStats, innerStats, otherStats;
    ReportScope outer(&outerSink, outerStats);
    {
        ReportScope inner(&innerSink, innerStats);
        AddReportAlarm(kReportRootLevel, kReportLevel1, 1, "", "inner");
        PostProgress(40);
    }
    std::thread other([&] {
        ReportScope scope(&otherSink, otherStats);
        AddReportError(kReportRootLevel, kReportLevel1, 1, std::nullopt, "", "other");
        CountConvertedItem();
    });
    other.join();
    AddReportInfo(kReportRootLevel, kReportLevel1, 1, "", "outer");
    PostProgress(50);

    ASSERT_EQ(innerSink.items.size(), 1u);
    EXPECT_EQ(innerSink.progress, std::vector<int>{40});
    EXPECT_EQ(innerStats.warningFlag, 1);
    ASSERT_EQ(otherSink.items.size(), 1u);
    // The other thread's single error step brings its errorCount to 0, the same rise from its
    // starting value seen in the rate test.
    EXPECT_EQ(otherStats.errorCount, 0.0f);
    ASSERT_EQ(outerSink.items.size(), 1u);
    EXPECT_EQ(outerSink.items[0].first.caption, "outer");
    EXPECT_EQ(outerSink.progress, std::vector<int>{50});
    // The outer flags stay at 0 even though the inner scope and the other thread both raised
    // flags, because each scope keeps its own flags.
    EXPECT_EQ(outerStats.warningFlag, 0);
    EXPECT_EQ(outerStats.errorFlag, 0);
    EXPECT_EQ(&CurrentStatistics(), &outerStats);
    EXPECT_EQ(CurrentReportSink(), &outerSink);
}
