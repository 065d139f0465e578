/*
 * Tests check the lookup tables a CConverPrj holds after it is built from a data folder: the
 * panel-model map, the combined-function label defaults, the fixed part-type sets and picture
 * groups, and the register table. Each test builds a converter from one folder and then reads its
 * public members or calls a load method and checks the code it returns. The folder is the fixture
 * data, an empty temporary folder, a copy of the fixture with one table replaced by a FIFO or a
 * directory, or the data folder of the source tree. Failed loads return -1, except the
 * parts-mapping table, which returns -2.
 */
#include "driver/converprj.h"
#include "support/convtest.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// GetConHmiType copies the matching row into the struct passed in and returns true. A row without
// a width keeps Width at 0 while its Height is still read, as "MAVO 300K" shows.
TEST(StartupTablesTest, PanelModelMapTakesTheLastRowAndMissingSizes) {
    CConverPrj converter(convtest::FixtureData());
    _ConHmiTypeInfo info;
    ASSERT_TRUE(converter.GetConHmiType("MAVO 405", info));
    EXPECT_EQ(info.QX, "QX4090");
    EXPECT_EQ(info.HmiIndex, 40);
    EXPECT_EQ(info.PortDeal, 2);
    EXPECT_EQ(info.Width, 800);
    EXPECT_EQ(info.Height, 480);

    ASSERT_TRUE(converter.GetConHmiType("MAVO 300K", info));
    EXPECT_EQ(info.Width, 0);
    EXPECT_EQ(info.Height, 272);

    // The lookup is case sensitive, so "mavo 405" misses. A miss returns false and leaves every
    // field of the output struct as it was, so a caller's earlier values survive.
    _ConHmiTypeInfo untouched;
    untouched.QX = "kept";
    EXPECT_FALSE(converter.GetConHmiType("mavo 405", untouched));
    EXPECT_EQ(untouched.QX, "kept");
}

TEST(StartupTablesTest, CombinedFunctionDefaultsComeFromTheFirstLabelOnly) {
    CConverPrj converter(convtest::FixtureData());
    // The map is compared whole, so any extra or missing attribute, or any other value, fails the
    // test.
    const AttrMap expected = {{"FunType", "1"}, {"Len", "1"}, {"OpType", "1"}};
    EXPECT_EQ(converter.CmpFuncLabels, expected);
}

TEST(StartupTablesTest, FixedPartTypeSets) {
    CConverPrj converter(convtest::FixtureData());
    // Both sets are compared exactly, so adding or removing a type in the converter means changing
    // these lists.
    const std::set<std::string, std::less<>> shapes = {"Polygon", "ArcScale", "LineScale", "PolyLine", "Rect",
                                                       "Arc",     "Circle",   "Line",      "Grid"};
    const std::set<std::string, std::less<>> trigHide = {"BitSwitch",      "DownList",      "WordSwitch",
                                                         "FunctionSwitch", "IndicatorLamp", "WordShow",
                                                         "Numeric",        "String",        "CmpFuncFunc"};
    EXPECT_EQ(converter.ShapeTypes, shapes);
    EXPECT_EQ(converter.TrigHideTypes, trigHide);
    EXPECT_EQ(converter.PictureGroups.at("keystoke"), 1);
    EXPECT_EQ(converter.PictureGroups.at("TimeDisplay"), 2);
    EXPECT_EQ(converter.PictureGroups.at("RecipeTrans"), 3);
    EXPECT_EQ(converter.PictureGroups.at("WordShow"), 4);
    EXPECT_EQ(converter.PictureGroups.at("RotatePic"), 5);
    // Fourteen groups in all; only five of them are checked by value.
    EXPECT_EQ(converter.PictureGroups.size(), 14U);
}

// An empty folder has no tables. The maps stay empty, TablesStatus is -1, and calling each init
// method again returns -1 instead of failing harder. InitAddrLibTag also returns -1 when the
// project file does not exist.
TEST(StartupTablesTest, MissingTablesLeaveAUsableConverter) {
    convtest::TempFolder folder;
    CConverPrj converter(folder.Path());
    EXPECT_TRUE(converter.ConHmiTypeMap.empty());
    EXPECT_TRUE(converter.CmpFuncLabels.empty());
    EXPECT_EQ(converter.TablesStatus, -1);
    EXPECT_EQ(converter.InitConHmiTypeMap(), -1);
    EXPECT_EQ(converter.InitDataByXml(), -1);
    EXPECT_EQ(converter.InitAddrLibTag(folder.Path() / "x.hmp"), -1);
}

// A FIFO or a folder in place of a table of the data folder is a table that did not load: the load ends at
// once, with the converter as usable as without the table.
TEST(StartupTablesTest, SpecialFilesInPlaceOfTablesAreNotLoaded) {
    using Load = int (CConverPrj::*)();
    // Each case pairs a table file name with the member function that loads it and the code that
    // function must return when the load fails.
    struct Case {
        const char* table;
        Load load;
        int failed;
    };
    const Case cases[] = {
        {"ConHmiType.xml", &CConverPrj::InitConHmiTypeMap, -1},
        {"InitData.xml", &CConverPrj::InitDataByXml, -1},
        {"Register.xml", &CConverPrj::LoadRegisterTable, -1},
        {"PartsMapping.xml", &CConverPrj::LoadPartsMappingTable, -2},
    };
    for (const Case& c : cases) {
        for (const bool fifo : {true, false}) {
            SCOPED_TRACE(std::string(c.table) + (fifo ? " as a FIFO" : " as a folder"));
            convtest::TempFolder folder;
            // The fixture is copied so that the special file replaces the table only in this copy,
            // never in the shared fixture.
            const std::filesystem::path data = folder.Copy(convtest::FixtureData());
            std::filesystem::remove(data / c.table);
            if (fifo)
                ASSERT_EQ(::mkfifo((data / c.table).c_str(), 0600), 0);
            else
                std::filesystem::create_directory(data / c.table);
            CConverPrj converter(data);
            // The load is called through the member pointer on a converter already built from the
            // changed folder.
            EXPECT_EQ((converter.*c.load)(), c.failed);
        }
    }
}

// The tables that ship with the program load, and every row is usable.
TEST(ShippedTablesTest, LoadWithUsableRows) {
    // The folder under MAVO_SOURCE_DIR holds the real tables rather than the test fixture.
    CConverPrj converter(std::filesystem::path(MAVO_SOURCE_DIR) / "data");
    ASSERT_FALSE(converter.ConHmiTypeMap.empty());
    for (const auto& [model, row] : converter.ConHmiTypeMap) {
        EXPECT_FALSE(row.QX.empty()) << model;
        EXPECT_GT(row.Width, 0) << model;
        EXPECT_GT(row.Height, 0) << model;
    }
    // count on the map gives 0 or 1, so each listed model must be present.
    for (const char* model : {"MAVO 300K", "MAVO 333B", "MAVO 405B", "MAVO 405K", "MAVO 405", "6010T"})
        EXPECT_EQ(converter.ConHmiTypeMap.count(model), 1U) << model;

    for (const char* attr :
         {"FunType", "OpType", "Status", "Len", "Timer", "DataFormat", "DstBitAddr", "DstAddr"})
        EXPECT_EQ(converter.CmpFuncLabels.count(attr), 1U) << attr;

    ASSERT_EQ(converter.LoadRegisterTable(), 0);
    for (const auto& [source, target] : converter.RegisterTable) {
        // A source register and its target are word registers, or bit registers, of the panel itself.
        std::string probe = source + (source[2] == 'X' ? ".3" : "");
        EXPECT_EQ(converter.ConverSysRegAddr(probe), 0) << source;
        EXPECT_EQ(probe, target + (source[2] == 'X' ? ".3" : "")) << source;
        EXPECT_EQ(target.substr(0, 3), source.substr(0, 3)) << source;
    }
}

} // namespace
