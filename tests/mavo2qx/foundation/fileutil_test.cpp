#include "foundation/fileutil.h"
#include "support/filesizelimit.h"
#include "test_folder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The paths these helpers take are the system's own: "\\" is an ordinary character of a name there.
TEST(FileUtilTest, TrimPathSeparator) {
    EXPECT_EQ(TrimPathSeparator("/a/b//"), "/a/b");
    EXPECT_EQ(TrimPathSeparator("plant\\line\\/"), "plant\\line\\");
    EXPECT_EQ(TrimPathSeparator("///"), "");
    EXPECT_EQ(TrimPathSeparator("a/b"), "a/b");
}

class FileHelpersTest : public TestFolder {};

TEST_F(FileHelpersTest, GetFullPath) {
    const fs::path saved = fs::current_path();
    fs::current_path(Root());
    EXPECT_EQ(GetFullPath("./Language/../SoftLang.INI"), Root() / "SoftLang.INI");
    EXPECT_EQ(GetFullPath("plant\\line"), Root() / "plant\\line");
    EXPECT_EQ(GetFullPath("sr\\c/A.hmp").parent_path().filename(), "sr\\c");
    EXPECT_EQ(GetFullPath("/x/./y"), "/x/y");
    fs::current_path(saved);
}

// Folders for the work's files are made level by level below what is there; a folder of a run's own that is
// gone (a sweep of another run took it) is never made again, nor anything below it: what was to go there
// fails, and no unmarked folder of the program's form is left behind.
TEST_F(FileHelpersTest, MakeFoldersNeverMakesARunsOwnFolderAgain) {
    fs::create_directories(Root() / ".Line1_QX_converting.mavo2qx-h1dd3n/project");
    Put("file", "a file where a folder should be");
    struct Case {
        const char* folder; // below the test folder
        std::errc error;    // std::errc() for a folder that is there afterwards
        const char* absent; // what is not there afterwards (nothing: "")
    } const cases[] = {
        {"a/b/c", std::errc(), ""},
        {"a/b/c/", std::errc(), ""},
        {".Line1_QX_converting.mavo2qx-h1dd3n/project/G_Picture/G_bmplib", std::errc(), ""},
        {".Line1_QX_converting.mavo2qx-g0n3ab/project/Recipe", std::errc::no_such_file_or_directory,
         ".Line1_QX_converting.mavo2qx-g0n3ab"},
        {"mavo2qx-font.mavo2qx-g0n3ab", std::errc::no_such_file_or_directory, "mavo2qx-font.mavo2qx-g0n3ab"},
        {"out/.Line1_QX_converting.mavo2qx-g0n3ab/project", std::errc::no_such_file_or_directory,
         "out/.Line1_QX_converting.mavo2qx-g0n3ab"},
        {"file/x", std::errc::not_a_directory, "file/x"},
        {"file", std::errc::not_a_directory, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const fs::path folder = Root() / c.folder;
        const std::error_code ec = MakeFolders(folder);
        EXPECT_EQ(ec.value(), static_cast<int>(c.error)) << ec.message();
        if (c.error == std::errc()) {
            EXPECT_TRUE(fs::is_directory(folder));
        }
        if (*c.absent != '\0') {
            EXPECT_FALSE(fs::exists(Root() / c.absent));
        }
    }
    // So for a copy into a folder of a run's own that is gone.
    Put("tpl/HMIProject.qx", "project");
    std::error_code ec;
    EXPECT_FALSE(
        CopyFolder(Root() / "tpl", Root() / ".Line1_QX_converting.mavo2qx-g0n3ab/project", true, ec));
    EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
    EXPECT_FALSE(fs::exists(Root() / ".Line1_QX_converting.mavo2qx-g0n3ab"));
}

TEST_F(FileHelpersTest, CopyFolderCopiesTheContent) {
    Put("tpl/HMIProject.qx", "project");
    Put("tpl/screens/1.hsc", "screen");
    ASSERT_EQ(::chmod((Root() / "tpl/screens/1.hsc").c_str(), 0750), 0);
    const fs::path target = Root() / "new/prj";
    ASSERT_TRUE(CopyFolder(Root() / "tpl/", target, false));
    EXPECT_EQ(Read(target / "HMIProject.qx"), "project");
    EXPECT_EQ(Read(target / "screens/1.hsc"), "screen");
    // With its permission bits.
    EXPECT_EQ(fs::status(target / "screens/1.hsc").permissions(),
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);

    // Onto an existing target: refused without the flag (nothing copied), replacing with it.
    Put("tpl/HMIProject.qx", "changed");
    Put("tpl/extra.txt", "extra");
    EXPECT_FALSE(CopyFolder(Root() / "tpl", target, false));
    EXPECT_FALSE(fs::exists(target / "extra.txt"));
    EXPECT_TRUE(CopyFolder(Root() / "tpl", target, true));
    EXPECT_EQ(Read(target / "HMIProject.qx"), "changed");
}

TEST_F(FileHelpersTest, CopyFolderRefusesMissingSourcesAndItsOwnInside) {
    Put("tpl/a.txt", "a");
    EXPECT_FALSE(CopyFolder(Root() / "none", Root() / "t", true));
    EXPECT_FALSE(CopyFolder("", Root() / "t", true));
    EXPECT_FALSE(CopyFolder(Root() / "tpl", Root() / "tpl/sub", true));
    EXPECT_FALSE(CopyFolder(Root() / "tpl", Root() / "tpl", true));
    EXPECT_FALSE(fs::exists(Root() / "tpl/sub"));
}

TEST_F(FileHelpersTest, CopyFolderCopiesLinksAsLinks) {
    Put("outside/secret.txt", "secret");
    Put("tpl/a.txt", "a");
    fs::create_symlink(Root() / "outside/secret.txt", Root() / "tpl/link");
    ASSERT_TRUE(CopyFolder(Root() / "tpl", Root() / "t", false));
    EXPECT_TRUE(fs::is_symlink(Root() / "t/link"));
}

// A FIFO is never opened (the copy would wait for a writer): the copy stops there and names it.
TEST_F(FileHelpersTest, CopyFolderNamesTheSpecialFileItRefuses) {
    Put("tpl/a.txt", "a");
    fs::create_directory(Root() / "tpl/screens");
    ASSERT_EQ(::mkfifo((Root() / "tpl/screens/1.hsc").c_str(), 0600), 0);
    std::error_code ec;
    fs::path failed;
    EXPECT_FALSE(CopyFolder(Root() / "tpl", Root() / "t", false, ec, &failed));
    EXPECT_EQ(ec.message(), "not a regular file");
    EXPECT_EQ(failed, Root() / "tpl/screens/1.hsc");
}

// A copy that stops short names the file of the target it could not write and the system's reason: a file
// size limit gives "File too large", a full disk "No space left on device", never "Input/output error".
TEST_F(FileHelpersTest, CopyFolderNamesTheTargetFileItCouldNotWriteAndWhy) {
    Put("tpl/screens/1005.hsc", std::string(64 * 1024, 's'));
    std::error_code ec;
    fs::path failed;
    bool copied = true;
    {
        const convtest::FileSizeLimit limit(16 * 1024);
        copied = CopyFolder(Root() / "tpl", Root() / "t", false, ec, &failed);
    }
    EXPECT_FALSE(copied);
    EXPECT_EQ(ec.message(), "File too large");
    EXPECT_EQ(failed, Root() / "t/screens/1005.hsc");
}

TEST_F(FileHelpersTest, GetFileTimes) {
    const fs::path file = Put("f.txt", "x");
    const fs::file_time_type when = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    fs::last_write_time(file, when);
    std::tm created{}, accessed{}, written{};
    ASSERT_EQ(GetFileTimes(file, &created, &accessed, &written), 0);
    const std::time_t expected = std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(when));
    std::tm local{};
    localtime_r(&expected, &local);
    EXPECT_EQ(written.tm_year, local.tm_year);
    EXPECT_EQ(written.tm_yday, local.tm_yday);
    EXPECT_EQ(written.tm_hour, local.tm_hour);
    EXPECT_EQ(GetFileTimes(Root(), &created, nullptr, nullptr), 0);
    EXPECT_EQ(GetFileTimes(Root() / "none", &created, &accessed, &written), -1);
}

} // namespace

// A folder's entries with their types as a link is not followed ("." and ".." left out), and the errors of a
// folder that cannot be listed as the system gives them.
TEST_F(FileHelpersTest, FolderEntriesListsNamesAndTypes) {
    const fs::path folder = Root() / "listed";
    fs::create_directories(folder / "sub");
    { std::ofstream(folder / "file.txt") << "x"; }
    fs::create_symlink("sub", folder / "link");
    fs::create_symlink("nowhere", folder / "dangling");
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    std::error_code ec;
    std::vector<FolderEntry> entries = FolderEntries(folder, ec);
    ASSERT_FALSE(ec) << ec.message();
    std::map<std::string, fs::file_type> types;
    for (const FolderEntry& entry : entries)
        types[entry.name] = entry.type;
    const std::map<std::string, fs::file_type> expected = {
        {"dangling", fs::file_type::symlink}, {"fifo", fs::file_type::fifo},
        {"file.txt", fs::file_type::regular}, {"link", fs::file_type::symlink},
        {"sub", fs::file_type::directory},
    };
    EXPECT_EQ(types, expected);
    EXPECT_EQ(entries.size(), expected.size());

    struct Case {
        fs::path folder;
        std::errc error;
    } const cases[] = {
        {Root() / "missing", std::errc::no_such_file_or_directory},
        {folder / "file.txt", std::errc::not_a_directory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.string());
        entries = FolderEntries(c.folder, ec);
        EXPECT_EQ(ec, c.error);
        EXPECT_TRUE(entries.empty());
    }
}
