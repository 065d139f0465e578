// Shape and bar parts: geometry as the target wants it, fill patterns and colour addresses, and the alarm
// value of bars.
#include "partrules_fixture.h"

#include <filesystem>

namespace {

using Shapes = PartRulesTest;

// The angle is counted counter-clockwise from east with screen y pointing down, in whole degrees.
// (130,60) lies 30 right of and 40 above the centre, which gives 53.13 and comes out as 53. East
// gives 360, not 0, and the centre itself gives 270.
TEST_F(Shapes, DirectionOfAPointSeenFromTheCentre) {
    const struct {
        int x;
        int y;
        float angle;
    } cases[] = {
        {150, 100, 360}, {50, 100, 180},  {100, 50, 90}, {100, 150, 270}, {150, 50, 45},   {50, 150, 225},
        {50, 50, 135},   {150, 150, 315}, {130, 60, 53}, {70, 140, 233},  {100, 100, 270},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CConverPrj::CalcPointAngle(100, 100, c.x, c.y), c.angle) << c.x << " " << c.y;
}

TEST_F(Shapes, ArcAnglesComeFromItsEndPoints) {
    NodeMap nodes{{"General",
                   {{"Area", "0 0 200 100"},
                    {"StartPt", "200 50"},
                    {"EndPt", "100 0"},
                    {"StAngle", ""},
                    {"EdAngle", ""},
                    {"IsOnlyArc", "1"}}}};
    // The area's centre is (100,50), so the start (200,50) lies east (360) and the end (100,0)
    // lies straight above (90). IsOnlyArc ends as "0".
    converter.ConverArc(nodes);
    EXPECT_EQ(nodes.at("General").at("StAngle"), "360.000000");
    EXPECT_EQ(nodes.at("General").at("EdAngle"), "90.000000");
    EXPECT_EQ(nodes.at("General").at("IsOnlyArc"), "0");

    // The first missing point ends the conversion.
    NodeMap noEnd{{"General",
                   {{"Area", "0 0 200 100"},
                    {"StartPt", "0 50"},
                    {"StAngle", ""},
                    {"EdAngle", "7"},
                    {"IsOnlyArc", "0"}}}};
    // The start (0,50) lies west of the centre (180). EndPt is missing, so EdAngle keeps its 7.
    converter.ConverArc(noEnd);
    EXPECT_EQ(noEnd.at("General").at("StAngle"), "180.000000");
    EXPECT_EQ(noEnd.at("General").at("EdAngle"), "7");
    EXPECT_EQ(noEnd.at("General").at("IsOnlyArc"), "0");
}

TEST_F(Shapes, CircleAndArcScaleGetTheirBoundingArea) {
    NodeMap circle{{"General", {{"Rx", "30"}, {"Ry", "20"}, {"Center", "100 80"}, {"Area", ""}}}};
    // The area is the centre minus and plus the radii: 100-30, 80-20, 100+30, 80+20 gives "70 60
    // 130 100".
    converter.ConverCircle(circle);
    EXPECT_EQ(circle.at("General").at("Area"), "70 60 130 100");
    NodeMap noBlank{{"General", {{"Rx", "30"}, {"Ry", "20"}, {"Center", "100"}, {"Area", "kept"}}}};
    // A centre with only one number leaves Area as it was.
    converter.ConverCircle(noBlank);
    EXPECT_EQ(noBlank.at("General").at("Area"), "kept");

    // The source keeps the scale's angles in radians.
    NodeMap scale{{"General",
                   {{"Ro", "50"},
                    {"Center", "100 80"},
                    {"Area", ""},
                    {"StAngle", "1.5707963"},
                    {"EdAngle", "3.1415929794311523"},
                    {"StAngleNew", ""},
                    {"EdAngleNew", ""}}}};
    // Ro 50 around (100,80) gives "50 30 150 130". The radian angles come out in degrees with six
    // decimals, so 1.5707963 becomes 89.999989.
    converter.ConverArcScale(scale);
    EXPECT_EQ(scale.at("General").at("Area"), "50 30 150 130");
    EXPECT_EQ(scale.at("General").at("StAngleNew"), "89.999989");
    EXPECT_EQ(scale.at("General").at("EdAngleNew"), "180.000000");

    NodeMap zero{{"General",
                  {{"Ro", "5"},
                   {"Center", "10 10"},
                   {"Area", ""},
                   {"StAngle", "0"},
                   {"EdAngle", "1"},
                   {"StAngleNew", "mapped"},
                   {"EdAngleNew", "mapped"}}}};
    // A start angle of 0 still sets the area, but both new angles keep their mapped text.
    converter.ConverArcScale(zero);
    EXPECT_EQ(zero.at("General").at("Area"), "5 5 15 15");
    EXPECT_EQ(zero.at("General").at("StAngleNew"), "mapped");
    EXPECT_EQ(zero.at("General").at("EdAngleNew"), "mapped");
}

TEST_F(Shapes, PolygonPointsAreCountedApart) {
    NodeMap nodes{
        {"General",
         {{"PtArray", "3 0 0 10 0 10 10"}, {"PointNum", ""}, {"MedianEndPoint", ""}, {"Area", ""}}}};
    // PtArray starts with the point count, followed by x y pairs. The pairs are copied with a
    // trailing space, and Area is the bounding box of the points.
    converter.ConverPolygon(nodes);
    EXPECT_EQ(nodes.at("General").at("PointNum"), "3");
    EXPECT_EQ(nodes.at("General").at("MedianEndPoint"), "0 0 10 0 10 10 ");
    EXPECT_EQ(nodes.at("General").at("Area"), "0 0 10 10");

    NodeMap single{
        {"General",
         {{"PtArray", "0"}, {"PointNum", "kept"}, {"MedianEndPoint", "kept"}, {"Area", "1 1 2 2"}}}};
    // A count of 0 leaves PointNum and MedianEndPoint alone but clears Area.
    converter.ConverPolygon(single);
    EXPECT_EQ(single.at("General").at("PointNum"), "kept");
    EXPECT_EQ(single.at("General").at("MedianEndPoint"), "kept");
    EXPECT_EQ(single.at("General").at("Area"), "");
}

TEST_F(Shapes, BarAlarmAreasTakeTheUpperLimit) {
    NodeMap nodes{{"General", {{"IsWaringAddr", "1"}, {"MarkRange", "0205 05 00 0 80"}}},
                  {"AlarmArea1", {{"Status", ""}, {"AlarmValue", ""}}},
                  {"AlarmArea2", {{"Status", ""}, {"AlarmValue", ""}}}};
    // The upper limit is the last field of MarkRange (80). Each alarm area's Status is its own
    // index, 1 or 2.
    converter.ConverBar(nodes);
    EXPECT_EQ(nodes.at("AlarmArea1"), (AttrMap{{"AlarmValue", "80"}, {"Status", "1"}}));
    EXPECT_EQ(nodes.at("AlarmArea2"), (AttrMap{{"AlarmValue", "80"}, {"Status", "2"}}));

    NodeMap off{{"General", {{"IsWaringAddr", "0"}, {"MarkRange", "0205 05 00 0 80"}}},
                {"AlarmArea1", {{"Status", ""}, {"AlarmValue", ""}}}};
    // With IsWaringAddr off, the alarm areas are not touched.
    converter.ConverBar(off);
    EXPECT_EQ(off.at("AlarmArea1"), (AttrMap{{"AlarmValue", ""}, {"Status", ""}}));

    // A range text too short to hold a limit after its format.
    NodeMap shortRange{{"General", {{"IsWaringAddr", "1"}, {"MarkRange", "0205 05 80"}}},
                       {"AlarmArea1", {{"Status", ""}, {"AlarmValue", ""}}}};
    converter.ConverBar(shortRange);
    EXPECT_EQ(shortRange.at("AlarmArea1"), (AttrMap{{"AlarmValue", ""}, {"Status", ""}}));
}

TEST_F(Shapes, FillPatternsOfShapes) {
    const struct {
        const char* type;
        const char* attr;
        const char* sourcePattern;
        int result;
        const char* value;
    } cases[] = {
        {"Rect", "Pattern", "-1", 0, "-1"},        {"Rect", "PatternNew", "-1", 0, "0"},
        {"Polygon", "PatternNew", "1", 0, "1"},    {"Circle", "PatternNew", "2", 0, "1"},
        {"Arc", "Pattern", "2", 0, "-1"},          {"Line", "Pattern", "1", -1, "untouched"},
        {"Rect", "BgColor", "1", -1, "untouched"},
    };
    for (const auto& c : cases) {
        std::string value = "untouched";
        // Rect, Polygon, Circle and Arc return 0 for Pattern and PatternNew: Rect keeps Pattern
        // -1, PatternNew turns -1 into 0 and turns 1 and 2 into 1, and Arc's Pattern 2 gives -1.
        // Line, or any other attribute, returns -1 and leaves the value alone.
        EXPECT_EQ(converter.GetShapePatternValue(c.type, c.attr, value, {{"Pattern", c.sourcePattern}}),
                  c.result)
            << c.type << " " << c.attr;
        EXPECT_EQ(value, c.value) << c.type << " " << c.attr;
    }
    std::string withoutPattern;
    // Without a source Pattern, PatternNew comes out as "1".
    converter.GetShapePatternValue("Rect", "PatternNew", withoutPattern, {});
    EXPECT_EQ(withoutPattern, "1");

    for (const auto& [pattern, expected] : {std::pair{"1", 1}, {"2", 0}, {"-1", 0}}) {
        // The preset of 7 shows that the value is overwritten: pattern "1" gives 1, and "2" or
        // "-1" give 0.
        converter.ShapePatternValue = 7;
        converter.SetShapePatternValue({{"General", {{"Pattern", pattern}}}});
        EXPECT_EQ(converter.ShapePatternValue, expected) << pattern;
    }
    converter.ShapePatternValue = 0;
    converter.SetShapePatternValue({{"General", {}}});
    EXPECT_EQ(converter.ShapePatternValue, 0);
}

TEST_F(Shapes, RectangleColourAddressesFollowTheRedRegister) {
    // The shipped conversion table knows the simulator's registers, LW among them.
    CConverPrj shipped{std::filesystem::path(MAVO_SOURCE_DIR) / "data"};
    // The register map must be built before ColorAddrR can be read as a register and number.
    shipped.AddrConver.InitRegisterMap();
    shipped.CurScreenNo = 12;
    shipped.CurPartName = "Tank";
    const MavoNodeMap source{{"General", {{"ColorAddrR", "LW100"}}}};
    const AttrMap mapped{
        {"IsCorlorAddr", "1"}, {"ColorAddrR", "LW100"}, {"ColorAddrG", ""}, {"ColorAddrB", ""}};
    NodeMap nodes{{"General", mapped}};
    shipped.ConverRect(source, nodes);
    // Green and blue take the next two registers after red: LW100 is followed by LW101 and LW102.
    EXPECT_EQ(nodes.at("General"), (AttrMap{{"ColorAddrB", "LW102"},
                                            {"ColorAddrG", "LW101"},
                                            {"ColorAddrR", "LW100"},
                                            {"IsCorlorAddr", "1"}}));
    EXPECT_TRUE(Posted().empty());

    // No register number: reported, and no green or blue address is made up.
    for (const char* red : {"Speed", "", "12"}) {
        NodeMap unknown{
            {"General",
             {{"IsCorlorAddr", "1"}, {"ColorAddrR", red}, {"ColorAddrG", "m"}, {"ColorAddrB", "m"}}}};
        shipped.ConverRect({{"General", {{"ColorAddrR", red}}}}, unknown);
        EXPECT_EQ(
            unknown.at("General"),
            (AttrMap{{"ColorAddrB", "m"}, {"ColorAddrG", "m"}, {"ColorAddrR", red}, {"IsCorlorAddr", "1"}}))
            << red;
        EXPECT_EQ(Posted(), Findings({"E STR_4684"})) << red;
    }

    NodeMap off{{"General", {{"IsCorlorAddr", "0"}, {"ColorAddrR", "LW100"}}}};
    // With colour addresses off, the red address is cleared.
    shipped.ConverRect(source, off);
    EXPECT_EQ(off.at("General").at("ColorAddrR"), "");
}

} // namespace
