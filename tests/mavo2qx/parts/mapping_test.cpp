/*
 * Tests how CConverPrj loads the parts mapping table: its return codes, TablesStatus, and the
 * PartRules, LabelTemplate and ChannelTemplates it fills. The fixture loads the real fixture data
 * once per test, and the other tests read the loaded maps. The standalone tests build converters
 * over temporary folders to check missing and malformed files.
 */
#include "driver/converprj.h"
#include "support/convtest.h"

#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// SetUp asserts that the load returns 0, so every TEST_F starts with the tables loaded. Rules uses
// at(), so a type missing from the table makes the test throw rather than read an empty map.
class MappingTableTest : public ::testing::Test {
protected:
    CConverPrj converter{convtest::FixtureData()};
    void SetUp() override { ASSERT_EQ(converter.LoadPartsMappingTable(), 0); }
    const NodeMap& Rules(const char* type) const { return converter.PartRules.at(type); }
};

TEST_F(MappingTableTest, LoadsOncePerRun) {
    EXPECT_EQ(converter.TablesStatus, 0);
    // The size is checked after the refused second call, so a repeat load must neither add nor
    // drop any of the 44 part types.
    EXPECT_EQ(converter.LoadPartsMappingTable(), -1);
    EXPECT_EQ(converter.PartRules.size(), 44U);
}

TEST_F(MappingTableTest, NodesTakeTheirAttributesAndDefaults) {
    const NodeMap& rules = Rules("BitSwitch");
    // Named under Attribute only: empty; named under both: the default; BmpIndex always starts at -1.
    const AttrMap general = {{"Area", ""},       {"BmpIndex", "-1"}, {"Desc", "switch"},
                             {"FigureFile", ""}, {"PointNum", ""},   {"WordAddr", ""}};
    EXPECT_EQ(rules.at("General"), general);
    // The Label template becomes Label001; a later Label001 element replaces it.
    EXPECT_EQ(rules.at("Label001"), (AttrMap{{"Status", ""}, {"Text", ""}}));
    EXPECT_EQ(rules.count("Label"), 0U);
    EXPECT_EQ(rules.at("Extension"), (AttrMap{{"Lock", ""}}));
}

TEST_F(MappingTableTest, FixedTemplateValues) {
    EXPECT_EQ(Rules("Numeric").at("Extension"),
              (AttrMap{{"Buzzer", "1"}, {"Lock", ""}, {"TouchState", "1"}}));
    EXPECT_EQ(Rules("Clock").at("General").at("MeterPinType"), "1");
    EXPECT_EQ(Rules("Polygon").at("General").at("PatternNew"), "1");
    EXPECT_EQ(Rules("AlarmTable").at("General").at("AlLogType"), "1");
    EXPECT_EQ(Rules("AlarmTable").at("General").at("ShowFeild"), "1,2,3,5,7,");

    const NodeMap& bar = Rules("Bar");
    EXPECT_EQ(bar.at("General").at("AreaCount"), "1");
    for (const char* area : {"AlarmArea0", "AlarmArea1", "AlarmArea2", "AlarmArea3"})
        EXPECT_EQ(bar.at(area), (AttrMap{{"AlarmValue", ""}, {"Status", ""}})) << area;
}

TEST_F(MappingTableTest, TypesWithoutAnElementStartEmpty) {
    EXPECT_TRUE(Rules("String").empty());
    // The map is seeded with a stale node so the test shows ReadAttrDefaults clears it even when
    // it returns 255 for a type with no element.
    NodeMap rules = {{"stale", {}}};
    EXPECT_EQ(converter.ReadAttrDefaults("Slider", rules), 255);
    EXPECT_TRUE(rules.empty());
}

TEST_F(MappingTableTest, LabelAndChannelTemplates) {
    EXPECT_EQ(converter.LabelTemplate.size(), 8U);
    EXPECT_EQ(converter.LabelTemplate.count("LaIndexID"), 1U);
    // Joins each channel attribute name and tags any with a non-empty default as "=value". The
    // expected strings carry no tag, so every channel default must be empty.
    const auto names = [&](const char* type) {
        std::string joined;
        for (const auto& [name, value] : converter.ChannelTemplates.at(type))
            joined += name + (value.empty() ? " " : "=value ");
        return joined;
    };
    EXPECT_EQ(names("HisTrend"), "LineColor LineType LineWidth Status SubID Use ");
    EXPECT_EQ(names("LiveTrend"), "LineColor LineType LineWidth Status Use ");
    EXPECT_EQ(names("XYGraph"), "Count DataFormat LineColor LineType LineWidth Status Use WordAddr ");
    EXPECT_EQ(names("HistoryXYPart"), "LineColor LineType LineWidth Status Use XYID ");
    EXPECT_EQ(names("HisDiscRecordGraph"),
              "DataLimit LineColor LineType ScaleColor ShowScale Status SubID Use ");
    EXPECT_EQ(names("DiscRecordGraph"), "DataLimit LineColor LineType ScaleColor ShowScale Status Use ");
}

TEST(MappingTableLoadTest, MissingFilesFail) {
    convtest::TempFolder folder;
    CConverPrj empty(folder.Path());
    // An empty folder has no PartsMapping.xml: -2, with TablesStatus left at -1.
    EXPECT_EQ(empty.LoadPartsMappingTable(), -2);
    EXPECT_EQ(empty.TablesStatus, -1);

    fs::copy_file(convtest::FixtureData() / "PartsMapping.xml", folder.Path() / "PartsMapping.xml");
    CConverPrj withoutRegisters(folder.Path());
    // With only the mapping file present, the load returns -4 yet the mapping still counts as
    // loaded.
    EXPECT_EQ(withoutRegisters.LoadPartsMappingTable(), -4);
    // The mapping itself is complete and usable.
    EXPECT_EQ(withoutRegisters.TablesStatus, 0);
    EXPECT_FALSE(withoutRegisters.PartRules.at("BitSwitch").empty());
}

TEST(MappingTableLoadTest, MalformedFileLeavesNothingLoaded) {
    convtest::TempFolder folder;
    // The temporary ofstream is closed at the end of this statement, so the cut-short XML is on
    // disk before the converter reads it.
    std::ofstream(folder.Path() / "PartsMapping.xml") << "<Part><BitSwitch>";
    CConverPrj converter(folder.Path());
    EXPECT_EQ(converter.LoadPartsMappingTable(), -2);
    EXPECT_TRUE(converter.PartRules.empty());
}

} // namespace
