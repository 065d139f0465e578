/*
 * Checks ClassifyPartType, which turns a source part type into a target type and a classify type.
 * It also seeds the part's nodes from that target type's rules in PartRules. Each case loads the
 * parts mapping table on a fresh converter first, since the type mapping and PartRules both come
 * from it. Types with no classification, such as FlowPart or the lower-case numeric, keep their
 * name and get an empty classify type and no nodes. The call still returns 0 for them, and the
 * part name is never touched.
 */
#include "driver/converprj.h"
#include "support/convtest.h"

#include <gtest/gtest.h>

namespace {

struct ClassifyCase {
    const char* source;
    const char* target;
    const char* classify;
};

const ClassifyCase kCases[] = {
    {"BitSwitch", "BitSwitch", "Switch"},
    {"Numeric", "Numeric", "InputAndShow"},
    {"DateDisplay", "DateDisplay", "Time"},
    {"keystoke", "keystoke", "Switch"},
    {"ClockGraph", "Clock", "Instrument"},
    {"BarGraph", "Bar", "Instrument"},
    {"AlarmBar", "RunBar", "Instrument"},
    {"BroadcastBar", "RunBar", "Instrument"},
    {"DirShow", "InShow", "Pic"},
    {"ListFile", "FileList", "TableAndCurve"},
    {"TrendGraph", "LiveTrend", "TableAndCurve"},
    {"RtXYGraph", "HistoryXYPart", "TableAndCurve"},
    {"PrintRect", "PrintRect", "Pic"},
    {"Custom", "Custom_Part", "CustomType"},
    {"Text", "Text", "OtherClassType"},
    {"AlarmTable", "AlarmTable", "TableAndCurve"},
    {"RecipeTrans", "RecipeTrans", "Switch"},
    {"DiscRecordGraph", "DiscRecordGraph", "TableAndCurve"},
    {"FlowPart", "FlowPart", ""},
    {"numeric", "numeric", ""},
};

// Parameterised so that each row reports as its own test.
class ClassifyTest : public ::testing::TestWithParam<ClassifyCase> {};

TEST_P(ClassifyTest, GivesTargetTypeClassifyTypeAndRuleMap) {
    CConverPrj converter(convtest::FixtureData());
    ASSERT_EQ(converter.LoadPartsMappingTable(), 0);
    const ClassifyCase& c = GetParam();
    _qxPartInfo part;
    part.PartType = c.source;
    part.PartName = "P";
    EXPECT_EQ(converter.ClassifyPartType(c.source, part), 0);
    EXPECT_EQ(part.PartType, c.target);
    EXPECT_EQ(part.PartClassifyType, c.classify);
    EXPECT_EQ(part.PartName, "P");
    const auto rules = converter.PartRules.find(c.target);
    // An empty classify marks an unknown type. rules is dereferenced only otherwise, where the
    // target must have an entry in PartRules.
    if (*c.classify == '\0')
        EXPECT_TRUE(part.Nodes.empty());
    else
        EXPECT_EQ(part.Nodes, rules->second);
}

INSTANTIATE_TEST_SUITE_P(PartTypes, ClassifyTest, ::testing::ValuesIn(kCases));

TEST(ClassifyRuleMapTest, ClockGraphStartsFromTheClockRules) {
    CConverPrj converter(convtest::FixtureData());
    ASSERT_EQ(converter.LoadPartsMappingTable(), 0);
    _qxPartInfo part;
    converter.ClassifyPartType("ClockGraph", part);
    // ClockGraph's target is Clock, so its nodes come from the Clock rules: a General node with an
    // empty Area and MeterPinType 1.
    EXPECT_EQ(part.Nodes.at("General"), (AttrMap{{"Area", ""}, {"MeterPinType", "1"}}));
}

} // namespace
