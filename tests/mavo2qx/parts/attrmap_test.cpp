/*
 * Tests how the converter maps a target part attribute back to its source node and attribute,
 * reads source values with their fix-ups, warns about source settings, and rewrites values by
 * target type. Each test gets a converter built from the fixture data, and SetUp must load its
 * parts mapping table before any call. ApplyPartsMapping and GetSourceAttrValue depend on that
 * table. The report test opens a ReportScope around a recording sink so that the warning from
 * FixSourceAttrValue can be inspected. That warning carries the part name and screen number set on
 * the converter.
 */
#include "driver/converprj.h"
#include "foundation/language.h"
#include "support/convtest.h"

#include <gtest/gtest.h>

namespace {

// gtest builds a new fixture for every test, so state one test sets on the converter, such as
// ShapePatternValue or CurPartName, is gone in the next.
class AttrMapTest : public ::testing::Test {
protected:
    CConverPrj converter{convtest::FixtureData()};
    // ASSERT in SetUp stops the test when the table fails to load, so no case runs against an
    // empty table.
    void SetUp() override { ASSERT_EQ(converter.LoadPartsMappingTable(), 0); }
};

// One mapping row: the part type and the target node and attribute passed in, the expected return
// code, and the pair node and attr must hold afterwards.
struct MappingCase {
    const char* type;
    const char* node;
    const char* attr;
    // The table uses the codes 0, 1, -1 and -2, and every 0 row also checks the rewritten pair.
    int result;
    const char* sourceNode; // afterwards (null: not checked)
    const char* sourceAttr;
};

// The DownList row maps with result 0 to an empty source attribute, so success does not imply a
// named attribute. The Text, NoSuchNode and Slider rows all ask for Area and all return -1.
const MappingCase kMappingCases[] = {
    {"BitSwitch", "General", "WordAddr", 0, "General", "BitAddr"},
    {"Numeric", "General", "CharSize", 0, "DispFormat", "FontSize"},
    {"Numeric", "General", "KbdPos", 0, "General", "KbdPos"},
    {"Bar", "General", "Scale", 0, "Graphics", "Scale"},
    {"BitSwitch", "General", "Desc", 1, nullptr, nullptr},
    {"Line", "General", "Missing", -2, nullptr, nullptr},
    {"BitSwitch", "Extension", "Unknown", -2, nullptr, nullptr},
    {"DownList", "General", "Unnamed", 0, "General", ""},
    {"Text", "General", "Area", -1, nullptr, nullptr},
    {"BitSwitch", "NoSuchNode", "Area", -1, nullptr, nullptr},
    {"Slider", "General", "Area", -1, nullptr, nullptr},
};

TEST_F(AttrMapTest, FindsTheSourceOfEachTargetAttribute) {
    for (const MappingCase& c : kMappingCases) {
        // ApplyPartsMapping rewrites node and attr through references, so each case copies them
        // into mutable strings.
        std::string node = c.node;
        std::string attr = c.attr;
        EXPECT_EQ(converter.ApplyPartsMapping(c.type, node, attr), c.result) << c.type << " " << c.attr;
        // For failing lookups, whatever is left in node and attr is not checked.
        if (c.sourceNode != nullptr) {
            EXPECT_EQ(node, c.sourceNode) << c.type << " " << c.attr;
            EXPECT_EQ(attr, c.sourceAttr) << c.type << " " << c.attr;
        }
    }
}

TEST_F(AttrMapTest, FilledShapesTakeTheirColoursFromTheForeground) {
    std::string node = "General";
    std::string attr = "BgColor";
    // ShapePatternValue is converter state read during mapping. With 1, a Polygon's BgColor is
    // taken from FrnColor; with 0, it stays BgColor.
    converter.ShapePatternValue = 1;
    EXPECT_EQ(converter.ApplyPartsMapping("Polygon", node, attr), 0);
    EXPECT_EQ(attr, "FrnColor");
    // Both strings must be reset because the previous call rewrote attr.
    node = "General";
    attr = "BgColor";
    converter.ShapePatternValue = 0;
    EXPECT_EQ(converter.ApplyPartsMapping("Polygon", node, attr), 0);
    EXPECT_EQ(attr, "BgColor");
}

struct SourceValueCase {
    const char* type;
    const char* node;
    const char* attr;
    MavoAttrMap attrs; // of the node (absent node when it holds "-")
    // The value GetSourceAttrValue must return after its fix-ups; rows with an empty string expect
    // nothing back.
    const char* expected;
};

// Traced rows: RotatePic Freq 2 gives 8, but 3 stays 3 and a missing Freq gives 1. LineScale Scale
// -70 gives 50 and -7 gives 7. LogID 0 gives 1 and SubID 5 gives 6, and a missing LogID still
// gives 1. AlarmBar DateType 2 reads ShowDate from the same node: 1 gives 3, 0 gives 2, and absent
// gives 0.
const SourceValueCase kValueCases[] = {
    {"BitSwitch", "General", "UseClickTime", {{"UseClickTime", "5"}}, "0"},
    {"Numeric", "Extension", "Buzzer", {{"Buzzer", "0"}}, ""},
    {"AlarmBar", "General", "BarType", {{"BarType", "0"}}, "1"},
    {"AlLogDisp", "General", "ShowFeild", {{"ShowFeild", "1,2"}}, ""},
    {"BitSwitch", "General", "Area", {{"-", ""}}, ""},
    {"Arc", "General", "StAngle", {{"StAngle", "30"}}, ""},
    {"LogDisp", "General", "LogID", {{"LogID", "0"}}, "1"},
    {"LogDisp", "General", "LogID", {}, "1"},
    {"LogDisp", "General", "SubID", {{"SubID", "5"}}, "6"},
    {"RotatePic", "General", "Freq", {{"Freq", "2"}}, "8"},
    {"RotatePic", "General", "Freq", {{"Freq", "3"}}, "3"},
    {"RotatePic", "General", "Freq", {}, "1"},
    {"MeterGraph", "General", "MeterCirc", {{"MeterCirc", "7"}}, "0"},
    {"MeterGraph", "General", "MeterCirc", {}, "15"},
    {"LineScale", "General", "Scale", {{"Scale", "-70"}}, "50"},
    {"LineScale", "General", "Scale", {{"Scale", "-7"}}, "7"},
    {"LineScale", "General", "LongIntval", {{"LongIntval", "0"}}, "1"},
    {"LineScale", "General", "LongIntval", {{"LongIntval", "12"}}, "10"},
    {"ArcScale", "General", "Scale", {{"Scale", "-51"}}, "50"},
    {"MeterGraph", "General", "Scale", {{"Scale", "35"}}, "20"},
    {"BarGraph", "General", "Scale", {{"Scale", "-35"}}, "-35"},
    {"AlarmBar", "General", "DateType", {{"DateType", "2"}, {"ShowDate", "1"}}, "3"},
    {"AlarmBar", "General", "DateType", {{"DateType", "2"}, {"ShowDate", "0"}}, "2"},
    {"AlarmBar", "General", "DateType", {{"DateType", "2"}}, "0"},
    {"AlarmBar", "General", "Transparent", {{"Transparent", "1"}}, "4"},
    {"Numeric", "General", "Transparent", {}, "0"},
    {"BitSwitch", "General", "BorderColor", {}, "0x0 0"},
    {"BitSwitch", "General", "IsManyTypeShow", {}, "1"},
    {"LiveTrend", "Channel002", "LineType", {{"Use", "1"}}, "0"},
    {"LiveTrend", "Channel002", "LineType", {{"Use", "0"}}, ""},
    {"Numeric", "General", "DispType", {}, "0"},
    {"BitSwitch", "General", "Missing", {}, ""},
};

TEST_F(AttrMapTest, ReadsSourceValuesWithTheirFixUps) {
    for (const SourceValueCase& c : kValueCases) {
        _mavoPartInfo src;
        src.PartType = c.type;
        // An attrs map holding the key "-" means the part has no such node, so the node is
        // inserted only otherwise. An empty attrs map still inserts an empty node.
        if (c.attrs.count(std::string_view("-")) == 0)
            src.Nodes[c.node] = c.attrs;
        // The message includes the attribute count so that rows sharing a type and attr, such as
        // LogID, Freq or DateType, can be told apart.
        EXPECT_EQ(converter.GetSourceAttrValue(src, c.node, c.attr), c.expected)
            << c.type << " " << c.attr << " from " << c.attrs.size() << " attributes";
    }
}

// Even with no source node at all, TrendGraph CharSize comes back as three sizes of 14 joined by
// the byte 0x02.
TEST_F(AttrMapTest, TrendFontSizesAreThreeSizes) {
    _mavoPartInfo src;
    src.PartType = "TrendGraph";
    // The literal is split after each \x02 because a hex escape takes every hex digit that
    // follows, and "\x0214" would be read as one escape.
    EXPECT_EQ(converter.GetSourceAttrValue(src, "General", "CharSize"), std::string("14\x02"
                                                                                    "14\x02"
                                                                                    "14"));
}

TEST_F(AttrMapTest, ScaleLineTypeIsReported) {
    // While the scope lives, reports go to sink and statistics, so it must exist before the call
    // that reports.
    convtest::RecordingSink sink;
    ConvertStatistics statistics;
    const ReportScope scope(&sink, statistics);
    // Both values are copied into the report item and checked below as PartName and ScreenID.
    converter.CurPartName = "Ruler";
    converter.CurScreenNo = 4;
    std::string value = "3";
    // The value passes through unchanged; the only effect is one warning at kReportLevel3.
    converter.FixSourceAttrValue({}, "LineScale", "LineType", value);
    EXPECT_EQ(value, "3");
    ASSERT_EQ(sink.entries.size(), 1U);
    const _ReportItemInfo& item = sink.entries[0].item;
    EXPECT_EQ(item.caption, LangText("STR_4687"));
    EXPECT_EQ(item.ErrorType, kErrorTypeWarning);
    EXPECT_EQ(item.id, kReportLevel3);
    EXPECT_EQ(item.PartName, "Ruler");
    EXPECT_EQ(item.ScreenID, 4);
}

// The value is rewritten in place. For RotatePic, a Desc of Pic_a_Lamp becomes RPic_Lamp while
// Lamp is left alone. For Bar, only the leading BG of BG1BG becomes BAR, and the trailing BG
// stays.
TEST_F(AttrMapTest, RewritesValuesByTargetType) {
    std::string value = "Pic_a_Lamp";
    converter.ConverAttrValueByType("RotatePic", "Desc", value);
    EXPECT_EQ(value, "RPic_Lamp");
    value = "Lamp";
    converter.ConverAttrValueByType("RotatePic", "Desc", value);
    EXPECT_EQ(value, "Lamp");
    value = "BG1BG";
    converter.ConverAttrValueByType("Bar", "Desc", value);
    EXPECT_EQ(value, "BAR1BG");
}

} // namespace
