#include "app/core/history.h"
#include "foundation/strconv.h"
#include "support/convtest.h"

#include <fstream>
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <sstream>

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
