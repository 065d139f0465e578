/*
 * Tests CConverPrj's conversion of single parts. The fixture loads the parts mapping table, sends
 * reports into a recording sink and sets screen 7 before each test. Convert follows the part
 * list's own order: it copies the type and name, classifies the type into its target template,
 * records the current type and then converts the attributes. The tests check the return codes (1
 * for a type without conversion, 0 for success, -1 when a mapping fails), the values left in the
 * template nodes, and the items the sink recorded.
 */
#include "driver/converprj.h"
#include "foundation/language.h"
#include "support/convtest.h"

#include <gtest/gtest.h>

namespace {

class PartTest : public ::testing::Test {
protected:
    CConverPrj converter{convtest::FixtureData()};
    convtest::RecordingSink sink;
    ConvertStatistics statistics;
    // Held in an optional so that SetUp can build the scope only once the sink and statistics
    // exist; reports then go to this test's sink.
    std::optional<ReportScope> scope;

    void SetUp() override {
        // Every Convert depends on this table, so a failed load stops the test here instead of
        // failing each check in turn.
        ASSERT_EQ(converter.LoadPartsMappingTable(), 0);
        scope.emplace(&sink, statistics);
        // Reported items carry this number as their ScreenID, which the first test checks.
        converter.CurScreenNo = 7;
    }

    // The converted record as the part lists build it, converted.
    int Convert(const _mavoPartInfo& src, _qxPartInfo& part) {
        part.PartType = src.PartType;
        part.PartName = src.PartName;
        // Classification runs first because it fills the template nodes and can replace the type
        // name (AlarmTable becomes AlLogDisp), so CurPartType takes the target's name.
        converter.ClassifyPartType(src.PartType, part);
        converter.CurPartType = part.PartType;
        return converter.ConverPart(src, part);
    }

    // Filters on item.id, which holds the report level (kReportLevel2 or kReportLevel3), not on
    // the error type.
    std::vector<_ReportItemInfo> ItemsAt(int level) const {
        std::vector<_ReportItemInfo> found;
        for (const auto& entry : sink.entries)
            if (entry.item.id == level)
                found.push_back(entry.item);
        return found;
    }
};

TEST_F(PartTest, PartOfAnUnconvertedTypeIsReportedAndLeftAlone) {
    const _mavoPartInfo src{"FlowPart", "Pump", {{"General", {{"Area", "1 1 9 9"}}}}};
    _qxPartInfo part;
    // FlowPart has no conversion. The result is 1, the type is unchanged, no nodes are filled, and
    // exactly one level-2 warning is recorded under level 1.
    EXPECT_EQ(Convert(src, part), 1);
    EXPECT_EQ(part.PartType, "FlowPart");
    EXPECT_TRUE(part.Nodes.empty());
    ASSERT_EQ(sink.entries.size(), 1U);
    const _ReportItemInfo& item = sink.entries[0].item;
    EXPECT_EQ(item.ErrorType, kErrorTypeWarning);
    EXPECT_EQ(item.id, kReportLevel2);
    EXPECT_EQ(item.parentTypeID, kReportLevel1);
    EXPECT_EQ(item.PartName, "Pump");
    EXPECT_EQ(item.ScreenID, 7);
}

TEST_F(PartTest, AttributesComeFromTheirMappedSource) {
    const _mavoPartInfo src{
        "BitSwitch",
        "启动",
        {{"General",
          {{"Area", "10 10 60 40"}, {"BitAddr", "1#X0.0"}, {"PointNum", "9"}, {"FigureFile", "Lamp.zek"}}},
         {"Label001", {{"Status", "0"}, {"Text", "开"}}},
         {"Extension", {{"Lock", ""}}}}};
    _qxPartInfo part;
    ASSERT_EQ(Convert(src, part), 0);
    const AttrMap& general = part.Nodes.at("General");
    EXPECT_EQ(general.at("Area"), "10 10 60 40");
    EXPECT_EQ(general.at("WordAddr"), "1#X0.0");
    EXPECT_EQ(general.at("PointNum"), "");   // never mapped
    EXPECT_EQ(general.at("Desc"), "switch"); // only a default
    EXPECT_EQ(general.at("FigureFile"), ""); // the drawing becomes a picture
    // The drawing's first rendered picture: numbered after the highest picture (none yet here).
    EXPECT_EQ(general.at("BmpIndex"), "1");
    EXPECT_EQ(part.Nodes.at("Label001"), (AttrMap{{"Status", "0"}, {"Text", "开"}}));
    EXPECT_EQ(part.Nodes.at("Extension").at("Lock"), "");

    // A converted part posts one level-2 info item that names it.
    const auto parts = ItemsAt(kReportLevel2);
    ASSERT_EQ(parts.size(), 1U);
    EXPECT_EQ(parts[0].ErrorType, kErrorTypeInfo);
    EXPECT_EQ(parts[0].PartName, "启动");
}

TEST_F(PartTest, PartWithoutAnyNodeKeepsItsTemplate) {
    _qxPartInfo part;
    // An empty source still yields the classified template. BmpIndex stays at "-1" because no
    // drawing was rendered, compared with "1" in the previous test.
    ASSERT_EQ(Convert({"BitSwitch", "Bare", {}}, part), 0);
    EXPECT_EQ(part.Nodes.at("General").at("Desc"), "switch");
    EXPECT_EQ(part.Nodes.at("General").at("Area"), "");
    EXPECT_EQ(part.Nodes.at("General").at("BmpIndex"), "-1");
    EXPECT_EQ(part.Nodes.at("Label001").at("Text"), "");
}

TEST_F(PartTest, AlarmTableBecomesAlarmLogWithItsError) {
    const _mavoPartInfo src{"AlarmTable", "Alarms", {{"General", {{"Area", "0 0 9 9"}, {"LogID", "4"}}}}};
    _qxPartInfo part;
    ASSERT_EQ(Convert(src, part), 0);
    EXPECT_EQ(part.PartType, "AlLogDisp");
    EXPECT_EQ(part.PartClassifyType, "TableAndCurve");
    // The log id is shifted up by one: 4 becomes 5.
    EXPECT_EQ(part.Nodes.at("General").at("LogID"), "5");
    // The conversion also posts an error under this caption at level 3, naming the part.
    const auto errors = sink.WithCaption(LangText("STR_4710"));
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_EQ(errors[0].ErrorType, kErrorTypeError);
    EXPECT_EQ(errors[0].id, kReportLevel3);
    EXPECT_EQ(errors[0].PartName, "Alarms");
}

TEST_F(PartTest, ShapeAreasAndLineWidthsKeepTheirTemplate) {
    _qxPartInfo polygon;
    ASSERT_EQ(Convert({"Polygon", "P", {{"General", {{"Area", "5 5 9 9"}, {"LineWidth", "3"}}}}}, polygon),
              0);
    // Polygon keeps its empty template Area and LineWidth even though the source gives both; Rect
    // takes the source Area.
    EXPECT_EQ(polygon.Nodes.at("General").at("Area"), "");
    EXPECT_EQ(polygon.Nodes.at("General").at("LineWidth"), "");
    _qxPartInfo rect;
    ASSERT_EQ(Convert({"Rect", "R", {{"General", {{"Area", "5 5 9 9"}}}}}, rect), 0);
    EXPECT_EQ(rect.Nodes.at("General").at("Area"), "5 5 9 9");
}

TEST_F(PartTest, BarKeepsItsAreaCountAndAlarmAreas) {
    _qxPartInfo bar;
    ASSERT_EQ(
        Convert({"BarGraph", "B", {{"General", {{"Desc", "BG_tank"}, {"AreaCount", "3"}, {"Color", "9"}}}}},
                bar),
        0);
    EXPECT_EQ(bar.PartType, "Bar");
    // The "BG_" prefix of the description becomes "BAR_". AreaCount 3 becomes 1, and AlarmArea0
    // keeps its empty template values.
    EXPECT_EQ(bar.Nodes.at("General").at("Desc"), "BAR_tank");
    EXPECT_EQ(bar.Nodes.at("General").at("AreaCount"), "1");
    EXPECT_EQ(bar.Nodes.at("AlarmArea0"), (AttrMap{{"AlarmValue", ""}, {"Status", ""}}));
}

TEST_F(PartTest, DiscRecordRangeBecomesATargetRange) {
    _qxPartInfo part;
    ASSERT_EQ(Convert({"DiscRecordGraph", "D", {{"General", {{"MarkRange", "0 1120403456"}}}}}, part), 0);
    EXPECT_EQ(part.PartType, "DiscRecord");
    // The mark range of 0 and 100.0 (given as float bit patterns) becomes range text for type 204
    // with 10 digits and 0 decimals.
    EXPECT_EQ(part.Nodes.at("General").at("Range"), "0204 10 00 0 100");
}

TEST_F(PartTest, WordShowKeyValuesCountUpWithoutAStateList) {
    const _mavoPartInfo src{"WordShow",
                            "W",
                            {{"General", {{"ClickTime", "5"}}},
                             {"Label001", {{"Status", "0"}}},
                             {"Label002", {{"Status", "1"}}},
                             {"Label003", {{"Status", "2"}}}}};
    _qxPartInfo part;
    // Builds the record by hand instead of calling Convert, so that Label002 and Label003 can be
    // added as copies of the template's Label001 before the attributes are converted.
    part.PartType = src.PartType;
    part.PartName = src.PartName;
    converter.ClassifyPartType(src.PartType, part);
    const AttrMap label = part.Nodes.at("Label001");
    part.Nodes["Label002"] = label;
    part.Nodes["Label003"] = label;
    ASSERT_EQ(converter.ConverPart(src, part), 0);
    // The key values count 0, 1, 2 in label order.
    EXPECT_EQ(part.Nodes.at("Label001").at("keyValue"), "0");
    EXPECT_EQ(part.Nodes.at("Label002").at("keyValue"), "1");
    EXPECT_EQ(part.Nodes.at("Label003").at("keyValue"), "2");
    EXPECT_EQ(part.Nodes.at("Label003").at("Status"), "2");
    // A ClickTime of 5 in the source sets UseClickTime to "1".
    EXPECT_EQ(part.Nodes.at("General").at("UseClickTime"), "1");
}

TEST_F(PartTest, MissingMappingFailsThePart) {
    _qxPartInfo text;
    // Text and Line both fail with -1.
    EXPECT_EQ(Convert({"Text", "T", {{"General", {{"Area", "1 1 2 2"}}}}}, text), -1);
    _qxPartInfo line;
    EXPECT_EQ(Convert({"Line", "L", {{"General", {{"Area", "1 1 2 2"}}}}}, line), -1);
    // Attributes before the failing one keep what they were given.
    EXPECT_EQ(line.Nodes.at("General").at("Area"), "1 1 2 2");
}

} // namespace
