// The history list as the history dialog reads and writes it, and where an entry's report is found.
#include "app/core/history.h"
#include "test_folder.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class HistoryStoreTest : public TestFolder {};

// Each Prj element becomes one record of date, source and destination. A missing attribute becomes
// an empty string, and elements with other names are skipped.
TEST_F(HistoryStoreTest, LoadAppendsTheRecordsInFileOrder) {
    const fs::path file = Put("ConverHistory.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<historyTable filever="2.0">
	<Prj DateTime="2024-01-02 03:04:05" SrcPrjPath="/p/源/源.hmp" DstPrjPath="/out/源_QX_1" />
	<Prj SrcPrjPath="/p/B/B.ump" />
	<Other DateTime="x" />
</historyTable>)");
    // A record already in the vector must survive, because loading appends rather than replaces.
    std::vector<_tagHistoryRecord> records{{"kept", "kept", "kept"}};
    ASSERT_TRUE(LoadHistoryRecord(records, file));
    const std::vector<_tagHistoryRecord> expected{{"kept", "kept", "kept"},
                                                  {"2024-01-02 03:04:05", "/p/源/源.hmp", "/out/源_QX_1"},
                                                  {"", "/p/B/B.ump", ""}};
    EXPECT_EQ(records, expected);
}

TEST_F(HistoryStoreTest, MissingFileStartsAnEmptyHistoryAndForeignFileIsLeftAlone) {
    std::vector<_tagHistoryRecord> records;
    const fs::path file = Root() / "state/ConverHistory.xml";
    // A file in a folder that does not exist yet still loads successfully as an empty history, and
    // both the folder and the file are created.
    ASSERT_TRUE(LoadHistoryRecord(records, file));
    EXPECT_TRUE(records.empty());
    EXPECT_TRUE(fs::is_regular_file(file));

    const fs::path foreign = Put("foreign/ConverHistory.xml", "<other><Prj DateTime=\"x\"/></other>");
    // A file whose root is not historyTable is refused, adds no records and is left byte for byte.
    EXPECT_FALSE(LoadHistoryRecord(records, foreign));
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(Read(foreign), "<other><Prj DateTime=\"x\"/></other>");
}

TEST_F(HistoryStoreTest, SaveRewritesTheWholeList) {
    const fs::path file =
        Put("ConverHistory.xml", R"(<historyTable filever="2.0"><Prj DateTime="old"/></historyTable>)");
    const std::vector<_tagHistoryRecord> records{{"2024-05-06 07:08:09", "/p/A/A.hmp", "/out/A_QX_2"},
                                                 {"2024-05-06 07:08:10", "/p/\"q\"&<x>.hmp", "/out/B"}};
    // The old Prj element disappears. Quotes, & and < are escaped in attributes, while > is
    // written as it is.
    ASSERT_TRUE(SaveHistoryRecord(records, file));
    EXPECT_EQ(
        Read(file),
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<historyTable filever=\"2.0\">\n"
        "\t<Prj DateTime=\"2024-05-06 07:08:09\" SrcPrjPath=\"/p/A/A.hmp\" DstPrjPath=\"/out/A_QX_2\" />\n"
        "\t<Prj DateTime=\"2024-05-06 07:08:10\" SrcPrjPath=\"/p/&quot;q&quot;&amp;&lt;x>.hmp\" "
        "DstPrjPath=\"/out/B\" />\n</historyTable>\n");
    // Saving an empty list still writes a file that loads back as empty.
    ASSERT_TRUE(SaveHistoryRecord({}, file));
    std::vector<_tagHistoryRecord> loaded;
    ASSERT_TRUE(LoadHistoryRecord(loaded, file));
    EXPECT_TRUE(loaded.empty());
}

// The history names an entry's folder in text; its report is where that folder stands on the disk.
TEST_F(HistoryStoreTest, AnEntrysReportIsFoundWhereItsFolderIsOnTheDisk) {
    // The report path is the entry's folder plus ReportFile/Report.xml. An empty entry gives an
    // empty path rather than a relative one.
    EXPECT_EQ(HistoryEntryReport((Root() / "A_QX_1").string()), Root() / "A_QX_1/ReportFile/Report.xml");
    EXPECT_EQ(HistoryEntryReport(""), fs::path());
    // A project in a folder named in CP936 bytes (中文), as the history names it: in text.
    Put("\xD6\xD0\xCE\xC4/B_QX_1/ReportFile/Report.xml", "<Report/>");
    // The history names the folder in UTF-8 text, while on the disk its name is in CP936 bytes;
    // the lookup returns the path as it exists on the disk.
    EXPECT_EQ(HistoryEntryReport((Root() / "中文/B_QX_1").string()),
              Root() / "\xD6\xD0\xCE\xC4/B_QX_1/ReportFile/Report.xml");
}

} // namespace
