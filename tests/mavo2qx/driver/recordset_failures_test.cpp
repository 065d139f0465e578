// Record sets that cannot be converted: every failed step is an error item of its set that names the file
// and the reason, and a set that finds the template's record-set file (because the set before it could not
// write its own) fills the template's section instead of adding a second one.
#include "recordset_fixture.h"
#include "support/filesizelimit.h"

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using namespace recordtest;

// A source project with one entry of every set, so that each set has something to write.
constexpr const char* kEverySet =
    R"(<DataLogSet><Group FileName="Log"><Data WordAddr="1#4X1"/></Group></DataLogSet>
    <TrendSet><Trend IsContinue="1" stCount="1" WordAddr="1#4X1"/></TrendSet>
    <XYSet><XY IsContinue="1" stCount="1"/></XYSet>
    <WordAlarmSet><Alarm WordAddr="1#4X1"/></WordAlarmSet>
    <AlarmSet><Alarm BitAddr="1#0X1"/></AlarmSet>
    <DiscSet><Disc IsContinue="1" stCount="1" WordAddr="1#4X2"/></DiscSet>)";

// The record-set file of a new target project: the five sections, empty.
constexpr const char* kTemplateFile = R"(<?xml version="1.0" encoding="utf-8"?>
<project filever="1.0">
	<DataGrpSet />
	<LiveTrendSet />
	<HisXYTrendSet />
	<WordAlarmSet />
	<BitAlarmSet />
</project>
)";

struct SetCase {
    const char* name;
    int (CConverPrj::*convert)(std::string);
    const char* part;
    int sourceNotLoaded;
    int fileNotLoaded; // 0: the set makes the file itself
    int fileNotWritten;
};

const std::vector<SetCase> kSets{
    {"data records", &CConverPrj::ConverDataRecord, "EventError", -1, 0, -2},
    {"live trends", &CConverPrj::ConverTrend, "TrendError", -1, -2, -3},
    {"XY trends", &CConverPrj::ConverXYTrend, "XYLogError", -1, -2, -3},
    {"word alarms", &CConverPrj::ConverWordAlarm, "WordAlarmError", -1, -2, -3},
    {"bit alarms", &CConverPrj::ConverBitAlarm, "BitAlarmError", -1, -2, -3},
    {"disc records", &CConverPrj::ConverDiscSet, "TrendError", -1, -3, -4},
};

class RecordSetFailureTest : public RecordSetTest {
protected:
    // The last item: an error at level 1 of the set, whose caption names `file` and holds `reason`.
    void ExpectFailureItem(const SetCase& set, const std::string& file, const std::string& reason) {
        const std::vector<Item> items = Items();
        ASSERT_FALSE(items.empty()) << set.name;
        const Item& last = items.back();
        EXPECT_EQ(last.level, 1) << set.name << ": " << last;
        EXPECT_EQ(last.kind, kErrorTypeError) << set.name << ": " << last;
        EXPECT_EQ(last.part, set.part) << set.name << ": " << last;
        EXPECT_NE(last.caption.find(file), std::string::npos) << set.name << ": " << last;
        EXPECT_NE(last.caption.find(reason), std::string::npos) << set.name << ": " << last;
    }

    // The same for the record-set file of the new project, which is named by its place in the project:
    // the folder the project is built in is renamed or removed when the conversion ends.
    void ExpectRecordFileFailureItem(const SetCase& set, const std::string& reason) {
        ExpectFailureItem(set, " ReportRecord.xml", reason);
        ASSERT_FALSE(Items().empty());
        EXPECT_EQ(Items().back().caption.find(conv.TargetDir), std::string::npos) << Items().back();
    }
};

TEST_F(RecordSetFailureTest, EveryFailedStepIsAnErrorOfItsSet) {
    WriteSource(kEverySet);
    const fs::path missing = temp.Path() / "missing.hmp";
    const fs::path fifo = temp.Path() / "fifo.hmp";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    for (const SetCase& set : kSets) {
        SCOPED_TRACE(set.name);
        // The source project is gone, or a FIFO stands in its place: the read's own words for it.
        for (const auto& [file, reason] :
             {std::pair{missing, "No such file or directory"}, std::pair{fifo, "not a regular file"}}) {
            sink.entries.clear();
            EXPECT_EQ((conv.*set.convert)(file.string()), set.sourceNotLoaded);
            ExpectFailureItem(set, file.string(), reason);
        }

        // The record-set file the earlier sets should have written is not there.
        fs::remove(RecordFile());
        if (set.fileNotLoaded != 0) {
            sink.entries.clear();
            EXPECT_EQ((conv.*set.convert)(source), set.fileNotLoaded);
            ExpectRecordFileFailureItem(set, "No such file or directory");
            EXPECT_FALSE(fs::exists(RecordFile()));

            // A folder or a FIFO stands in its place: the read's own words for it.
            fs::create_directories(RecordFile() / "in the way");
            sink.entries.clear();
            EXPECT_EQ((conv.*set.convert)(source), set.fileNotLoaded);
            ExpectRecordFileFailureItem(set, "Is a directory");
            fs::remove_all(RecordFile());
            ASSERT_EQ(mkfifo(RecordFile().c_str(), 0644), 0);
            sink.entries.clear();
            EXPECT_EQ((conv.*set.convert)(source), set.fileNotLoaded);
            ExpectRecordFileFailureItem(set, "not a regular file");
            fs::remove(RecordFile());
        }

        // The file cannot be written: the disk takes no more than the file holds now.
        std::ofstream(RecordFile()) << kTemplateFile;
        sink.entries.clear();
        {
            const convtest::FileSizeLimit full(16);
            EXPECT_EQ((conv.*set.convert)(source), set.fileNotWritten);
        }
        ExpectRecordFileFailureItem(set, "File too large");
        EXPECT_EQ(convtest::ReadText(RecordFile()), kTemplateFile);
    }
}

TEST_F(RecordSetFailureTest, SetsAfterAFailedOneFillTheSectionsTheFileHas) {
    // The data records could not write their file, so the later sets find the template's: each fills its
    // own section, none is added a second time, and the disc records join the one live trend section.
    WriteSource(kEverySet);
    std::ofstream(RecordFile()) << kTemplateFile;
    ASSERT_EQ(conv.ConverTrend(source), 0);
    ASSERT_EQ(conv.ConverXYTrend(source), 0);
    ASSERT_EQ(conv.ConverWordAlarm(source), 0);
    ASSERT_EQ(conv.ConverBitAlarm(source), 0);
    ASSERT_EQ(conv.ConverDiscSet(source), 0);

    const pugi::xml_document doc = Written();
    std::vector<std::string> sections;
    for (const pugi::xml_node& section : doc.child("project").children())
        sections.emplace_back(std::string(section.name()) + ":" +
                              std::to_string(std::distance(section.begin(), section.end())));
    EXPECT_EQ(sections, (std::vector<std::string>{"DataGrpSet:0", "LiveTrendSet:2", "HisXYTrendSet:1",
                                                  "WordAlarmSet:1", "BitAlarmSet:1"}));
    EXPECT_EQ(Values(doc, "/project/LiveTrendSet/LiveTrend", "Name"),
              (std::vector<std::string>{"Trend1", "Trend2"}));
}

TEST_F(RecordSetFailureTest, ASectionTheFileHoldsTwiceIsWrittenOnce) {
    // A file left by an earlier, broken conversion: the set's sections there are replaced by one, in the
    // place of the first.
    WriteSource(kEverySet);
    std::ofstream(RecordFile()) << R"(<project filever="1.0"><DataGrpSet/><LiveTrendSet><LiveTrend ID="9"/>
        </LiveTrendSet><WordAlarmSet/><LiveTrendSet/><BitAlarmSet/></project>)";
    ASSERT_EQ(conv.ConverTrend(source), 0);
    const pugi::xml_document doc = Written();
    std::vector<std::string> sections;
    for (const pugi::xml_node& section : doc.child("project").children())
        sections.emplace_back(section.name());
    EXPECT_EQ(sections,
              (std::vector<std::string>{"DataGrpSet", "LiveTrendSet", "WordAlarmSet", "BitAlarmSet"}));
    EXPECT_EQ(Values(doc, "/project/LiveTrendSet/LiveTrend", "ID"), std::vector<std::string>{"1"});
}

} // namespace
