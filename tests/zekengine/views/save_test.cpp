// Saving through the exported interface where the file system has its say: files and folders the caller may
// not write, special files directly and through links, long names, links, modes and owners. Every save runs
// in a child process with a time limit, so that a save that waits (on a FIFO) fails instead of hanging; as
// root, the child gives up root where the case needs a user without it.
#include "zekengine.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <pwd.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct User {
    uid_t uid;
    gid_t gid;
};

bool IsRoot() {
    return geteuid() == 0;
}

// The unprivileged user the cases run as under root; the tests' own user otherwise.
User Unprivileged() {
    if (!IsRoot()) {
        return User{geteuid(), getegid()};
    }
    const passwd* nobody = getpwnam("nobody");
    return nobody ? User{nobody->pw_uid, nobody->pw_gid} : User{65534, 65534};
}

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const fs::path& p, const std::string& bytes, mode_t mode) {
    std::ofstream(p, std::ios::binary) << bytes;
    ASSERT_EQ(chmod(p.c_str(), mode), 0) << p;
}

struct stat Lstat(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(lstat(p.c_str(), &st), 0) << p;
    return st;
}

// Everything below a folder that a save could change: each entry's type, mode, owner, identity, link target
// and content.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
        const struct stat st = Lstat(e.path());
        std::string what = std::to_string(st.st_mode) + " " + std::to_string(st.st_uid) + " " +
                           std::to_string(st.st_ino) + " " + std::to_string(st.st_rdev);
        if (S_ISLNK(st.st_mode)) {
            what += " -> " + fs::read_symlink(e.path()).string();
        } else if (S_ISREG(st.st_mode)) {
            what += " " + Read(e.path());
        }
        entries[fs::relative(e.path(), folder).string()] = what;
    }
    return entries;
}

#ifdef ZEK_DUMP
// The drawing tool saves through the same code as the library; run under strace, which makes the system's
// answers fail, it runs without the sanitizer's leak checker, which cannot work under strace.
const fs::path kToolDrawing = fs::path(MAVO_SOURCE_DIR) / "tests/zekengine/drawings/lamp.zek";
const std::string kStrace = "env ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" strace -qq ";

bool HasStrace() {
    return std::system("strace -V >/dev/null 2>&1") == 0;
}
#endif

class Saving : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zeksave-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        m_dir = m_root / "d";
        fs::create_directory(m_dir);
        // The unprivileged user must reach the folder and own it.
        ASSERT_EQ(chmod(m_root.c_str(), 0755), 0);
        ASSERT_EQ(chown(m_dir.c_str(), user.uid, user.gid), 0);
        m_engine = CreateZEKEngine();
        ASSERT_EQ(ZEKNewFile(m_engine), 1);
        // What a save to a new name writes: the text every successful case must hold.
        ASSERT_EQ(ZEKSaveFile(m_engine, (m_root / "reference.zek").c_str()), 1);
        reference = Read(m_root / "reference.zek");
        ASSERT_FALSE(reference.empty());
    }
    void TearDown() override {
        DestroyZEKEngine(m_engine);
        // Read-only folders are opened up again so that everything can be removed.
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(m_root)) {
            if (e.is_directory(m_ec)) {
                chmod(e.path().c_str(), 0755);
            }
        }
        fs::remove_all(m_root, m_ec);
    }

    fs::path At(const std::string& name) const { return m_dir / name; }

    // An entry made by the tests as root belongs to the unprivileged user.
    void GiveToUser(const fs::path& p) { ASSERT_EQ(lchown(p.c_str(), user.uid, user.gid), 0) << p; }

    // ZEKSaveFile's result in a child, as `as` when not null, after `prepare` ran in it; -1 when the child
    // did not finish in time or was killed.
    int SaveAs(const fs::path& path, const User* as, const std::function<void()>& prepare = {}) {
        const pid_t pid = fork();
        if (pid == 0) {
            alarm(20);
            if (as && (setgroups(0, nullptr) != 0 || setgid(as->gid) != 0 || setuid(as->uid) != 0)) {
                _exit(99);
            }
            if (prepare) {
                prepare();
            }
            _exit(ZEKSaveFile(m_engine, path.c_str()));
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    const User user = Unprivileged();
    std::string reference;

private:
    fs::path m_root;
    fs::path m_dir;
    HZEKENGINE m_engine = nullptr;
    std::error_code m_ec;
};

// One save: how the folder is prepared (the name to save to), who saves, whether it must succeed, and what
// must hold afterwards besides (a failed save must leave the folder exactly as it was).
struct SaveCase {
    const char* what;
    enum Who { AsUser, AsRoot } who;
    bool saves;
    std::function<fs::path()> prepare;
    std::function<void()> check;
    bool needsRoot = false; // another user's file is part of the case
};

TEST_F(Saving, WritesOnlyRegularFilesTheCallerMayWriteAndKeepsWhatTheyAre) {
    const bool root = IsRoot();
    // A character device of the same numbers as the system's null device, made here so that no real device
    // node is ever at stake; without root, the system's own, which no unprivileged save can replace.
    const fs::path device = root ? At("null") : fs::path("/dev/null");
    const auto madeDevice = [&] {
        if (root && !fs::exists(fs::symlink_status(device))) {
            EXPECT_EQ(mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
        }
    };
    const auto deviceStays = [&] {
        const struct stat st = Lstat(device);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
        EXPECT_EQ(st.st_rdev, makedev(1, 3));
    };
    ino_t inode = 0;
    const SaveCase cases[] = {
        {"a read-only file of its own", SaveCase::AsUser, false,
         [&] {
             Write(At("ro.zek"), "old", 0444);
             GiveToUser(At("ro.zek"));
             return At("ro.zek");
         },
         [] {}},
        {"a writable file in a read-only folder, written in place", SaveCase::AsUser, true,
         [&] {
             fs::create_directory(At("locked"));
             Write(At("locked/w.zek"), "old", 0644);
             GiveToUser(At("locked/w.zek"));
             GiveToUser(At("locked"));
             chmod(At("locked").c_str(), 0555);
             inode = Lstat(At("locked/w.zek")).st_ino;
             return At("locked/w.zek");
         },
         [&] {
             EXPECT_EQ(Read(At("locked/w.zek")), reference);
             EXPECT_EQ(Lstat(At("locked/w.zek")).st_ino, inode);
             EXPECT_EQ(std::distance(fs::directory_iterator(At("locked")), {}), 1);
         }},
        {"a file the user may write but not read, in a read-only folder: nothing could be put back",
         SaveCase::AsUser, false,
         [&] {
             fs::create_directory(At("dropbox"));
             Write(At("dropbox/w.zek"), "old", 0222);
             GiveToUser(At("dropbox/w.zek"));
             GiveToUser(At("dropbox"));
             chmod(At("dropbox").c_str(), 0555);
             return At("dropbox/w.zek");
         },
         [] {}},
        {"a device node", SaveCase::AsRoot, false,
         [&] {
             madeDevice();
             return device;
         },
         deviceStays},
        {"a link to a device node", SaveCase::AsRoot, false,
         [&] {
             madeDevice();
             fs::create_symlink(device, At("device.zek"));
             return At("device.zek");
         },
         deviceStays},
        {"a FIFO without a reader", SaveCase::AsRoot, false,
         [&] {
             EXPECT_EQ(mkfifo(At("fifo.zek").c_str(), 0666), 0);
             return At("fifo.zek");
         },
         [] {}},
        {"a 250-byte name", SaveCase::AsUser, true,
         [&] {
             Write(At(std::string(250, 'n')), "old", 0644);
             GiveToUser(At(std::string(250, 'n')));
             return At(std::string(250, 'n'));
         },
         [&] { EXPECT_EQ(Read(At(std::string(250, 'n'))), reference); }},
        {"a link to a regular file", SaveCase::AsUser, true,
         [&] {
             fs::create_directory(At("real"));
             GiveToUser(At("real"));
             Write(At("real/drawing.zek"), "old", 0644);
             GiveToUser(At("real/drawing.zek"));
             fs::create_symlink("real/drawing.zek", At("link.zek"));
             return At("link.zek");
         },
         [&] {
             EXPECT_TRUE(S_ISLNK(Lstat(At("link.zek")).st_mode));
             EXPECT_EQ(Read(At("real/drawing.zek")), reference);
         }},
        {"a private file", SaveCase::AsUser, true,
         [&] {
             Write(At("private.zek"), "old", 0600);
             GiveToUser(At("private.zek"));
             return At("private.zek");
         },
         [&] {
             EXPECT_EQ(Lstat(At("private.zek")).st_mode & 07777, 0600u);
             EXPECT_EQ(Read(At("private.zek")), reference);
         }},
        {"a file with a second name", SaveCase::AsUser, true,
         [&] {
             Write(At("first.zek"), "old", 0644);
             GiveToUser(At("first.zek"));
             fs::create_hard_link(At("first.zek"), At("second.zek"));
             return At("first.zek");
         },
         [&] { EXPECT_EQ(Read(At("second.zek")), reference); }},
        {"a writable file of root's in a shared sticky folder, written in place", SaveCase::AsUser, true,
         [&] {
             fs::create_directory(At("shared"));
             chmod(At("shared").c_str(), 01777);
             Write(At("shared/roots.zek"), "old", 0666);
             inode = Lstat(At("shared/roots.zek")).st_ino;
             return At("shared/roots.zek");
         },
         [&] {
             const struct stat st = Lstat(At("shared/roots.zek"));
             EXPECT_EQ(st.st_ino, inode);
             EXPECT_EQ(st.st_uid, 0u);
             EXPECT_EQ(Read(At("shared/roots.zek")), reference);
         },
         true},
        {"another user's file, saved by root", SaveCase::AsRoot, true,
         [&] {
             Write(At("theirs.zek"), "old", 0640);
             GiveToUser(At("theirs.zek"));
             return At("theirs.zek");
         },
         [&] {
             const struct stat st = Lstat(At("theirs.zek"));
             EXPECT_EQ(st.st_uid, user.uid);
             EXPECT_EQ(st.st_gid, user.gid);
             EXPECT_EQ(st.st_mode & 07777, 0640u);
             EXPECT_EQ(Read(At("theirs.zek")), reference);
         },
         true},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && !root) {
            continue;
        }
        const fs::path path = c.prepare();
        const auto before = Snapshot(At(""));
        const int result = SaveAs(path, c.who == SaveCase::AsUser && root ? &user : nullptr);
        EXPECT_EQ(result, c.saves ? 1 : 0);
        if (!c.saves) {
            EXPECT_EQ(Snapshot(At("")), before);
        } else {
            // Nothing is left beside the file: every entry there was there before.
            for (const auto& [name, what] : Snapshot(At(""))) {
                EXPECT_EQ(before.count(name), 1u) << name;
            }
        }
        c.check();
    }
}

// A file size limit (ulimit -f) below what a save would write fails the save before anything is touched,
// whether the process ignores SIGXFSZ or would be ended by it: the old file keeps its text under each of its
// names and nothing is left beside it. A file written in place must also have room under the limit for its
// old text, which a failed write puts back.
TEST_F(Saving, AFileSizeLimitFailsTheSaveBeforeTheFileIsTouched) {
    const size_t size = reference.size();
    struct LimitCase {
        const char* what;
        rlim_t limit;
        bool ignoreSignal;
        size_t oldSize;
        bool folderLocked; // a folder that takes no new file
        bool secondName;
        bool saves;
    } const cases[] = {
        {"a second name, the new text past the limit", size - 1, false, 8, false, true, false},
        {"a second name, SIGXFSZ ignored", size - 1, true, 8, false, true, false},
        {"a folder that takes no new file, the new text past the limit", size - 1, true, 8, true, false,
         false},
        {"a file replaced beside, the new text past the limit", size - 1, false, 8, false, false, false},
        {"a second name, the old text past the limit", size, true, size + 1, false, true, false},
        {"a second name, both texts at the limit", size, false, size, false, true, true},
        {"a file replaced beside, the new text at the limit", size, false, size + 1, false, false, true},
    };
    const User* as = IsRoot() ? &user : nullptr;
    int n = 0;
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = At("case" + std::to_string(n++));
        fs::create_directory(folder);
        GiveToUser(folder);
        const fs::path file = folder / "drawing.zek";
        const std::string old(c.oldSize, 'o');
        Write(file, old, 0644);
        GiveToUser(file);
        if (c.secondName) {
            fs::create_hard_link(file, folder / "second.zek");
        }
        if (c.folderLocked) {
            ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
        }
        const auto before = Snapshot(folder);
        const int result = SaveAs(file, as, [&c] {
            if (c.ignoreSignal) {
                signal(SIGXFSZ, SIG_IGN);
            }
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = c.limit;
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                _exit(98);
            }
        });
        EXPECT_EQ(result, c.saves ? 1 : 0);
        if (c.saves) {
            EXPECT_EQ(Read(file), reference);
            if (c.secondName) {
                EXPECT_EQ(Read(folder / "second.zek"), reference);
            }
            EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), c.secondName ? 2 : 1);
        } else {
            EXPECT_EQ(Snapshot(folder), before);
        }
    }
}

// A write in place that fails after the new text has reached the file (the system's answer replaced by an
// error with strace, in the drawing tool that saves through the same code) puts the old text back, its end
// included where the new text is shorter. The tool runs without the sanitizer's leak checker, which cannot
// work under strace.
TEST_F(Saving, AFailedWriteInPlacePutsTheOldTextBack) {
#ifndef ZEK_DUMP
    GTEST_SKIP() << "needs the drawing tool";
#else
    if (!HasStrace()) {
        GTEST_SKIP() << "needs strace";
    }
    const fs::path& source = kToolDrawing;
    const size_t sourceSize = fs::file_size(source);
    // What the tool writes to a new file: the text every successful save must hold.
    const fs::path fresh = At("fresh.zek");
    ASSERT_EQ(std::system((ZEK_DUMP " '" + source.string() + "' --save '" + fresh.string() + "'").c_str()),
              0);
    const std::string saved = Read(fresh);
    struct InjectCase {
        const char* what;
        const char* inject; // strace's -e inject=, or nothing
        size_t oldSize;
        bool saves;
    } const cases[] = {
        {"nothing fails", "", 16, true},
        {"fsync fails, the old text shorter", "fsync:error=EIO:when=1", 16, false},
        {"fsync fails after the end was cut off", "fsync:error=EIO:when=1", 4 * sourceSize, false},
        {"ftruncate fails", "ftruncate:error=EFBIG:when=1", 4 * sourceSize, false},
        {"the write finds no room", "pwrite64:error=ENOSPC:when=1", 16, false},
    };
    int n = 0;
    for (const InjectCase& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = At("inject" + std::to_string(n++));
        fs::create_directory(folder);
        std::string old;
        for (size_t i = 0; i < c.oldSize; ++i) {
            old.push_back(static_cast<char>('a' + i % 26));
        }
        Write(folder / "drawing.zek", old, 0644);
        fs::create_hard_link(folder / "drawing.zek", folder / "second.zek");
        const std::string command =
            kStrace + "-f -o /dev/null " +
            (*c.inject ? "-e inject=" + std::string(c.inject) + " " : std::string("-e trace=none ")) +
            ZEK_DUMP " '" + source.string() + "' --save '" + (folder / "drawing.zek").string() +
            "' 2>/dev/null";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << command;
        EXPECT_EQ(WEXITSTATUS(status), c.saves ? 0 : 1) << command;
        const std::string now = Read(folder / "drawing.zek");
        if (c.saves) {
            EXPECT_EQ(now, saved);
        } else {
            EXPECT_EQ(now, old);
        }
        EXPECT_EQ(Read(folder / "second.zek"), now);
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 2);
    }
#endif
}

// A file that could only be written in place (its folder takes no new file, or it has a second name) and
// that its user may write but not read is not saved: without its old text, a write that failed half-way
// (here the truncation after the new text went in, failed by strace) could not be undone. The save is
// refused with its reason before anything is written, whether the write would fail or not, and the file
// stays byte for byte as it was. An empty file needs no old text, and is saved. The tool runs as a user whom
// the modes bind.
TEST_F(Saving, AFileThatCannotBeReadIsNotWrittenInPlace) {
#ifndef ZEK_DUMP
    GTEST_SKIP() << "needs the drawing tool";
#else
    if (!HasStrace()) {
        GTEST_SKIP() << "needs strace";
    }
    const std::string asUser = IsRoot() ? "setpriv --reuid=" + std::to_string(user.uid) +
                                              " --regid=" + std::to_string(user.gid) + " --clear-groups "
                                        : std::string();
    const fs::path saved = At("fresh.zek");
    ASSERT_EQ(
        std::system((ZEK_DUMP " '" + kToolDrawing.string() + "' --save '" + saved.string() + "'").c_str()),
        0);
    const std::string fresh = Read(saved);
    fs::remove(saved);
    struct UnreadableCase {
        const char* what;
        bool truncationFails;
        bool lockedFolder;
        bool secondName;
        const char* old;
        bool saves;
    } const cases[] = {
        {"a locked folder, the truncation failing", true, true, false, "the old text, longer than none",
         false},
        {"a locked folder", false, true, false, "the old text", false},
        {"a second name, the truncation failing", true, false, true, "the old text", false},
        {"an empty file in a locked folder", false, true, false, "", true},
    };
    int n = 0;
    for (const UnreadableCase& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = At("unreadable" + std::to_string(n++));
        fs::create_directory(folder);
        const fs::path file = folder / "drawing.zek";
        Write(file, c.old, 0222);
        if (c.secondName) {
            fs::create_hard_link(file, folder / "second.zek");
        }
        GiveToUser(file);
        GiveToUser(folder);
        if (c.lockedFolder) {
            ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
        }
        const fs::path err = At("stderr" + std::to_string(n) + ".txt");
        const std::string command =
            kStrace + "-f -o /dev/null " +
            (c.truncationFails ? "-e inject=ftruncate:error=EIO " : std::string("-e trace=none ")) + asUser +
            ZEK_DUMP " '" + kToolDrawing.string() + "' --save '" + file.string() + "' 2>'" + err.string() +
            "'";
        const int status = std::system(command.c_str());
        ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
        ASSERT_EQ(chmod(file.c_str(), 0644), 0);
        ASSERT_TRUE(WIFEXITED(status)) << command;
        EXPECT_EQ(WEXITSTATUS(status), c.saves ? 0 : 1) << command;
        EXPECT_EQ(Read(file), c.saves ? fresh : c.old);
        if (!c.saves) {
            EXPECT_NE(Read(err).find(": Permission denied"), std::string::npos) << Read(err);
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), c.secondName ? 2 : 1);
    }
#endif
}

// A file another process makes at the name while a save finds none there (the save's first open of the name
// answered "No such file or directory" by strace) is opened as an existing one, not taken for the save's own:
// a save that then fails leaves that file with its text instead of removing it.
TEST_F(Saving, AFileMadeMeanwhileIsNotRemovedByAFailedSave) {
#ifndef ZEK_DUMP
    GTEST_SKIP() << "needs the drawing tool";
#else
    if (!HasStrace()) {
        GTEST_SKIP() << "needs strace";
    }
    const fs::path target = At("made meanwhile.zek");
    const std::string& strace = kStrace;
    const std::string save = ZEK_DUMP " '" + kToolDrawing.string() + "' --save '" + target.string() + "'";
    // Which open is the save's first of the name, counted in a traced save to a name not there.
    const fs::path trace = At("trace.txt");
    ASSERT_EQ(std::system(
                  (strace + "-o '" + trace.string() + "' -e trace=openat " + save + " 2>/dev/null").c_str()),
              0);
    fs::remove(target);
    int nth = 0;
    {
        std::ifstream lines(trace);
        int count = 0;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("openat(", 0) != 0) {
                continue;
            }
            ++count;
            if (line.find(target.string()) != std::string::npos) {
                nth = count;
                break;
            }
        }
    }
    fs::remove(trace);
    ASSERT_GT(nth, 0);

    struct MeanwhileCase {
        const char* what;
        const char* failure; // strace's -e inject= for the save's failure
    } const cases[] = {
        {"replaced beside, fsync fails", "fsync:error=EIO:when=1"},
        {"the temporary file cannot be written", "pwrite64:error=ENOSPC:when=1"},
    };
    for (const MeanwhileCase& c : cases) {
        SCOPED_TRACE(c.what);
        Write(target, "theirs", 0644);
        const std::string command = strace +
                                    "-o /dev/null -e inject=openat:error=ENOENT:when=" + std::to_string(nth) +
                                    " -e inject=" + c.failure + " " + save + " 2>/dev/null";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << command;
        EXPECT_EQ(WEXITSTATUS(status), 1) << command;
        ASSERT_TRUE(fs::exists(target));
        EXPECT_EQ(Read(target), "theirs");
        EXPECT_EQ(std::distance(fs::directory_iterator(At("")), {}), 1);
        fs::remove(target);
    }
#endif
}

// A link another user put in a shared sticky folder is not followed into root's own file where the system
// protects such links: the save opens the name as the system does.
TEST_F(Saving, AForeignLinkInAStickyFolderIsNotFollowedWhereTheSystemForbidsIt) {
    if (!IsRoot() || Read("/proc/sys/fs/protected_symlinks").rfind('1', 0) != 0) {
        GTEST_SKIP() << "needs root and fs.protected_symlinks = 1";
    }
    fs::create_directory(At("shared"));
    ASSERT_EQ(chmod(At("shared").c_str(), 01777), 0);
    Write(At("victim.zek"), "mine", 0644);
    fs::create_symlink(At("victim.zek"), At("shared/trap.zek"));
    GiveToUser(At("shared/trap.zek"));
    EXPECT_EQ(SaveAs(At("shared/trap.zek"), nullptr), 0);
    EXPECT_EQ(Read(At("victim.zek")), "mine");
}

} // namespace
