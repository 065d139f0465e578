// The new project folder: built under a hidden name, put in place under the first free <project>_QX_<n>
// in one rename, removed when it is not finished; names that are too long are cut.
#include "app/core/conversionstart.h"
#include "app/core/newprojectdir.h"
#include "support/convtest.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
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
    // The project is built in a folder inside the hidden one.
    const fs::path work = folder.WorkDir();
    EXPECT_EQ(work.parent_path().parent_path(), parent);
    EXPECT_EQ(work.parent_path().filename().string().rfind(".Line1_QX_converting.mavo2qx-", 0), 0U) << work;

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
    // The run's mark stayed behind in the hidden folder, which is gone.
    EXPECT_EQ(Names(finalDir), std::vector<std::string>{"HMIProject.qx"});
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

// Conversions into the parent of projects of the given bases, in one child process that ends without
// cleaning up as a killed one does; the hidden folders they left.
std::vector<fs::path> KilledConversions(const fs::path& parent, const std::vector<std::string>& bases) {
    const fs::path note = parent.parent_path() / "killed.txt";
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::ofstream out(note);
        std::vector<CNewProjectFolder> folders;
        for (const std::string& base : bases) {
            std::error_code ec;
            std::optional<CNewProjectFolder> folder = CNewProjectFolder::Create(parent, base, ec);
            out << (folder ? folder->WorkDir().string() : std::string()) << '\n';
            if (folder)
                folders.push_back(std::move(*folder));
        }
        out.close();
        ::_exit(0);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    std::vector<fs::path> left;
    std::istringstream lines(convtest::ReadText(note));
    for (std::string line; std::getline(lines, line);)
        left.emplace_back(line);
    return left;
}

// What killed conversions left is removed by the next conversion into the folder, whatever project they
// were of; a folder of a running conversion, and the user's folders named like leftovers (without the mark
// a conversion puts into its folder), are left alone however old they are.
TEST_F(NewProjectFolderTest, OnlyLeftoversOfKilledConversionsAreRemoved) {
    CNewProjectFolder running = Create();
    const std::vector<fs::path> left = KilledConversions(parent, {"Line1_QX_", "Line2_QX_"});
    ASSERT_EQ(left.size(), 2U);
    // The hidden folders, each with a project folder in it.
    const fs::path killed = left[0].parent_path();
    const fs::path otherProject = left[1].parent_path();
    ASSERT_TRUE(fs::is_directory(killed)) << killed;
    ASSERT_TRUE(fs::is_directory(otherProject)) << otherProject;
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);
    std::vector<fs::path> users;
    for (const char* name : {".Line1_QX_converting-backup", ".Line1_QX_converting-a1b2c3",
                             ".Line1_QX_converting.mavo2qx-a1b2c3"}) {
        users.push_back(parent / name);
        fs::create_directories(users.back() / "screens");
        std::ofstream(users.back() / "screens" / "1.hsc") << "the user's";
        fs::last_write_time(users.back(), old);
    }
    // A copy of a leftover is the user's too.
    const fs::path copy = parent / ".Line1_QX_converting.mavo2qx-c0py01";
    fs::copy(otherProject, copy, fs::copy_options::recursive);
    fs::last_write_time(copy, old);
    const fs::path link = parent / ".Line1_QX_converting.mavo2qx-jkl012";
    fs::create_directory(temp.Path() / "target");
    std::ofstream(temp.Path() / "target" / "keep") << "kept";
    fs::create_directory_symlink(temp.Path() / "target", link);

    CNewProjectFolder next = Create();
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_FALSE(fs::exists(otherProject));
    EXPECT_TRUE(fs::is_directory(running.WorkDir()));
    for (const fs::path& user : users)
        EXPECT_EQ(convtest::ReadText(user / "screens" / "1.hsc"), "the user's") << user;
    EXPECT_TRUE(fs::is_directory(copy));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(convtest::ReadText(temp.Path() / "target" / "keep"), "kept");
}

// A conversion killed after it completed its folder and before the folder took its name leaves a folder that
// the next conversion removes, also when a name taken meanwhile made it complete the folder a second time.
TEST_F(NewProjectFolderTest, KilledBetweenCompletingAndNamingIsALeftover) {
    const fs::path note = temp.Path() / "work.txt";
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::error_code ec;
        std::optional<CNewProjectFolder> folder = CNewProjectFolder::Create(parent, "Line1_QX_", ec);
        if (!folder)
            ::_exit(1);
        std::ofstream(note) << folder->WorkDir().string();
        int completions = 0;
        fs::path finalDir;
        (void)folder->Finish(
            [&](const fs::path& dir) {
                std::ofstream(folder->WorkDir() / "name.txt") << dir.string();
                if (++completions == 1)
                    fs::create_directory(dir); // another conversion takes the name
                else
                    ::_exit(0); // killed before the rename
                return std::error_code();
            },
            finalDir);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const fs::path killed = convtest::ReadText(note);
    ASSERT_EQ(convtest::ReadText(killed / "name.txt"), (parent / "Line1_QX_2").string());

    CNewProjectFolder next = Create();
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_EQ(Names(parent),
              (std::vector<std::string>{next.WorkDir().parent_path().filename().string(), "Line1_QX_1"}));
}

// A hidden folder that was removed while its conversion ran, and made again by a write into it, is not the
// folder the conversion made: it is never put in place as a project, nor removed as the conversion's.
TEST_F(NewProjectFolderTest, FolderMadeAgainIsNeverPutInPlace) {
    fs::path work;
    {
        CNewProjectFolder folder = Create();
        work = folder.WorkDir();
        fs::remove_all(work.parent_path());
        fs::create_directories(work / "ReportFile");
        std::ofstream(work / "ReportFile" / "Report.xml") << "<Report/>";
        fs::path finalDir;
        EXPECT_EQ(folder.Finish([](const fs::path&) { return std::error_code(); }, finalDir),
                  std::errc::no_such_file_or_directory);
        EXPECT_TRUE(finalDir.empty());
    }
    EXPECT_EQ(Names(parent), std::vector<std::string>{work.parent_path().filename().string()});
}

// A name of 84 Chinese characters (252 bytes) leaves no room for "_QX_1" within 255 bytes: the project
// name is cut at a whole character so that the hidden name, 26 bytes longer than "<project>_QX_" ("." before
// it, "converting.mavo2qx-" and 6 random characters after it), fits too: 255 - 26 - 4 = 225 bytes, 75
// characters.
TEST(NewProjectBaseNameTest, LongNamesAreCutAtWholeCharacters) {
    convtest::TempFolder temp;
    std::string chinese;
    for (int i = 0; i < 84; ++i)
        chinese += "工";
    std::string cut;
    for (int i = 0; i < 75; ++i)
        cut += "工";
    const std::string cutShorter = cut.substr(3);
    std::string ascii(250, 'a');
    struct Case {
        std::string project;
        int edition;
        std::string base;
    } const cases[] = {
        {"Line1", 0, "Line1_QX_"},
        {chinese, 0, cut + "_QX_"},
        {chinese, 1, cutShorter + "_TU40_"}, // 255 - 26 - 6 = 223 bytes: 74 characters
        {ascii, 0, std::string(225, 'a') + "_QX_"},
        // A folder named in CP936 bytes (灌装, written by hand) gives a name in UTF-8.
        {"\xB9\xE0\xD7\xB0", 0, "灌装_QX_"},
    };
    for (const Case& c : cases) {
        const fs::path source = temp.Path() / c.project / "p.hmp";
        EXPECT_EQ(NewProjectBaseName(source, temp.Path(), c.edition), c.base) << c.project.size();
    }
}

} // namespace
