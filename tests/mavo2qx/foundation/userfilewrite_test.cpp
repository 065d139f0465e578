// Rewriting a user's file where a new file in its place would not be the same file to its users: each case
// is written by a user whom the modes bind (nobody, when the tests run as root).
#include "foundation/userfilewrite.h"
#include "support/asuser.h"
#include "support/filesizelimit.h"
#include "test_folder.h"

#include <functional>
#include <optional>
#include <sys/stat.h>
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
        bool written;
        bool sameFile; // the file keeps its identity (written in place)
    } const cases[] = {
        {"a file of the user's own with one name is replaced", false, false, false, false, {}, true, false},
        {"a file with a second name", false, true, false, false, {}, true, true},
        {"a writable file in a folder that takes no new file", false, false, true, false, {}, true, true},
        {"root's file that the user may write by its group", true, false, false, true, {}, true, true},
        {"a second name, the new content past the size limit", false, true, false, false, old.size() + 4,
         false, true},
        {"a locked folder, the new content past the size limit", false, false, true, false, old.size() + 4,
         false, true},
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
        ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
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
            return WriteUserFile(file, updated).message();
        });
        ::chmod(folder.c_str(), 0755);
        ASSERT_TRUE(said.has_value());
        if (c.written) {
            EXPECT_EQ(*said, std::error_code().message());
        } else {
            EXPECT_EQ(*said, std::make_error_code(std::errc::file_too_large).message());
        }
        const std::string expected = c.written ? updated : old;
        EXPECT_EQ(Read(file), expected);
        if (c.secondName) {
            EXPECT_EQ(Read(folder / "second.hsc"), expected);
        }
        const struct stat after = Lstat(file);
        EXPECT_EQ(after.st_ino == before.st_ino, c.sameFile);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_nlink, before.st_nlink);
        // Nothing is left beside the file.
        EXPECT_EQ(EntryCount(folder), entries);
    }
}

} // namespace
