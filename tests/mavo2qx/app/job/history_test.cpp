#include "app/core/history.h"
#include "foundation/strconv.h"
#include "support/convtest.h"

#include <fstream>
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

TEST(HistoryTest, AppendsRecordsToANewFile) {
    convtest::TempFolder folder;
    const fs::path file = folder.Path() / "state" / "ConverHistory.xml";
    ASSERT_TRUE(AddHistoryRecord({"2024-01-02 03:04:05", "/p/Line1/Line1.hmp", "/out/Line1_QX_1"}, file));
    ASSERT_TRUE(AddHistoryRecord({"2024-01-02 03:05:00", "/p/源/源.hmp", "/out/源_QX_1"}, file));
    const std::string text = convtest::ReadText(file);
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0U);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(text.c_str()));
    EXPECT_STREQ(doc.document_element().name(), "historyTable");
    EXPECT_STREQ(doc.document_element().attribute("filever").value(), "2.0");
    const auto records = doc.select_nodes("/historyTable/Prj");
    ASSERT_EQ(records.size(), 2U);
    const pugi::xml_node first = records[0].node();
    EXPECT_STREQ(first.first_attribute().name(), "DateTime");
    EXPECT_STREQ(first.first_attribute().next_attribute().name(), "SrcPrjPath");
    EXPECT_STREQ(first.last_attribute().name(), "DstPrjPath");
    EXPECT_STREQ(records[1].node().attribute("SrcPrjPath").value(), "/p/源/源.hmp");
}

TEST(HistoryTest, ForeignFileIsLeftAlone) {
    convtest::TempFolder folder;
    const fs::path file = folder.Path() / "ConverHistory.xml";
    std::ofstream(file) << "<other/>";
    EXPECT_FALSE(AddHistoryRecord({"t", "s", "d"}, file));
    EXPECT_EQ(convtest::ReadText(file), "<other/>");
}

TEST(HistoryTest, UnreadableFileIsKeptAside) {
    convtest::TempFolder folder;
    const fs::path file = folder.Path() / "ConverHistory.xml";
    std::ofstream(file) << "<historyTable><Prj";
    ASSERT_TRUE(AddHistoryRecord({"t", "s", "d"}, file));
    EXPECT_EQ(convtest::ReadText(folder.Path() / "ConverHistory.xml.bad"), "<historyTable><Prj");
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(file.c_str()));
    EXPECT_EQ(doc.select_nodes("/historyTable/Prj").size(), 1U);
}

// Anything but a regular file at the history's path is set aside like a damaged file, never read: a FIFO
// would hold the program at open, a device would never end.
TEST(HistoryTest, SpecialFilesAreSetAside) {
    struct Case {
        const char* what;
        void (*make)(const fs::path& file);
        fs::file_type aside;
    } const cases[] = {
        {"a FIFO", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
         fs::file_type::fifo},
        {"a link to /dev/zero", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); },
         fs::file_type::symlink},
        {"a folder", [](const fs::path& file) { fs::create_directory(file); }, fs::file_type::directory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        convtest::TempFolder folder;
        const fs::path file = folder.Path() / "ConverHistory.xml";
        c.make(file);
        ASSERT_TRUE(AddHistoryRecord({"t", "s", "d"}, file));
        EXPECT_EQ(fs::symlink_status(folder.Path() / "ConverHistory.xml.bad").type(), c.aside);
        std::vector<_tagHistoryRecord> records;
        ASSERT_TRUE(LoadHistoryRecord(records, file));
        EXPECT_EQ(records, (std::vector<_tagHistoryRecord>{{"t", "s", "d"}}));
    }
    // The lock file, too, is never opened through a FIFO: the history is still written.
    convtest::TempFolder folder;
    const fs::path file = folder.Path() / "ConverHistory.xml";
    ASSERT_EQ(::mkfifo((file.string() + ".lock").c_str(), 0600), 0);
    EXPECT_TRUE(AddHistoryRecord({"t", "s", "d"}, file));
}

// Threads that add records at the same time, each loading and saving the whole file, lose none.
TEST(HistoryTest, RecordsAddedAtOnceAreAllKept) {
    convtest::TempFolder folder;
    const fs::path file = folder.Path() / "ConverHistory.xml";
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&file, t] {
            for (int i = 0; i < 10; ++i)
                AddHistoryRecord({std::to_string(t), std::to_string(i), "d"}, file);
        });
    for (std::thread& thread : threads)
        thread.join();
    std::vector<_tagHistoryRecord> records;
    ASSERT_TRUE(LoadHistoryRecord(records, file));
    EXPECT_EQ(records.size(), 40U);
}

// The history dialog saves the records the user kept, and the records conversions added while it was open.
TEST(HistoryTest, EditsKeepRecordsAddedMeanwhile) {
    convtest::TempFolder folder;
    const fs::path file = folder.Path() / "ConverHistory.xml";
    const _tagHistoryRecord a{"1", "a", "A"};
    const _tagHistoryRecord b{"2", "b", "B"};
    const _tagHistoryRecord c{"3", "c", "C"};
    const _tagHistoryRecord d{"4", "d", "D"};
    ASSERT_TRUE(SaveHistoryRecord({a, b, a}, file));
    std::vector<_tagHistoryRecord> shown;
    ASSERT_TRUE(LoadHistoryRecord(shown, file));
    ASSERT_TRUE(AddHistoryRecord(c, file));
    ASSERT_TRUE(AddHistoryRecord(d, file));
    // The user deleted one of the two equal records and b.
    ASSERT_TRUE(SaveHistoryEdits(shown, {a}, file));
    std::vector<_tagHistoryRecord> records;
    ASSERT_TRUE(LoadHistoryRecord(records, file));
    EXPECT_EQ(records, (std::vector<_tagHistoryRecord>{a, c, d}));
}

// Paths of folders named in CP936 bytes (made on Chinese Windows) are recorded decoded: the file is UTF-8
// that any XML reader takes, and the records read back name the folders in text.
TEST(HistoryTest, Cp936NamesAreRecordedAsText) {
    convtest::TempFolder folder;
    const fs::path file = folder.Path() / "ConverHistory.xml";
    // 灌装 and 中文 in CP936, written by hand.
    ASSERT_TRUE(AddHistoryRecord(
        MakeHistoryRecord("/p/\xB9\xE0\xD7\xB0/Line1.hmp", "/out/\xD6\xD0\xCE\xC4/灌装_QX_1"), file));
    const std::string text = convtest::ReadText(file);
    EXPECT_TRUE(IsValidUtf8(text)) << text;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(text.c_str()));
    const pugi::xml_node record = doc.child("historyTable").child("Prj");
    EXPECT_STREQ(record.attribute("SrcPrjPath").value(), "/p/灌装/Line1.hmp");
    EXPECT_STREQ(record.attribute("DstPrjPath").value(), "/out/中文/灌装_QX_1");
    std::vector<_tagHistoryRecord> records;
    ASSERT_TRUE(LoadHistoryRecord(records, file));
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].SrcPrjPath, "/p/灌装/Line1.hmp");
}

TEST(HistoryTest, LongTextsAreCut) {
    convtest::TempFolder folder;
    const fs::path file = folder.Path() / "ConverHistory.xml";
    std::string path = "/";
    for (int i = 0; i < 300; ++i)
        path += "路";
    ASSERT_TRUE(AddHistoryRecord(MakeHistoryRecord(path, "/out"), file));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(file.c_str()));
    const pugi::xml_node record = doc.child("historyTable").child("Prj");
    EXPECT_EQ(CountCodePoints(record.attribute("SrcPrjPath").value()), 259U);
    // "%Y-%m-%d %H:%M:%S"
    EXPECT_EQ(std::string(record.attribute("DateTime").value()).size(), 19U);
}

} // namespace
