// Tables, grids, window parts and rotating pictures after the mapping.
#include "partrules_fixture.h"

namespace {

using Tables = PartRulesTest;

// Every size and centre starts at zero and DataLimit starts empty, so each assertion sees only
// what ConverRotatePic writes. The start point is the only input that changes between uses.
NodeMap RotatingPicture(const char* start) {
    return {{"General",
             {{"StartPt", start}, {"Width", "0"}, {"Height", "0"}, {"CenterPt", "0 0"}, {"DataLimit", ""}}}};
}

// Picture 4 is 200 x 150 on an 800 x 480 panel. From 700 100 the width would end at 900, so it is
// cut to 800 - 700 = 100. The height ends at 250 and stays 150. The centre is the start plus half
// the size: 700 + 50, 100 + 75. The cut is posted as error STR_4600.
TEST_F(Tables, RotatingPictureIsSizedByItsPictureAndCutAtThePanelEdge) {
    converter.PanelWidth = 800;
    converter.PanelHeight = 480;
    converter.PictureSizeMap[4] = {200, 150};
    converter.CurGalleryIndex = 4;
    NodeMap cut = RotatingPicture("700 100");
    converter.ConverRotatePic(205, cut);
    EXPECT_EQ(cut.at("General").at("Width"), "100");
    EXPECT_EQ(cut.at("General").at("Height"), "150");
    EXPECT_EQ(cut.at("General").at("CenterPt"), "750 175");
    EXPECT_EQ(Posted(), Findings({"E STR_4600"}));

    // From 10 400 the height would end at 550, so it is cut to 480 - 400 = 80. The centre is 10 +
    // 100, 400 + 40.
    NodeMap low = RotatingPicture("10 400");
    converter.ConverRotatePic(205, low);
    EXPECT_EQ(low.at("General").at("Width"), "200");
    EXPECT_EQ(low.at("General").at("Height"), "80");
    EXPECT_EQ(low.at("General").at("CenterPt"), "110 440");
    EXPECT_EQ(Posted(), Findings({"E STR_4600"}));

    // A picture that starts beyond the edge keeps no size rather than a negative one.
    NodeMap beyond = RotatingPicture("900 10");
    // From 900 the room left is negative, so the width is held at 0. The centre's x is then the
    // start itself, and its y is 10 + 75.
    converter.ConverRotatePic(205, beyond);
    EXPECT_EQ(beyond.at("General").at("Width"), "0");
    EXPECT_EQ(beyond.at("General").at("Height"), "150");
    EXPECT_EQ(beyond.at("General").at("CenterPt"), "900 85");
    EXPECT_EQ(Posted(), Findings({"E STR_4600"}));
}

// Index 0 and 9 have no entry in PictureSizeMap, and 5, 6 and 7 have a zero or negative side. Each
// of them gives 100 x 100, centred at 15 + 50, 20 + 50, and since that fits the panel nothing is
// posted.
TEST_F(Tables, RotatingPictureWithoutAKnownPictureIsAHundredSquare) {
    converter.PanelWidth = 800;
    converter.PanelHeight = 480;
    converter.PictureSizeMap[4] = {200, 150};
    // Pictures whose index entry gives no size, or none that a picture can have.
    converter.PictureSizeMap[5] = {0, 0};
    converter.PictureSizeMap[6] = {64, 0};
    converter.PictureSizeMap[7] = {-64, 64};
    for (int index : {0, 9, 5, 6, 7}) {
        converter.CurGalleryIndex = index;
        NodeMap nodes = RotatingPicture("15 20");
        converter.ConverRotatePic(205, nodes);
        EXPECT_EQ(nodes.at("General").at("Width"), "100") << index;
        EXPECT_EQ(nodes.at("General").at("Height"), "100") << index;
        EXPECT_EQ(nodes.at("General").at("CenterPt"), "65 70") << index;
    }
    // Without a start point the picture stands at the top left corner.
    NodeMap corner = RotatingPicture("");
    // An empty start point counts as 0 0, so the centre is half of the hundred square.
    converter.ConverRotatePic(205, corner);
    EXPECT_EQ(corner.at("General").at("CenterPt"), "50 50");
    EXPECT_TRUE(Posted().empty());
}

TEST_F(Tables, RotatingPictureRangeTakesTheFormatOfThePart) {
    converter.PanelWidth = 800;
    converter.PanelHeight = 480;
    NodeMap nodes = RotatingPicture("0 0");
    // The range text begins with the part's format 105 padded to four digits, and ends with the
    // two limits as whole numbers.
    nodes.at("General").at("DataLimit") = "0 1120403456"; // 0.0 and 100.0
    converter.ConverRotatePic(105, nodes);
    EXPECT_EQ(nodes.at("General").at("DataLimit"), "0105 05 00 0 100");
}

// Pattern -1 becomes 1 and turns Transparent on. Pattern 3 also becomes 1, but keeps Transparent
// off and is reported as STR_4549.
TEST_F(Tables, GridPatternHeadsAndLineWidths) {
    NodeMap clear{{"General", {{"Pattern", "-1"}, {"Transparent", "0"}}}};
    converter.ConverGrid(clear);
    EXPECT_EQ(clear.at("General"), (AttrMap{{"Pattern", "1"}, {"Transparent", "1"}}));
    EXPECT_TRUE(Posted().empty());

    NodeMap hatched{{"General", {{"Pattern", "3"}, {"Transparent", "0"}}}};
    converter.ConverGrid(hatched);
    EXPECT_EQ(hatched.at("General"), (AttrMap{{"Pattern", "1"}, {"Transparent", "0"}}));
    EXPECT_EQ(Posted(), Findings({"E STR_4549"}));

    NodeMap heads{
        {"General", {{"RowCount", "5"}, {"ColCount", "4"}, {"LineWidth", "7"}, {"BorderLineWidth", "11"}}},
        {"GridHead", {{"HasRowHead", "1"}, {"HasColHead", "0"}}}};
    // With GridHead present, a row head adds one row (5 to 6), and the widths 7 and 11 become 2
    // and 5. Those are the values LineTypeToWidth gives for types 7 and 11.
    converter.ConverGrid(heads);
    EXPECT_EQ(heads.at("General"),
              (AttrMap{{"BorderLineWidth", "5"}, {"ColCount", "4"}, {"LineWidth", "2"}, {"RowCount", "6"}}));

    // Without its head settings a grid keeps its counts and widths.
    NodeMap noHead{{"General", {{"ColCount", "4"}, {"LineWidth", "7"}}}};
    // Without a GridHead node, LineWidth 7 is left as it is.
    converter.ConverGrid(noHead);
    EXPECT_EQ(noHead.at("General"), (AttrMap{{"ColCount", "4"}, {"LineWidth", "7"}}));
}

TEST_F(Tables, WindowPartsChooseFixedScreens) {
    NodeMap direct{{"General", {{"IsFixedScr", "0"}, {"IsShowCtrlByAddr", "0"}}}};
    // DirShow with IsFixedScr 0 turns on both IsFixedScr and IsShowCtrlByAddr. InShow with
    // IsFixedScr 1 turns IsFixedScr off and leaves IsShowCtrlByAddr alone.
    converter.ConverWindowScreen("DirShow", direct);
    EXPECT_EQ(direct.at("General"), (AttrMap{{"IsFixedScr", "1"}, {"IsShowCtrlByAddr", "1"}}));

    NodeMap embedded{{"General", {{"IsFixedScr", "1"}, {"IsShowCtrlByAddr", "0"}}}};
    converter.ConverWindowScreen("InShow", embedded);
    EXPECT_EQ(embedded.at("General"), (AttrMap{{"IsFixedScr", "0"}, {"IsShowCtrlByAddr", "0"}}));

    NodeMap notFixed{{"General", {{"IsShowCtrlByAddr", "0"}}}};
    // A General node without IsFixedScr gets no key added.
    converter.ConverWindowScreen("DirShow", notFixed);
    EXPECT_EQ(notFixed.at("General"), (AttrMap{{"IsShowCtrlByAddr", "0"}}));
}

TEST_F(Tables, FixedColumnWidthsUseTheAdvancedCellSettings) {
    const AttrMap mapped{{"Table_AdvancedSet", "0"}, {"Table_CellType", "0"}};
    NodeMap widths{{"General", mapped}};
    // The source record is the first argument and the mapped nodes the second. IsWidthVale 1 in
    // the source sets both table keys to 1. IsWidthVale 0, or a source without General, leaves the
    // mapped values as they were.
    converter.ConverLogDispTable({"LogDisp", "L", {{"General", {{"IsWidthVale", "1"}}}}}, widths);
    EXPECT_EQ(widths.at("General"), (AttrMap{{"Table_AdvancedSet", "1"}, {"Table_CellType", "1"}}));

    NodeMap free{{"General", mapped}};
    converter.ConverLogDispTable({"LogDisp", "L", {{"General", {{"IsWidthVale", "0"}}}}}, free);
    EXPECT_EQ(free.at("General"), mapped);

    NodeMap empty{{"General", mapped}};
    converter.ConverLogDispTable({"LogDisp", "L", {}}, empty);
    EXPECT_EQ(empty.at("General"), mapped);
}

} // namespace
