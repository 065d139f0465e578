#include "foundation/deferredsync.h"
#include "foundation/fileio.h"
#include "foundation/tempdir.h"
#include "test_folder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

class FileIoTest : public TestFolder {
protected:
    // The entries of a folder, but for the mark of the run that made the test's folder.
    std::size_t EntryCount(const fs::path& dir) {
        return static_cast<std::size_t>(std::count_if(
            fs::directory_iterator(dir), fs::directory_iterator(),
            [](const fs::directory_entry& entry) { return entry.path().filename() != kRunMarkName; }));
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

TEST_F(FileIoTest, NewFileGetsTheModeLessTheUmask) {
    const mode_t previous = ::umask(027);
    const std::error_code ec = WriteFileAtomic(Root() / "new.xml", "x");
    ::umask(previous);
    ASSERT_FALSE(ec);
    EXPECT_EQ(fs::status(Root() / "new.xml").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(FileIoTest, FileWrittenInPiecesAppearsOnlyWhenCommitted) {
    const fs::path file = Put("Report.xml", "old");
    {
        CAtomicFileWriter writer(file);
        ASSERT_FALSE(writer.Write("new "));
        ASSERT_FALSE(writer.Write("content"));
        EXPECT_EQ(Read(file), "old");
        ASSERT_FALSE(writer.Commit());
        EXPECT_EQ(writer.Commit(), std::errc::bad_file_descriptor); // once only
    }
    EXPECT_EQ(Read(file), "new content");
    {
        CAtomicFileWriter abandoned(file);
        ASSERT_FALSE(abandoned.Write("half"));
    }
    EXPECT_EQ(Read(file), "new content");
    EXPECT_EQ(EntryCount(Root()), 1u);

    // A writer that cannot open its temporary file fails every call, and creates nothing.
    CAtomicFileWriter nowhere(Root() / "none" / "file.txt");
    EXPECT_EQ(nowhere.Write("x"), std::errc::no_such_file_or_directory);
    EXPECT_EQ(nowhere.Commit(), std::errc::no_such_file_or_directory);
    EXPECT_FALSE(fs::exists(Root() / "none"));
}

TEST_F(FileIoTest, ReadFileBytesErrors) {
    std::string bytes = "stale";
    EXPECT_EQ(ReadFileBytes(Root() / "none", bytes), std::errc::no_such_file_or_directory);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(ReadFileBytes(Root(), bytes), std::errc::is_a_directory);
    EXPECT_EQ(Read(Put("bin", std::string("a\0b", 3))), std::string("a\0b", 3));
}

// Only regular files are read: a FIFO is not waited on and a device is not read without end; both give the
// error of a file that is not regular, and a link to one is the file it leads to.
TEST_F(FileIoTest, ReadFileBytesReadsOnlyRegularFiles) {
    const fs::path fifo = Root() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const fs::path link = Root() / "zero";
    fs::create_symlink("/dev/zero", link);
    for (const fs::path& file : {fifo, fs::path("/dev/zero"), link, fs::path("/dev/null")}) {
        std::string bytes = "stale";
        EXPECT_EQ(ReadFileBytes(file, bytes), NotRegularFileError()) << file;
        EXPECT_TRUE(bytes.empty()) << file;
    }
    EXPECT_EQ(NotRegularFileError().message(), "not a regular file");
    // A link to a regular file is read.
    fs::create_symlink(Put("real", "abc"), Root() / "link");
    EXPECT_EQ(Read(Root() / "link"), "abc");
}

TEST_F(FileIoTest, ReadFileBytesReplacesWhatTheStringHeld) {
    // One string read into again and again, as readers of many files do: longer, shorter, empty.
    const std::string big(100000, 'b');
    std::string bytes = "stale text longer than the next file";
    ASSERT_FALSE(ReadFileBytes(Put("short", "abc"), bytes));
    EXPECT_EQ(bytes, "abc");
    ASSERT_FALSE(ReadFileBytes(Put("big", big), bytes));
    EXPECT_EQ(bytes, big);
    ASSERT_FALSE(ReadFileBytes(Put("short", "xy"), bytes));
    EXPECT_EQ(bytes, "xy");
    ASSERT_FALSE(ReadFileBytes(Put("empty", ""), bytes));
    EXPECT_EQ(bytes, "");
    // A file whose size the system does not know beforehand is read to its end all the same.
    ASSERT_FALSE(ReadFileBytes("/proc/self/status", bytes));
    EXPECT_NE(bytes.find("Name:"), std::string::npos);
}

TEST_F(FileIoTest, ReadFileBytesStopsAtItsLimit) {
    std::string bytes = "stale";
    const fs::path file = Put("ten", "0123456789");
    EXPECT_EQ(ReadFileBytes(file, bytes, 9), std::errc::file_too_large);
    EXPECT_TRUE(bytes.empty());
    ASSERT_FALSE(ReadFileBytes(file, bytes, 10));
    EXPECT_EQ(bytes, "0123456789");
    // A file whose size the system does not know beforehand: refused once it has given more.
    EXPECT_EQ(ReadFileBytes("/proc/self/status", bytes, 16), std::errc::file_too_large);
    EXPECT_TRUE(bytes.empty());
}

TEST_F(FileIoTest, DeferredSyncCoversItsFolderOnItsThreadWhileItLives) {
    const fs::path project = Root() / "Line_QX_1";
    fs::create_directories(project / "screens");
    EXPECT_FALSE(IsSyncDeferred(project));
    {
        const CDeferredSync sync(project / ""); // a trailing separator names the same folder
        struct Case {
            fs::path folder;
            bool deferred;
        };
        const Case cases[] = {
            {project, true},
            {project / "screens", true},
            {project / "screens" / ".." / "ReportFile", true},
            {Root() / "Line_QX_10", false}, // a name that merely starts the same
            {Root(), false},
            {project / ".." / "Other", false},
        };
        for (const Case& c : cases)
            EXPECT_EQ(IsSyncDeferred(c.folder), c.deferred) << c.folder;
        {
            const CDeferredSync inner(project / "screens");
            EXPECT_FALSE(IsSyncDeferred(project / "ReportFile"));
        }
        EXPECT_TRUE(IsSyncDeferred(project / "ReportFile")); // the outer scope again
        bool otherThread = true;
        std::thread([&] { otherThread = IsSyncDeferred(project); }).join();
        EXPECT_FALSE(otherThread);

        // The files are whole all the same, and Commit syncs them.
        ASSERT_FALSE(WriteFileAtomic(project / "screens" / "1.hsc", "<ScrInfo />"));
        EXPECT_EQ(Read(project / "screens" / "1.hsc"), "<ScrInfo />");
        EXPECT_EQ(EntryCount(project / "screens"), 1u);
        EXPECT_FALSE(sync.Commit());
    }
    EXPECT_FALSE(IsSyncDeferred(project));
    const CDeferredSync gone(Root() / "missing");
    EXPECT_EQ(gone.Commit(), std::errc::no_such_file_or_directory);
}

// The temporary name adds to the file's name: for a name near the limit it is cut (at a whole character),
// so that every name the file system takes can be written.
TEST_F(FileIoTest, NamesNearTheLimitAreWritten) {
    std::string chinese;
    for (int i = 0; i < 85; ++i)
        chinese += "工"; // 255 bytes
    for (const std::string& name :
         {std::string(244, 'a'), std::string(250, 'b') + ".hsc", std::string(255, 'c'), chinese}) {
        SCOPED_TRACE(name.size());
        const fs::path folder = Root() / std::to_string(name.size()) / name.substr(0, 1);
        fs::create_directories(folder);
        ASSERT_FALSE(WriteFileAtomic(folder / name, "whole"));
        EXPECT_EQ(Read(folder / name), "whole");
        EXPECT_EQ(EntryCount(folder), 1u);
    }
}

// A write through a symbolic link keeps the link and writes the file it leads to; anything else is replaced.
TEST_F(FileIoTest, LinkedFileIsTheFileALinkLeadsTo) {
    const fs::path target = Put("synced/history.xml", "old");
    fs::create_symlink(target, Root() / "link");
    fs::create_symlink("link", Root() / "chain");
    fs::create_symlink("synced/new.xml", Root() / "pending");
    fs::create_symlink(Root() / "missing" / "x.xml", Root() / "nowhere");
    fs::create_symlink("/dev/null", Root() / "device");
    fs::create_directory_symlink(Root() / "synced", Root() / "folder");
    struct Case {
        const char* name;
        fs::path written;
    } const cases[] = {
        {"link", target},
        {"chain", target},
        {"pending", Root() / "synced" / "new.xml"},
        {"nowhere", Root() / "nowhere"},
        {"device", Root() / "device"},
        {"folder", Root() / "folder"},
        {"synced/history.xml", Root() / "synced" / "history.xml"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinkedFile(Root() / c.name), c.written) << c.name;
    ASSERT_FALSE(WriteFileAtomic(LinkedFile(Root() / "chain"), "new"));
    EXPECT_TRUE(fs::is_symlink(Root() / "chain"));
    EXPECT_EQ(Read(target), "new");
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
