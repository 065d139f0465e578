/*
 * Tests the steps that start a conversion. PrepareHmiInfo reads a project's HmiSet element, checks
 * it against a converter whose parts mapping table is loaded, and fills a _HmiPrepInfo with the
 * target panel and flags. CreateNewProjectFolder picks the first unused numbered output folder for
 * an edition. CopyTemplate copies the template and report viewer that match the target size. The
 * PrepareTest fixture loads the mapping table before each test and writes a throwaway project file
 * into a temporary folder.
 */
#include "app/core/conversionstart.h"
#include "driver/converprj.h"
#include "support/convtest.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// One row of the table: source model, index and size, then the expected target model, index and
// size, and the expected ModelFound, NonFamily and Resize flags.
struct ModelCase {
    const char* model;
    int index;
    int width;
    int height;
    const char* target;
    int targetIndex;
    int targetWidth;
    int targetHeight;
    bool found;
    bool nonFamily;
    bool resize;
};

// The test table maps "MAVO 405" to QX4090 (800 x 480); every other model takes the family rules.
const ModelCase kModels[] = {
    {"MAVO 405", 5, 800, 480, "QX4090", 40, 800, 480, true, false, false},
    {"MAVO 405", 5, 640, 480, "QX4090", 40, 800, 480, true, false, true},
    {"MAVO 410", 29, 640, 480, "QX4090", 40, 800, 480, false, false, true},
    {"MAVO 410", 30, 800, 480, "QX4090i", 70, 800, 480, false, false, false},
    {"XB-RB07", 3, 800, 480, "55Q-N", 40, 800, 480, false, true, false},
    {"TU40-S", 14, 800, 480, "TU40-205M-J3", 21, 800, 480, false, true, false},
    {"TU40-S", 3, 800, 600, "TU40-085M-J6", 40, 800, 480, false, true, true},
    {"Other", 3, 800, 480, "4090", 40, 800, 480, false, true, false},
};

class PrepareTest : public ::testing::Test {
protected:
    convtest::TempFolder folder;
    CConverPrj converter{convtest::FixtureData()};
    // Every PrepareTest depends on this load. A converter without it makes PrepareHmiInfo return
    // TablesMissing, as RefusesWhatCannotBeConverted shows.
    void SetUp() override { ASSERT_EQ(converter.LoadPartsMappingTable(), 0); }

    // Writes to the same p.hmp on each call, so every loop pass replaces the previous project
    // file.
    fs::path Project(const std::string& hmiSet) {
        const fs::path file = folder.Path() / "p.hmp";
        std::ofstream(file) << "<project>" << hmiSet << "</project>";
        return file;
    }
};

TEST_F(PrepareTest, ChoosesTheTargetPanel) {
    for (const ModelCase& c : kModels) {
        // The first row builds <HmiSet Type="MAVO 405" HmiTypeIndex="5" Width="800"
        // Height="480"/>.
        const fs::path file = Project("<HmiSet Type=\"" + std::string(c.model) + "\" HmiTypeIndex=\"" +
                                      std::to_string(c.index) + "\" Width=\"" + std::to_string(c.width) +
                                      "\" Height=\"" + std::to_string(c.height) + "\"/>");
        _HmiPrepInfo info;
        ASSERT_EQ(PrepareHmiInfo(converter, file, info), PrepareResult::Ok) << c.model;
        EXPECT_EQ(info.DstModel, c.target) << c.model << " " << c.index;
        EXPECT_EQ(info.DstModelIndex, c.targetIndex) << c.model << " " << c.index;
        EXPECT_EQ(info.DstWidth, c.targetWidth) << c.model;
        EXPECT_EQ(info.DstHeight, c.targetHeight) << c.model;
        EXPECT_EQ(info.ModelFound, c.found) << c.model;
        EXPECT_EQ(info.NonFamily, c.nonFamily) << c.model;
        // Resize is expected true exactly where the source size differs from the target's 800x480,
        // as with 640x480 or 800x600.
        EXPECT_EQ(info.Resize, c.resize) << c.model << " " << c.width << "x" << c.height;
        EXPECT_EQ(info.SrcModel, c.model);
        // Every row is landscape. The next test shows a 480x800 source giving Portrait true.
        EXPECT_FALSE(info.Portrait);
    }
}

// The target is filled in first so the test can see PrepareHmiInfo overwrite it rather than keep
// it.
TEST_F(PrepareTest, QxModelsUnknownToTheTableTakeTheDefaultTargetNotAnEarlierOne) {
    _HmiPrepInfo info;
    info.DstModel = "chosen before";
    info.DstModelIndex = 9;
    ASSERT_EQ(PrepareHmiInfo(converter, Project(R"(<HmiSet Type="QX-9" Width="480" Height="800"/>)"), info),
              PrepareResult::Ok);
    EXPECT_EQ(info.DstModel, "4090");
    EXPECT_EQ(info.DstModelIndex, 40);
    EXPECT_TRUE(info.Portrait);
    EXPECT_TRUE(info.Resize);
}

TEST_F(PrepareTest, RefusesWhatCannotBeConverted) {
    _HmiPrepInfo info;
    // A project without an HmiSet and a file that does not exist both give SourceUnreadable.
    EXPECT_EQ(PrepareHmiInfo(converter, Project("<PlcSet/>"), info), PrepareResult::SourceUnreadable);
    EXPECT_EQ(PrepareHmiInfo(converter, folder.Path() / "missing.hmp", info),
              PrepareResult::SourceUnreadable);
    CConverPrj withoutTables(convtest::FixtureData());
    EXPECT_EQ(PrepareHmiInfo(withoutTables, Project(R"(<HmiSet Type="MAVO 405"/>)"), info),
              PrepareResult::TablesMissing);
}

// Line1_QX_1 and Line1_QX_2 already exist, so edition 0 must give Line1_QX_3. Editions 1 and 2 use
// the TU40 and RZ names, which have no folders yet, so each gives _1.
TEST(CreateNewProjectFolderTest, TakesTheFirstFreeNumber) {
    convtest::TempFolder folder;
    const fs::path source = folder.Path() / "Line1" / "Line1.hmp";
    fs::create_directories(source.parent_path());
    const fs::path parent = folder.Path() / "out";
    fs::create_directories(parent / "Line1_QX_1");
    fs::create_directories(parent / "Line1_QX_2");
    struct Case {
        fs::path parent;
        int edition;
        fs::path name;
    } const cases[] = {
        {parent, 0, parent / "Line1_QX_3"},
        // A trailing separator names the same folder.
        {parent.string() + "/", 0, parent / "Line1_QX_3"},
        {parent, 1, parent / "Line1_TU40_1"},
        {parent, 2, parent / "Line1_RZ_1"},
    };
    for (const Case& c : cases) {
        std::error_code ec;
        const std::optional<CNewProjectFolder> created =
            CreateNewProjectFolder(source, c.parent, c.edition, ec);
        ASSERT_TRUE(created) << ec.message();
        EXPECT_EQ(created->FirstFreeName(), c.name);
        // The work folder sits two levels below the parent, whichever way the parent was spelled.
        EXPECT_EQ(created->WorkDir().parent_path().parent_path(), parent);
    }
    std::error_code ec;
    // A parent folder that does not exist gives no folder and sets ec.
    EXPECT_FALSE(CreateNewProjectFolder(source, folder.Path() / "missing", 0, ec));
    EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
    // Nothing is left of folders that were never finished.
    std::vector<std::string> names;
    // The optionals from the loop are destroyed by now, so the listing must hold only the two
    // folders made up front.
    for (const fs::directory_entry& entry : fs::directory_iterator(parent))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Line1_QX_1", "Line1_QX_2"}));
}

TEST(CopyTemplateTest, CopiesTemplateAndReportViewer) {
    convtest::TempFolder folder;
    _HmiPrepInfo info;
    info.DstWidth = 800;
    info.DstHeight = 480;
    const fs::path target = folder.Path() / "new";
    fs::create_directory(target);
    ASSERT_TRUE(CopyTemplate(convtest::FixtureData(), 1, info, target));
    EXPECT_TRUE(fs::exists(target / "HMIProject.qx"));
    EXPECT_TRUE(fs::exists(target / "screens" / "1000.hsc"));
    EXPECT_TRUE(fs::exists(target / "ReportFile" / "index.html"));

    // With the third argument true, the path goes through Rotate and ends in a width_height
    // folder.
    EXPECT_EQ(TemplateDir("d", 0, true, 1024, 600), fs::path("d/Template/CH/Rotate/1024_600"));
    info.DstWidth = 1024;
    // A width of 1024 with a height of 480 finds nothing to copy here, so CopyTemplate returns
    // false.
    EXPECT_FALSE(CopyTemplate(convtest::FixtureData(), 0, info, target));
}

} // namespace
