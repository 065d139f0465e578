// What a run that ended (here a child process that stops without cleaning up, as a killed run does) left
// behind, its marked folders and its temporary files, is told from what a running run uses, from what a run
// of another machine or PID namespace left, and from the user's own files and folders that look alike; and
// what is removed is what was checked, even when another folder is renamed into its name meanwhile.
#include "foundation/filedescriptor.h"
#include "foundation/fileio.h"
#include "foundation/owntemp.h"
#include "foundation/runmark.h"
#include "foundation/tempdir.h"
#include "support/childrun.h"
#include "support/syscallfault.h"
#include "test_folder.h"

#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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
    ASSERT_TRUE(self.Start);
    reused.Start = *self.Start + 1;
    EXPECT_EQ(StateOfRun(reused), RunState::Ended);
    RunOwner beforeBoot = ended;
    beforeBoot.Boot = "00000000-0000-0000-0000-000000000000";
    EXPECT_EQ(StateOfRun(beforeBoot), RunState::Earlier);
    // Nothing here tells about a run of another machine, nor about a process number of another PID namespace
    // (a container, a sandbox), not even this very process's number; nor about a run that does not say where
    // it ran, as the program's runs did before they recorded it, or when.
    RunOwner elsewhere = ended;
    elsewhere.Machine = "id:0123456789abcdef0123456789abcdef";
    RunOwner sameHostName = ended;
    sameHostName.Machine = "host:" + self.Host;
    RunOwner otherNamespace = self;
    otherNamespace.PidNamespace += 1;
    const std::optional<RunOwner> unsaid =
        ParseRunOwner("host=" + self.Host + "\nboot=" + self.Boot + "\npid=" + std::to_string(ended.Pid) +
                      "\nstart=" + std::to_string(ended.Start.value_or(0)) + "\n");
    ASSERT_TRUE(unsaid);
    // A run of this machine that does not say which boot it ran in may be this very one.
    RunOwner noBoot = self;
    noBoot.Boot.clear();
    RunOwner noMachine = self;
    noMachine.Machine.clear();
    for (const RunOwner& unknown : {elsewhere, sameHostName, otherNamespace, *unsaid, noBoot, noMachine})
        EXPECT_EQ(StateOfRun(unknown), RunState::Unknown) << RunOwnerText(unknown);

    EXPECT_FALSE(ParseRunOwner("host=a\nboot=b\npid=x\nstart=1\n"));
    EXPECT_FALSE(ParseRunOwner(""));
}

// Only "no such process" is a run that has ended: a read of /proc that fails otherwise (out of descriptors,
// refused, a disk's EIO, out of memory) tells nothing, whether the run lives or not, and it is judged again
// at the next look. A run that could not read its own start is judged by whether a process of its number
// runs: ended when none does, and never ended while one does (it may be that one).
TEST(RunStateTest, OnlyNoSuchProcessIsAnEndedRun) {
    // The test process, alive, as a child sees it; and a run that has ended.
    const RunOwner alive = ThisRun();
    ASSERT_TRUE(alive.Start);
    RunOwner ended = alive;
    ended.Pid = InVanishingRun([] { ::_exit(0); });
    RunOwner aliveNoStart = alive;
    aliveNoStart.Start.reset();
    RunOwner endedNoStart = ended;
    endedNoStart.Start.reset();
    // Written and read back as it was.
    EXPECT_NE(RunOwnerText(aliveNoStart).find("\nstart=\n"), std::string::npos);
    EXPECT_EQ(ParseRunOwner(RunOwnerText(aliveNoStart)), aliveNoStart);

    using S = RunState;
    struct Case {
        int error; // of every open in the judging child (0: none)
        S alive, ended, aliveNoStart, endedNoStart;
    } const cases[] = {
        {0, S::Alive, S::Ended, S::Unknown, S::Ended},
        {ENOENT, S::Ended, S::Ended, S::Ended, S::Ended},
        {ESRCH, S::Ended, S::Ended, S::Ended, S::Ended},
        {EMFILE, S::Unread, S::Unread, S::Unread, S::Unread},
        {ENFILE, S::Unread, S::Unread, S::Unread, S::Unread},
        {EACCES, S::Unread, S::Unread, S::Unread, S::Unread},
        {EIO, S::Unread, S::Unread, S::Unread, S::Unread},
        {ENOMEM, S::Unread, S::Unread, S::Unread, S::Unread},
    };
    const auto text = [](std::initializer_list<S> states) {
        std::string said;
        for (const S state : states)
            said += std::to_string(static_cast<int>(state)) + " ";
        return said;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const std::optional<std::string> judged = convtest::RunInChild([&] {
            // The child's own identity is read before its opens fail.
            ThisRun();
            if (c.error != 0 && !convtest::FailSystemCall(SYS_openat, c.error))
                ::_exit(1);
            return text(
                {StateOfRun(alive), StateOfRun(ended), StateOfRun(aliveNoStart), StateOfRun(endedNoStart)});
        });
        ASSERT_TRUE(judged);
        EXPECT_EQ(*judged, text({c.alive, c.ended, c.aliveNoStart, c.endedNoStart}));
    }
}

class LeftoverTest : public TestFolder {
protected:
    void TearDown() override {
        SetLeftoverRemovalHook(nullptr);
        SetMarkingHook(nullptr);
    }

    // A folder with a mark written by hand, as the run `owner` would have written it for a folder on
    // device `device` (the folder's own by default) and of the folder's inode.
    fs::path MarkedBy(const std::string& name, const RunOwner& owner, std::optional<dev_t> device = {}) {
        const fs::path folder = Root() / name;
        fs::create_directory(folder);
        struct stat st {};
        EXPECT_EQ(::lstat(folder.c_str(), &st), 0);
        Put(name + "/" + std::string(kRunMarkName),
            "mavo2qx run mark\n" + RunOwnerText(owner) + "folder=" + name + "\ndevice=" +
                std::to_string(device.value_or(st.st_dev)) + "\ninode=" + std::to_string(st.st_ino) + "\n");
        return folder;
    }
    static ino_t Inode(const fs::path& path) {
        struct stat st {};
        EXPECT_EQ(::lstat(path.c_str(), &st), 0);
        return st.st_ino;
    }
};

// Only the folder a run marked, under the name, device and inode it marked, of this user, whose run has
// ended, is removed; a folder that merely looks like one is kept with everything in it.
TEST_F(LeftoverTest, OnlyMarkedFoldersOfEndedRunsAreRemoved) {
    const fs::path killed = Root() / "killed.mavo2qx-k1ll3d";
    MarkInVanishingRun(killed);
    Put("killed.mavo2qx-k1ll3d/screens/1.hsc", "x");

    const fs::path running = Root() / "running.mavo2qx-runn1n";
    fs::create_directory(running);
    std::error_code ec;
    const std::optional<CRunMark> live = CRunMark::Place(running, ec);
    ASSERT_TRUE(live) << ec.message();

    // Named like the program's folders, without a mark.
    const fs::path unmarked = Root() / "unmarked.mavo2qx-abc123";
    Put("unmarked.mavo2qx-abc123/keep", "the user's");
    // Named like them except for the tag.
    const fs::path untagged = Root() / "untagged.2024052301";
    MarkInVanishingRun(untagged);

    // A copy of a leftover (under a name the program does not use itself): the mark names another folder.
    const fs::path copy = Root() / "copy.mavo2qx-c0py01";
    MarkInVanishingRun(Root() / "original");
    fs::copy(Root() / "original", copy, fs::copy_options::recursive);
    // A leftover renamed by the user.
    const fs::path renamed = Root() / "renamed.mavo2qx-r3nam3";
    MarkInVanishingRun(Root() / "before.mavo2qx-b3f0r3");
    fs::rename(Root() / "before.mavo2qx-b3f0r3", renamed);
    // A mark that is a link to a real one.
    const fs::path linked = Root() / "linked.mavo2qx-l1nk3d";
    fs::create_directory(linked);
    fs::create_symlink(Root() / "original" / kRunMarkName, linked / kRunMarkName);
    // A link to a leftover: never followed.
    const fs::path link = Root() / "link.mavo2qx-l1nk00";
    fs::create_directory_symlink(Root() / "original", link);
    // Another user's leftover (where the test may give it to another user).
    const fs::path foreign = Root() / "foreign.mavo2qx-f0r31g";
    MarkInVanishingRun(foreign);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(foreign.c_str(), 12345, 12345), 0);
    }

    // A run of this machine before its last boot has ended; what a run of another machine, or of another PID
    // namespace left is that run's to remove (its lock may not reach this one). A mark that names this
    // folder's inode on another device was made for another folder, of which this is a copy (inodes repeat
    // across file systems); a mark without the device is an older program's, of which nothing tells that.
    RunOwner owner = ThisRun();
    owner.Pid = InVanishingRun([] { ::_exit(0); });
    const fs::path ended = MarkedBy("ended.mavo2qx-3nd3d0", owner);
    const fs::path otherDevice = MarkedBy("other-device.mavo2qx-d3v1c3", owner, 12345);
    const fs::path oldMark = Root() / "old-mark.mavo2qx-0ldm4k";
    fs::create_directory(oldMark);
    Put("old-mark.mavo2qx-0ldm4k/" + std::string(kRunMarkName),
        "mavo2qx run mark\nhost=" + owner.Host + "\nboot=" + owner.Boot +
            "\npid=" + std::to_string(owner.Pid) + "\nstart=" + std::to_string(owner.Start.value_or(0)) +
            "\nfolder=old-mark.mavo2qx-0ldm4k\ninode=" + std::to_string(Inode(oldMark)) + "\n");
    RunOwner otherNamespace = owner;
    otherNamespace.PidNamespace += 1;
    const fs::path namespaced = MarkedBy("namespaced.mavo2qx-n4m3sp", otherNamespace);
    owner.Boot = "00000000-0000-0000-0000-000000000000";
    const fs::path beforeBoot = MarkedBy("before-boot.mavo2qx-b00t00", owner);
    owner.Machine = "id:0123456789abcdef0123456789abcdef";
    const fs::path elsewhere = MarkedBy("elsewhere.mavo2qx-3lsewh", owner);

    RemoveOwnLeftovers(Root());
    for (const fs::path& removed : {killed, ended, beforeBoot})
        EXPECT_FALSE(fs::exists(removed)) << removed;
    std::vector<fs::path> keptFolders{running, unmarked,    untagged, copy,       renamed,  linked,
                                      link,    otherDevice, oldMark,  namespaced, elsewhere};
    if (::geteuid() == 0)
        keptFolders.push_back(foreign);
    for (const fs::path& kept : keptFolders)
        EXPECT_TRUE(fs::exists(fs::symlink_status(kept))) << kept;
    EXPECT_EQ(Read(unmarked / "keep"), "the user's");
    EXPECT_TRUE(fs::exists(Root() / "original" / kRunMarkName));
}

// A run that ended and that its parent has not reaped yet (a zombie, as under a supervisor that does not
// wait for its children) has ended, however long the zombie stays: the folder it marked is removed.
TEST_F(LeftoverTest, WhatARunNotYetReapedLeftIsRemoved) {
    const fs::path folder = Root() / "zombie.mavo2qx-z0mb13";
    fs::create_directory(folder);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::error_code ec;
        const std::optional<CRunMark> mark = CRunMark::Place(folder, ec);
        const std::string owner = mark ? RunOwnerText(ThisRun()) : std::string();
        ::_exit(::write(fds[1], owner.data(), owner.size()) == static_cast<ssize_t>(owner.size()) ? 0 : 1);
    }
    ASSERT_GT(pid, 0);
    ::close(fds[1]);
    std::string owner;
    char buffer[512];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        owner.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    // Waits until it has ended, and leaves it unreaped.
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);
    const std::optional<RunOwner> zombie = ParseRunOwner(owner);
    ASSERT_TRUE(zombie) << owner;
    EXPECT_EQ(zombie->Pid, pid);
    EXPECT_EQ(StateOfRun(*zombie), RunState::Ended);
    RemoveOwnLeftovers(Root());
    EXPECT_FALSE(fs::exists(folder));
    ::waitpid(pid, nullptr, 0);
}

// What a run leaves when it is killed before its folder's mark is in place, and what a removal leaves when
// its last step fails, is removed: each holds nothing, or nothing but a mark in the making that no run holds.
// A folder of the same form that holds anything else, or a mark in the making that a running run holds, or
// that has a second name, stays as it is; so does an empty folder without the tag.
TEST_F(LeftoverTest, FoldersLeftBeforeTheirMarkWasInPlaceAreRemoved) {
    const fs::path root = Root();
    // A run killed at a step of marking a folder (the child ends there, as a killed run does).
    const auto killedAt = [&root](MarkStep at) {
        fs::path made;
        InVanishingRun([&] {
            SetMarkingHook([at](const fs::path& folder, MarkStep step) {
                if (step == at)
                    ::_exit(WriteFileAtomic(folder.parent_path() / "made.txt", folder.string()) ? 1 : 0);
            });
            std::error_code ec;
            (void)COwnFolder::Create(root, ".Line1_QX_converting", 0700, true, ec);
            ::_exit(1);
        });
        made = Read(root / "made.txt");
        fs::remove(root / "made.txt");
        return made;
    };
    const std::string inTheMaking = std::string(kRunMarkName) + ".mavo2qx-m4k1ng";
    const fs::path beforeMarkFile = killedAt(MarkStep::Create);
    const fs::path beforeLock = killedAt(MarkStep::Lock);
    // Killed after the mark was written whole and before it took its name.
    const fs::path beforeNaming = Root() / ".Line1_QX_converting.mavo2qx-n4m1ng";
    MarkInVanishingRun(beforeNaming);
    fs::rename(beforeNaming / kRunMarkName, beforeNaming / inTheMaking);
    // A removal whose last rmdir failed.
    const fs::path removing = Root() / ".removing.mavo2qx-r3m0v3";
    fs::create_directory(removing);

    // A mark in the making that this process holds, as a run still making it does.
    const fs::path held = Root() / ".Line1_QX_converting.mavo2qx-h3ld00";
    const fs::path heldMark = Put(held.filename() / inTheMaking, "");
    const CFileDescriptor heldFd(::open(heldMark.c_str(), O_WRONLY | O_CLOEXEC));
    ASSERT_TRUE(heldFd.IsOpen());
    ASSERT_EQ(::flock(heldFd.Get(), LOCK_EX), 0);
    const fs::path secondName = Root() / ".Line1_QX_converting.mavo2qx-s3c0nd";
    Put(secondName.filename() / inTheMaking, "");
    fs::create_hard_link(secondName / inTheMaking, Root() / "second-name");
    const fs::path usersFile = Root() / ".Line1_QX_converting.mavo2qx-u5er00";
    Put(usersFile.filename() / "notes.txt", "the user's");
    const fs::path emptyMark = Root() / ".Line1_QX_converting.mavo2qx-3mpty0";
    Put(emptyMark.filename() / kRunMarkName, "");
    const fs::path untagged = Root() / ".Line1_QX_converting-3mpty0";
    fs::create_directory(untagged);

    for (const fs::path& folder : {beforeMarkFile, beforeLock})
        ASSERT_TRUE(fs::is_directory(folder)) << folder;
    EXPECT_TRUE(fs::is_empty(beforeMarkFile));
    RemoveOwnLeftovers(Root());
    for (const fs::path& removed : {beforeMarkFile, beforeLock, beforeNaming, removing})
        EXPECT_FALSE(fs::exists(removed)) << removed;
    for (const fs::path& kept : {held, secondName, usersFile, emptyMark, untagged})
        EXPECT_TRUE(fs::is_directory(kept)) << kept;
    EXPECT_TRUE(fs::exists(heldMark));
    EXPECT_EQ(Read(usersFile / "notes.txt"), "the user's");
}

// A sweep of another run that takes a folder while it is still unmarked (empty, or with its mark in the
// making not yet locked) makes the run that made it make another one, which it marks: the run goes on
// with a marked folder, and nothing of the first is left.
TEST_F(LeftoverTest, AFolderTakenBeforeItWasMarkedIsMadeAgain) {
    for (const MarkStep at : {MarkStep::Create, MarkStep::Lock}) {
        SCOPED_TRACE(at == MarkStep::Create ? "empty" : "mark in the making");
        std::vector<fs::path> marking;
        SetMarkingHook([&](const fs::path& folder, MarkStep step) {
            if (step == MarkStep::Create)
                marking.push_back(folder);
            if (step == at && marking.size() == 1)
                RemoveOwnLeftovers(folder.parent_path());
        });
        std::error_code ec;
        std::optional<COwnFolder> folder = COwnFolder::Create(Root(), ".Line1_QX_converting", 0700, true, ec);
        SetMarkingHook(nullptr);
        ASSERT_TRUE(folder) << ec.message();
        ASSERT_EQ(marking.size(), 2U);
        EXPECT_FALSE(fs::exists(marking[0]));
        EXPECT_EQ(folder->Path(), marking[1]);
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder->Path()))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{std::string(kRunMarkName)});
        const std::optional<RunMarkText> mark = ParseRunMark(Read(folder->Path() / kRunMarkName));
        ASSERT_TRUE(mark);
        EXPECT_EQ(mark->Folder, folder->Path().filename().string());
        EXPECT_EQ(mark->Owner, ThisRun());
    }
}

// A folder whose entries cannot be listed is not emptied: it keeps its mark, so that a later run, once this
// one has ended, finds it and removes it with everything in it.
TEST_F(LeftoverTest, FolderThatCannotBeListedKeepsItsMark) {
    const fs::path root = Root();
    InVanishingRun([&root] {
        std::error_code ec;
        std::optional<COwnFolder> folder = COwnFolder::Create(root, ".Line1_QX_converting", 0700, true, ec);
        if (!folder || WriteFileAtomic(folder->Path() / "HMIProject.qx", "the run's") ||
            // Every later copy of a descriptor fails as when none is left; a listing begins with one.
            !convtest::FailSystemCall(SYS_fcntl, EMFILE, F_DUPFD_CLOEXEC))
            ::_exit(1);
        folder.reset();
        ::_exit(0);
    });
    // Besides the test folder's own mark.
    const auto left = [&root] {
        std::vector<fs::path> entries;
        for (const fs::directory_entry& entry : fs::directory_iterator(root))
            if (entry.path().filename() != kRunMarkName)
                entries.push_back(entry.path());
        return entries;
    };
    const std::vector<fs::path> unremoved = left();
    ASSERT_EQ(unremoved.size(), 1U);
    EXPECT_TRUE(fs::exists(unremoved[0] / kRunMarkName)) << unremoved[0];
    EXPECT_EQ(Read(unremoved[0] / "HMIProject.qx"), "the run's");

    RemoveOwnLeftovers(root);
    EXPECT_EQ(left(), std::vector<fs::path>{});
}

// A user's folder renamed into a leftover's name (RENAME_EXCHANGE, as a sync tool may) after the leftover
// was checked and before it is removed is never removed, nor anything in it: it stands under the name it
// was swapped into, as it was. So for a user's file swapped with a killed write's temporary file.
TEST_F(LeftoverTest, EntrySwappedInDuringTheRemovalIsKept) {
    const fs::path leftover = Root() / ".Line1_QX_converting.mavo2qx-sw4p00";
    MarkInVanishingRun(leftover);
    Put(".Line1_QX_converting.mavo2qx-sw4p00/screens/1.hsc", "the killed run's");
    const fs::path project = Put("Line1/screens/1.hsc", "the user's").parent_path().parent_path();

    const fs::path state = Root() / "state";
    fs::create_directory(state);
    InVanishingRun([&state] {
        CAtomicFileWriter history(state / "ConverHistory.xml");
        ::_exit(history.Write("<historyTable>") ? 1 : 0);
    });
    fs::path temp;
    for (const fs::directory_entry& entry : fs::directory_iterator(state))
        temp = entry.path();
    ASSERT_TRUE(IsOwnTempName(temp.filename().string())) << temp;
    const fs::path notes = Put("state/notes.txt", "the user's notes");

    struct Case {
        fs::path folder;
        fs::path taken;  // the leftover
        fs::path swapIn; // what is swapped into its name
    } const cases[] = {{Root(), leftover, project}, {state, temp, notes}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taken.filename().string());
        int calls = 0;
        SetLeftoverRemovalHook([&](const fs::path& entry) {
            EXPECT_EQ(entry, c.taken);
            if (++calls == 1) {
                ASSERT_EQ(::renameat2(AT_FDCWD, c.swapIn.c_str(), AT_FDCWD, c.taken.c_str(), RENAME_EXCHANGE),
                          0);
            }
        });
        RemoveOwnLeftovers(c.folder);
        EXPECT_EQ(calls, 1);
        // What was swapped in stands under the leftover's name, and the leftover under the other name.
        if (fs::is_directory(c.taken)) {
            EXPECT_EQ(Read(c.taken / "screens/1.hsc"), "the user's");
            EXPECT_EQ(Read(c.swapIn / "screens/1.hsc"), "the killed run's");
        } else {
            EXPECT_EQ(Read(c.taken), "the user's notes");
            EXPECT_EQ(Read(c.swapIn), "<historyTable>");
        }
    }
    // Without a swap, the leftover is removed and only that.
    SetLeftoverRemovalHook(nullptr);
    ASSERT_EQ(::renameat2(AT_FDCWD, project.c_str(), AT_FDCWD, leftover.c_str(), RENAME_EXCHANGE), 0);
    RemoveOwnLeftovers(Root());
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_EQ(Read(project / "screens/1.hsc"), "the user's");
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
    const fs::path stranger = Root() / "mavo2qx-font.mavo2qx-abc123";
    Put("mavo2qx-font.mavo2qx-abc123/FontTemp.hft", "someone's");

    ASSERT_TRUE(fs::is_directory(killed)) << killed;
    EXPECT_EQ(killed.filename().string().rfind("mavo2qx-font.mavo2qx-", 0), 0U) << killed;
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
// files beside them (whatever their names look like), stay, and the write going on still completes.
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
    EXPECT_EQ(killed[0].filename().string().rfind(".ConverHistory.xml.mavo2qx-", 0), 0U) << killed[0];
    CAtomicFileWriter report(state / "Report.xml");
    ASSERT_FALSE(report.Write("<Report/>"));
    std::vector<fs::path> users;
    for (const char* name : {".ConverHistory.xml.backup", ".mynotes.2024052301", ".Report.xml.abcdefghij",
                             ".mavo2qx-abc123", "Report.xml.mavo2qx-"})
        users.push_back(Put(fs::path("state") / name, "the user's"));
    const fs::path alike = Put("elsewhere", "linked");
    fs::create_symlink(alike, state / ".Report.xml.mavo2qx-l1nk3d");
    // A temporary file of a killed write that the user gave a second name: it is the user's file now.
    const fs::path second = Root() / "second-name";
    InVanishingRun([&state, &second] {
        CAtomicFileWriter page(state / "data.js");
        if (page.Write("var counts"))
            ::_exit(1);
        for (const fs::directory_entry& entry : fs::directory_iterator(state))
            if (entry.path().filename().string().rfind(".data.js.", 0) == 0)
                fs::create_hard_link(entry.path(), second);
        ::_exit(0);
    });

    RemoveOwnLeftovers(state);
    EXPECT_FALSE(fs::exists(killed[0]));
    for (const fs::path& user : users)
        EXPECT_EQ(Read(user), "the user's") << user;
    EXPECT_TRUE(fs::is_symlink(state / ".Report.xml.mavo2qx-l1nk3d"));
    EXPECT_EQ(Read(alike), "linked");
    std::vector<std::string> linked;
    for (const fs::directory_entry& entry : fs::directory_iterator(state))
        if (entry.path().filename().string().rfind(".data.js.mavo2qx-", 0) == 0)
            linked.push_back(Read(entry.path()));
    EXPECT_EQ(linked, std::vector<std::string>{"var counts"});
    ASSERT_FALSE(report.Commit());
    EXPECT_EQ(Read(state / "Report.xml"), "<Report/>");
}

} // namespace
