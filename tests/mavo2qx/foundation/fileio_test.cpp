#include "foundation/fileio.h"
#include "foundation/tempdir.h"
#include "test_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

class FileIoTest : public TestFolder {
protected:
    std::size_t EntryCount(const fs::path& dir) {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    }
};

TEST_F(FileIoTest, WriteFileAtomicCreatesAndReplaces) {
    const fs::path file = Root() / "Report.xml";
    ASSERT_FALSE(WriteFileAtomic(file, "first"));
    EXPECT_EQ(Read(file), "first");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_FALSE(WriteFileAtomic(file, std::string(200000, 'x')));
    EXPECT_EQ(Read(file), std::string(200000, 'x'));
    EXPECT_EQ(fs::status(file).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(EntryCount(Root()), 1u); // no temporary left behind
}

TEST_F(FileIoTest, FailedWriteLeavesTheOldFileAndNoTemporary) {
    // A folder in the way of the rename: the write fails after the temporary was written.
    fs::create_directories(Root() / "busy/inner");
    EXPECT_TRUE(WriteFileAtomic(Root() / "busy", "new"));
    EXPECT_TRUE(fs::is_directory(Root() / "busy/inner"));
    EXPECT_EQ(EntryCount(Root()), 1u);
    // A folder that does not exist: nothing is created.
    EXPECT_TRUE(WriteFileAtomic(Root() / "none/file.txt", "new"));
    EXPECT_FALSE(fs::exists(Root() / "none"));
    EXPECT_TRUE(WriteFileAtomic(Root() / "", "new"));
}

TEST_F(FileIoTest, ReadFileBytesErrors) {
    std::string bytes = "stale";
    EXPECT_EQ(ReadFileBytes(Root() / "none", bytes), std::errc::no_such_file_or_directory);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(ReadFileBytes(Root(), bytes), std::errc::is_a_directory);
    EXPECT_EQ(Read(Put("bin", std::string("a\0b", 3))), std::string("a\0b", 3));
}

TEST(TempDirTest, PrivateFolderRemovedWithItsContent) {
    fs::path path;
    {
        std::error_code ec;
        std::optional<CTempDir> dir = CTempDir::Create("mavo-tempdir-test", ec);
        ASSERT_TRUE(dir) << ec.message();
        path = dir->Path();
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_all);
        fs::create_directories(path / "a/b");
        ASSERT_FALSE(WriteFileAtomic(path / "a/b/c.txt", "x"));
        CTempDir moved = std::move(*dir);
        dir.reset(); // the moved-from holder removes nothing
        EXPECT_TRUE(fs::exists(path / "a/b/c.txt"));
    }
    EXPECT_FALSE(fs::exists(path));
}

} // namespace
