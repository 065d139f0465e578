/*
 * Tests the list-level conversion with the mapping table loaded. ConverPartList appends one
 * converted record per source record, in source order, including records whose type has no
 * conversion. ConverGroupParts builds target groups only for screens that have group members.
 */
#include "driver/converprj.h"
#include "support/convtest.h"

#include <gtest/gtest.h>

namespace {

class PartListTest : public ::testing::Test {
protected:
    CConverPrj converter{convtest::FixtureData()};
    void SetUp() override { ASSERT_EQ(converter.LoadPartsMappingTable(), 0); }
};

TEST_F(PartListTest, RecordsKeepTheSourceOrder) {
    const PartList source = {
        {"Rect", "first", {}}, {"FlowPart", "second", {{"Label001", {}}}}, {"ClockGraph", "third", {}}};
    // An existing entry shows that the target list is appended to, not replaced.
    QxPartList converted = {{"Old", "kept", "", {}}};
    converter.ConverPartList(converted, source);
    ASSERT_EQ(converted.size(), 4U);
    EXPECT_EQ(converted[0].PartName, "kept");
    EXPECT_EQ(converted[1].PartName, "first");
    EXPECT_EQ(converted[1].PartClassifyType, "OtherClassType");
    EXPECT_EQ(converted[2].PartType, "FlowPart");
    // An unconverted type still gets its slot, with an empty classification and no nodes.
    EXPECT_TRUE(converted[2].PartClassifyType.empty());
    EXPECT_TRUE(converted[2].Nodes.empty());
    EXPECT_EQ(converted[3].PartType, "Clock");
    // CurPartName is left holding the last record's name.
    EXPECT_EQ(converter.CurPartName, "third");
}

TEST_F(PartListTest, OnlyScreensWithMembersGetGroups) {
    convtest::TempFolder folder;
    CMavo mavo(folder.Path());
    // Screen a has two groups, both empty; screen b has one empty group and one group of two
    // rects.
    mavo.m_groups["a.hsc"] = {{}, {}};
    mavo.m_groups["b.hsc"] = {{}, {{"Rect", "r1", {}}, {"Rect", "r2", {}}}};
    CQxProject qx(folder.Path());
    qx.m_groups["a.hsc"] = {{{"Stale", "x", "", {}}}};
    converter.ConverGroupParts(mavo, qx);
    // The empty group of b is dropped, so only the two-member group remains.
    ASSERT_EQ(qx.m_groups.at("b.hsc").size(), 1U);
    EXPECT_EQ(qx.m_groups.at("b.hsc")[0].size(), 2U);
    EXPECT_EQ(qx.m_groups.at("b.hsc")[0][1].PartName, "r2");
    // A screen whose groups are all empty gets no entry: what was there stays as it was.
    EXPECT_EQ(qx.m_groups.at("a.hsc")[0][0].PartType, "Stale");
}

} // namespace
