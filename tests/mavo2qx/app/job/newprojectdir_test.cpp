// The new project folder: built under a hidden name, put in place under the first free <project>_QX_<n>
// in one rename, removed when it is not finished; names that are too long are cut.
#include "app/core/conversionstart.h"
#include "app/core/newprojectdir.h"
#include "support/convtest.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class NewProjectFolderTest : public ::testing::Test {
protected:
    convtest::TempFolder temp;
    fs::path parent;

    void SetUp() override {
        parent = temp.Path() / "out";
        fs::create_directory(parent);
    }

    CNewProjectFolder Create() {
        std::error_code ec;
        std::optional<CNewProjectFolder> folder = CNewProjectFolder::Create(parent, "Line1_QX_", ec);
        EXPECT_TRUE(folder) << ec.message();
        return std::move(*folder);
    }
};

// Every kind of entry takes its name, and none is written through: a link still points where it did.
TEST_F(NewProjectFolderTest, SquattedNamesArePassedOver) {
    fs::create_directory(parent / "Line1_QX_1");
    std::ofstream(parent / "Line1_QX_2") << "a file";
    fs::create_symlink(temp.Path() / "decoy", parent / "Line1_QX_3"); // dangling
    fs::create_symlink(temp.Path(), parent / "Line1_QX_4");           // to a folder
    CNewProjectFolder folder = Create();
    EXPECT_EQ(folder.FirstFreeName(), parent / "Line1_QX_5");
    const fs::path work = folder.WorkDir();
    EXPECT_EQ(work.parent_path(), parent);
    EXPECT_EQ(work.filename().string().rfind(".Line1_QX_converting-", 0), 0U) << work;

    std::vector<fs::path> named;
    fs::path finalDir;
    ASSERT_FALSE(folder.Finish(
        [&](const fs::path& dir) {
            named.push_back(dir);
            std::ofstream(work / "HMIProject.qx") << "<project/>";
            return std::error_code();
        },
        finalDir));
    EXPECT_EQ(finalDir, parent / "Line1_QX_5");
    EXPECT_EQ(named, std::vector<fs::path>{parent / "Line1_QX_5"});
    EXPECT_EQ(convtest::ReadText(finalDir / "HMIProject.qx"), "<project/>");
    EXPECT_EQ(Names(parent), (std::vector<std::string>{"Line1_QX_1", "Line1_QX_2", "Line1_QX_3", "Line1_QX_4",
                                                       "Line1_QX_5"}));
    EXPECT_FALSE(fs::exists(temp.Path() / "decoy"));
    EXPECT_TRUE(fs::is_symlink(parent / "Line1_QX_3"));
    EXPECT_EQ(convtest::ReadText(parent / "Line1_QX_2"), "a file");
    EXPECT_TRUE(fs::is_empty(parent / "Line1_QX_1"));
}

// Another conversion that finishes first takes the name: the project and the files that name it move on to
// the next name.
TEST_F(NewProjectFolderTest, NameTakenWhileFinishingMovesOn) {
    CNewProjectFolder folder = Create();
    std::vector<fs::path> named;
    fs::path finalDir;
    ASSERT_FALSE(folder.Finish(
        [&](const fs::path& dir) {
            named.push_back(dir);
            if (named.size() == 1)
                fs::create_directory(dir); // the other conversion
            std::ofstream(folder.WorkDir() / "name.txt") << dir.string();
            return std::error_code();
        },
        finalDir));
    EXPECT_EQ(named, (std::vector<fs::path>{parent / "Line1_QX_1", parent / "Line1_QX_2"}));
    EXPECT_EQ(finalDir, parent / "Line1_QX_2");
    EXPECT_EQ(convtest::ReadText(finalDir / "name.txt"), finalDir.string());
    EXPECT_TRUE(fs::is_empty(parent / "Line1_QX_1"));
}

// A folder that is not finished, for whatever reason, leaves nothing behind.
TEST_F(NewProjectFolderTest, UnfinishedFolderIsRemoved) {
    {
        CNewProjectFolder folder = Create();
        fs::create_directories(folder.WorkDir() / "screens");
        std::ofstream(folder.WorkDir() / "screens" / "1.hsc") << "<ScrInfo/>";
    }
    EXPECT_TRUE(fs::is_empty(parent));
    {
        CNewProjectFolder folder = Create();
        fs::path finalDir;
        const std::error_code ec = folder.Finish(
            [](const fs::path&) { return std::make_error_code(std::errc::no_space_on_device); }, finalDir);
        EXPECT_EQ(ec, std::errc::no_space_on_device);
        EXPECT_TRUE(finalDir.empty());
    }
    EXPECT_TRUE(fs::is_empty(parent));
}

// What a killed conversion left is removed by the next one of the same project, once nobody holds it and it
// has not changed for a while; a folder of a running conversion, or of another project, is left alone.
TEST_F(NewProjectFolderTest, LeftoversOfKilledConversionsAreRemoved) {
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    const fs::path killed = parent / ".Line1_QX_converting-abc123";
    const fs::path running = parent / ".Line1_QX_converting-def456";
    const fs::path fresh = parent / ".Line1_QX_converting-ghi789";
    const fs::path other = parent / ".Line2_QX_converting-abc123";
    const fs::path link = parent / ".Line1_QX_converting-jkl012";
    for (const fs::path& dir : {killed, running, fresh, other}) {
        fs::create_directories(dir / "screens");
        std::ofstream(dir / "screens" / "1.hsc") << "x";
    }
    fs::create_directory(temp.Path() / "target");
    std::ofstream(temp.Path() / "target" / "keep") << "kept";
    fs::create_directory_symlink(temp.Path() / "target", link);
    for (const fs::path& dir : {killed, running, other})
        fs::last_write_time(dir, old);
    std::error_code ec;
    const std::optional<CFileLock> held = CFileLock::TryLockFolder(running, ec);
    ASSERT_TRUE(held) << ec.message();

    CNewProjectFolder folder = Create();
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_TRUE(fs::exists(running / "screens" / "1.hsc"));
    EXPECT_TRUE(fs::exists(fresh / "screens" / "1.hsc"));
    EXPECT_TRUE(fs::exists(other / "screens" / "1.hsc"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(convtest::ReadText(temp.Path() / "target" / "keep"), "kept");
}

// A name of 84 Chinese characters (252 bytes) leaves no room for "_QX_1" within 255 bytes: the project
// name is cut at a whole character so that the hidden name, 18 bytes longer than "<project>_QX_", fits too:
// 255 - 18 - 4 = 233 bytes, 77 characters.
TEST(NewProjectBaseNameTest, LongNamesAreCutAtWholeCharacters) {
    convtest::TempFolder temp;
    std::string chinese;
    for (int i = 0; i < 84; ++i)
        chinese += "工";
    std::string cut;
    for (int i = 0; i < 77; ++i)
        cut += "工";
    std::string ascii(250, 'a');
    struct Case {
        std::string project;
        int edition;
        std::string base;
    } const cases[] = {
        {"Line1", 0, "Line1_QX_"},
        {chinese, 0, cut + "_QX_"},
        {chinese, 1, cut + "_TU40_"}, // 255 - 18 - 6 = 231 bytes: 77 characters again
        {ascii, 0, std::string(233, 'a') + "_QX_"},
        // A folder named in CP936 bytes (灌装, written by hand) gives a name in UTF-8.
        {"\xB9\xE0\xD7\xB0", 0, "灌装_QX_"},
    };
    for (const Case& c : cases) {
        const fs::path source = temp.Path() / c.project / "p.hmp";
        EXPECT_EQ(NewProjectBaseName(source, temp.Path(), c.edition), c.base) << c.project.size();
    }
}

} // namespace
