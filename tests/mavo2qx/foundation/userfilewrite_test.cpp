// Rewriting a user's file where a new file in its place would not be the same file to its users: each case
// is written by a user whom the modes bind (nobody, when the tests run as root).
#include "foundation/userfilewrite.h"
#include "support/asuser.h"
#include "support/filesizelimit.h"
#include "support/syscallfault.h"
#include "test_folder.h"

#include <cerrno>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct stat Lstat(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

std::size_t EntryCount(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

class UserFileWriteTest : public TestFolder {};

TEST_F(UserFileWriteTest, AFileThatANewOneWouldNotBeTheSameAsIsWrittenInPlace) {
    const bool root = ::geteuid() == 0;
    const convtest::UserIds user = convtest::UnprivilegedUser();
    // The user must reach the folders below the test's own.
    ASSERT_EQ(::chmod(Root().c_str(), 0755), 0);
    const std::string old = "<ScrInfo><P A=\"HSW99\"/></ScrInfo>";
    const std::string updated = "<ScrInfo><P A=\"HSW10099\"/><P A=\"HSW10100\"/></ScrInfo>";
    struct Case {
        const char* what;
        bool needsRoot;    // another owner's file is part of the case
        bool secondName;   // the file has a second name, "second.hsc"
        bool lockedFolder; // the folder takes no new file from the user
        bool rootsFile;    // the file is root's, the user may write it by its group
        std::optional<rlim_t> sizeLimit;
        mode_t mode = 0664;
        bool failingTruncation = false;        // ftruncate fails with EIO, as a failing disk makes it
        std::optional<std::errc> refused = {}; // why nothing is written, when nothing is
        bool sameFile = true;                  // the file keeps its identity (written in place)
    } const cases[] = {
        {"a file of the user's own with one name is replaced",
         false,
         false,
         false,
         false,
         {},
         0664,
         false,
         {},
         false},
        {"a file with a second name", false, true, false, false, {}},
        {"a writable file in a folder that takes no new file", false, false, true, false, {}},
        {"root's file that the user may write by its group", true, false, false, true, {}},
        {"a second name, the new content past the size limit", false, true, false, false, old.size() + 4,
         0664, false, std::errc::file_too_large},
        {"a locked folder, the new content past the size limit", false, false, true, false, old.size() + 4,
         0664, false, std::errc::file_too_large},
        // Its old content cannot be read, so nothing could be put back: the file is not written, neither
        // where the write would fail after the new content went in, nor where it would not.
        {"a file that cannot be read, in a locked folder, the truncation failing",
         false,
         false,
         true,
         false,
         {},
         0222,
         true,
         std::errc::permission_denied},
        {"a file that cannot be read, in a locked folder",
         false,
         false,
         true,
         false,
         {},
         0222,
         false,
         std::errc::permission_denied},
        {"a file that cannot be read, with a second name",
         false,
         true,
         false,
         false,
         {},
         0222,
         false,
         std::errc::permission_denied},
        // Replaced whole, it needs no old content.
        {"a file that cannot be read, of the user's own with one name",
         false,
         false,
         false,
         false,
         {},
         0222,
         false,
         {},
         false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && !root)
            continue;
        const fs::path folder = Root() / ("case" + std::to_string(n++));
        const fs::path file = folder / "screen.hsc";
        fs::create_directory(folder);
        Put(file, old);
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        if (c.secondName)
            fs::create_hard_link(file, folder / "second.hsc");
        convtest::GiveToUser(folder);
        if (c.rootsFile) {
            ASSERT_EQ(::chown(file.c_str(), 0, user.gid), 0);
        }
        if (c.lockedFolder) {
            ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
        }
        const struct stat before = Lstat(file);
        const std::size_t entries = EntryCount(folder);

        const std::optional<std::string> said = convtest::RunAsUser([&] {
            std::optional<convtest::FileSizeLimit> limit;
            if (c.sizeLimit)
                limit.emplace(*c.sizeLimit);
            if (c.failingTruncation && !convtest::FailSystemCall(SYS_ftruncate, EIO))
                std::_Exit(97);
            return WriteUserFile(file, updated).message();
        });
        const struct stat after = Lstat(file);
        // Opened up again for the checks.
        ::chmod(folder.c_str(), 0755);
        ::chmod(file.c_str(), 0644);
        ASSERT_TRUE(said.has_value());
        EXPECT_EQ(*said,
                  c.refused ? std::make_error_code(*c.refused).message() : std::error_code().message());
        const std::string expected = c.refused ? old : updated;
        EXPECT_EQ(Read(file), expected);
        if (c.secondName) {
            EXPECT_EQ(Read(folder / "second.hsc"), expected);
        }
        EXPECT_EQ(after.st_ino == before.st_ino, c.sameFile);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode & 07777, c.mode);
        EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
        EXPECT_EQ(after.st_nlink, before.st_nlink);
        // Nothing is left beside the file.
        EXPECT_EQ(EntryCount(folder), entries);
    }
}

} // namespace
