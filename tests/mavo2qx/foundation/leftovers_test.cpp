// What a run that ended (here a child process that stops without cleaning up, as a killed run does) left
// behind, its marked folders and its temporary files, is told from what a running run uses and from the
// user's own files and folders that look alike.
#include "foundation/fileio.h"
#include "foundation/runmark.h"
#include "foundation/tempdir.h"
#include "test_folder.h"

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs `work` in a child process, which `work` ends with _exit (when it succeeds: 0), so that no destructor
// runs, as a killed run ends; its pid.
pid_t InVanishingRun(const std::function<void()>& work) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        work();
        ::_exit(2);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return pid;
}

// A folder marked by a run that ended.
void MarkInVanishingRun(const fs::path& folder) {
    fs::create_directory(folder);
    InVanishingRun([&folder] {
        std::error_code ec;
        const std::optional<CRunMark> mark = CRunMark::Place(folder, ec);
        ::_exit(mark ? 0 : 1);
    });
}

TEST(RunStateTest, RunsOfThisSystemAreToldApart) {
    const RunOwner self = ThisRun();
    EXPECT_EQ(self.Pid, static_cast<long>(::getpid()));
    EXPECT_EQ(ParseRunOwner(RunOwnerText(self)), self);
    EXPECT_EQ(StateOfRun(self), RunState::Alive);

    RunOwner ended = self;
    ended.Pid = InVanishingRun([] { ::_exit(0); });
    EXPECT_EQ(StateOfRun(ended), RunState::Ended);
    // The same process number, started at another time: another process, whose run has ended.
    RunOwner reused = self;
    reused.Start += 1;
    EXPECT_EQ(StateOfRun(reused), RunState::Ended);
    RunOwner beforeBoot = ended;
    beforeBoot.Boot = "00000000-0000-0000-0000-000000000000";
    EXPECT_EQ(StateOfRun(beforeBoot), RunState::Earlier);
    // Nothing here tells about a run of another system.
    RunOwner elsewhere = ended;
    elsewhere.Host += "-other";
    EXPECT_EQ(StateOfRun(elsewhere), RunState::Unknown);

    EXPECT_FALSE(ParseRunOwner("host=a\nboot=b\npid=x\nstart=1\n"));
    EXPECT_FALSE(ParseRunOwner(""));
}

class LeftoverTest : public TestFolder {
protected:
    // A folder with a mark written by hand, as the run `owner` would have written it.
    fs::path MarkedBy(const std::string& name, const RunOwner& owner) {
        const fs::path folder = Root() / name;
        fs::create_directory(folder);
        Put(name + "/" + std::string(kRunMarkName), "mavo2qx run mark\n" + RunOwnerText(owner) +
                                                        "folder=" + name +
                                                        "\ninode=" + std::to_string(Inode(folder)) + "\n");
        return folder;
    }
    static ino_t Inode(const fs::path& path) {
        struct stat st {};
        EXPECT_EQ(::lstat(path.c_str(), &st), 0);
        return st.st_ino;
    }
};

// Only the folder a run marked, under the name and inode it marked, of this user, whose run has ended, is
// removed; a folder that merely looks like one is kept with everything in it.
TEST_F(LeftoverTest, OnlyMarkedFoldersOfEndedRunsAreRemoved) {
    const fs::path killed = Root() / "killed";
    MarkInVanishingRun(killed);
    Put("killed/screens/1.hsc", "x");

    const fs::path running = Root() / "running";
    fs::create_directory(running);
    std::error_code ec;
    const std::optional<CRunMark> live = CRunMark::Place(running, ec);
    ASSERT_TRUE(live) << ec.message();

    const fs::path unmarked = Root() / "unmarked";
    Put("unmarked/keep", "the user's");

    // A copy of a leftover: the mark names another folder.
    const fs::path copy = Root() / "copy";
    MarkInVanishingRun(Root() / "original");
    fs::copy(Root() / "original", copy, fs::copy_options::recursive);
    // A leftover renamed by the user.
    const fs::path renamed = Root() / "renamed";
    MarkInVanishingRun(Root() / "before");
    fs::rename(Root() / "before", renamed);
    // A mark that is a link to a real one.
    const fs::path linked = Root() / "linked";
    fs::create_directory(linked);
    fs::create_symlink(Root() / "original" / kRunMarkName, linked / kRunMarkName);
    // A link to a leftover: never followed.
    const fs::path link = Root() / "link";
    fs::create_directory_symlink(Root() / "original", link);
    // Another user's leftover (where the test may give it to another user).
    const fs::path foreign = Root() / "foreign";
    MarkInVanishingRun(foreign);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(foreign.c_str(), 12345, 12345), 0);
    }

    // A run of this host before its last boot has ended; what a run of another system left is that
    // system's to remove (its lock may not reach this one).
    RunOwner owner = ThisRun();
    owner.Boot = "00000000-0000-0000-0000-000000000000";
    const fs::path beforeBoot = MarkedBy("before-boot", owner);
    owner.Host += "-other";
    const fs::path elsewhere = MarkedBy("elsewhere", owner);

    for (const fs::path& removed : {killed, beforeBoot}) {
        EXPECT_TRUE(RemoveLeftoverFolder(removed)) << removed;
        EXPECT_FALSE(fs::exists(removed)) << removed;
    }
    std::vector<fs::path> keptFolders{running, unmarked, copy, renamed, linked, link, elsewhere};
    if (::geteuid() == 0)
        keptFolders.push_back(foreign);
    for (const fs::path& kept : keptFolders) {
        EXPECT_FALSE(RemoveLeftoverFolder(kept)) << kept;
        EXPECT_TRUE(fs::exists(kept)) << kept;
    }
    EXPECT_EQ(Read(unmarked / "keep"), "the user's");
    EXPECT_TRUE(fs::exists(Root() / "original" / kRunMarkName));
}

// A killed run's private temporary folders are removed by a later run; a running run's and a stranger's
// folders of the same kind of name stay.
TEST_F(LeftoverTest, TemporaryFoldersOfEndedRunsAreRemoved) {
    const char* const previous = std::getenv("TMPDIR");
    const std::string saved = previous != nullptr ? previous : "";
    setenv("TMPDIR", Root().c_str(), 1);
    const fs::path holder = Root() / "killed-path";
    InVanishingRun([&holder] {
        std::error_code ec;
        const std::optional<CTempDir> dir = CTempDir::Create("mavo2qx-font", ec);
        ::_exit(dir && !WriteFileAtomic(holder, dir->Path().string()) ? 0 : 1);
    });
    const fs::path killed = Read(holder);
    std::error_code ec;
    const std::optional<CTempDir> running = CTempDir::Create("mavo2qx-font", ec);
    ASSERT_TRUE(running) << ec.message();
    const fs::path stranger = Root() / "mavo2qx-font.AbC123";
    Put("mavo2qx-font.AbC123/FontTemp.hft", "someone's");

    ASSERT_TRUE(fs::is_directory(killed)) << killed;
    RemoveStaleTempDirs();
    if (previous != nullptr)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_TRUE(fs::is_directory(running->Path()));
    EXPECT_EQ(Read(stranger / "FontTemp.hft"), "someone's");
}

// The temporary file of a write that a killed run left is removed; that of a write going on, and the user's
// files beside them, stay, and the write going on still completes.
TEST_F(LeftoverTest, TemporaryFilesOfEndedWritersAreRemoved) {
    const fs::path state = Root() / "state";
    fs::create_directory(state);
    InVanishingRun([&state] {
        CAtomicFileWriter history(state / "ConverHistory.xml");
        ::_exit(history.Write("<historyTable>") ? 1 : 0);
    });
    std::vector<fs::path> killed;
    for (const fs::directory_entry& entry : fs::directory_iterator(state))
        killed.push_back(entry.path());
    ASSERT_EQ(killed.size(), 1U);
    CAtomicFileWriter report(state / "Report.xml");
    ASSERT_FALSE(report.Write("<Report/>"));
    const fs::path backup = Put("state/.ConverHistory.xml.backup", "the user's");
    const fs::path alike = Root() / "elsewhere";
    Put("elsewhere", "linked");
    fs::create_symlink(alike, state / ".Report.xml.abcdefghij");

    RemoveStaleTempFiles(state);
    EXPECT_FALSE(fs::exists(killed[0]));
    EXPECT_EQ(Read(backup), "the user's");
    EXPECT_TRUE(fs::is_symlink(state / ".Report.xml.abcdefghij"));
    EXPECT_EQ(Read(alike), "linked");
    ASSERT_FALSE(report.Commit());
    EXPECT_EQ(Read(state / "Report.xml"), "<Report/>");
}

} // namespace
