#include "foundation/fileio.h"
#include "foundation/mountlocks.h"
#include "support/childrun.h"
#include "support/convtest.h"

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Lines as the kernel writes them in /proc/self/mountinfo, the root file system first.
constexpr const char* kRoot = "22 1 252:1 / / rw,relatime shared:1 - ext4 /dev/vda1 rw,errors=remount-ro\n";

struct KindCase {
    const char* what;
    std::string line; // the mount of device 0:50, mounted at /home (below the root's line)
    LockKind kind;
};

TEST(MountLocksTest, TheKindOfLockIsTheFileSystemsByItsTypeAndOptions) {
    const KindCase cases[] = {
        {"ext4", "30 22 0:50 / /home rw,relatime shared:2 - ext4 /dev/sdb1 rw", LockKind::Kernel},
        {"tmpfs", "31 22 0:50 / /home rw,nosuid,nodev shared:3 - tmpfs tmpfs rw,size=812k,mode=755",
         LockKind::Kernel},
        {"NFS 4 that locks on the server",
         "32 22 0:50 / /home rw,relatime shared:4 - nfs4 srv:/export/home "
         "rw,vers=4.2,rsize=1048576,hard,proto=tcp,timeo=600,sec=sys,clientaddr=10.0.0.2,local_lock=none,"
         "addr=10.0.0.1",
         LockKind::Kernel},
        {"NFS 3 with nolock",
         "33 22 0:50 / /home rw,relatime shared:5 - nfs srv:/export/home "
         "rw,vers=3,hard,nolock,proto=tcp,timeo=600,sec=sys,mountaddr=10.0.0.1,local_lock=all,addr=10.0.0.1",
         LockKind::LockFile},
        {"NFS 4 with nolock among the mount's own options",
         "34 22 0:50 / /home rw,relatime,nolock shared:6 - nfs4 srv:/home rw,vers=4.1", LockKind::LockFile},
        {"NFS with local_lock=flock",
         "35 22 0:50 / /home rw,relatime - nfs srv:/home rw,vers=3,local_lock=flock,addr=10.0.0.1",
         LockKind::LockFile},
        {"NFS with local_lock=all", "36 22 0:50 / /home rw - nfs4 srv:/home rw,vers=4.0,local_lock=all",
         LockKind::LockFile},
        {"NFS with local_lock=posix: flock goes to the server",
         "37 22 0:50 / /home rw - nfs srv:/home rw,vers=3,local_lock=posix", LockKind::Kernel},
        {"an option that only ends like nolock", "38 22 0:50 / /home rw - nfs srv:/home rw,xnolock,vers=3",
         LockKind::Kernel},
        {"CIFS", "39 22 0:50 / /home rw,relatime - cifs //srv/home rw,vers=3.1.1,cache=strict,uid=1000",
         LockKind::Kernel},
        {"CIFS with nobrl", "40 22 0:50 / /home rw,relatime - cifs //srv/home rw,vers=3.0,nobrl,uid=1000",
         LockKind::LockFile},
        {"SMB3 with nobrl", "41 22 0:50 / /home rw - smb3 //srv/home rw,nobrl", LockKind::LockFile},
        {"FUSE", "42 22 0:50 / /home rw,nosuid,nodev - fuse.sshfs ann@srv:/home rw,user_id=1000",
         LockKind::Kernel},
        {"overlay",
         "43 22 0:50 / /home rw,relatime - overlay overlay "
         "rw,lowerdir=/l,upperdir=/u,workdir=/w",
         LockKind::Kernel},
        {"nolock on a file system that is no NFS", "44 22 0:50 / /home rw - ext4 /dev/sdc1 rw,nolock",
         LockKind::Kernel},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<MountEntry> mount = MountHolding(kRoot + c.line + "\n", makedev(0, 50));
        ASSERT_TRUE(mount);
        EXPECT_EQ(mount->MountPoint, "/home");
        EXPECT_EQ(LockKindOfMount(*mount), c.kind);
    }
}

// The mount that holds a folder is the one of the folder's device that is on top: of that device's lines
// the last one. A mount over a folder hides what was mounted below it, however long its mount point is.
TEST(MountLocksTest, TheMountHoldingAFolderIsTheLastOfItsDevice) {
    const std::string mountinfo = std::string(kRoot) +
                                  "50 22 0:70 / /home rw - ext4 /dev/sdb1 rw\n"
                                  // /a/b mounted first, then /a over it: /a/b is out of sight.
                                  "51 22 0:71 / /a/b rw - nfs srv:/b rw,nolock\n"
                                  "52 22 0:72 / /a rw - ext4 /dev/sdc1 rw\n"
                                  "53 50 0:73 / /home/my\\040files rw - cifs //srv/files rw,nobrl\n"
                                  // One device mounted twice, the second time with locks kept local.
                                  "54 22 0:74 / /mnt rw - nfs4 srv:/mnt rw\n"
                                  "55 22 0:74 / /srv/back\\134slash rw,nolock - nfs4 srv:/mnt rw\n"
                                  // Devices whose numbers only begin alike.
                                  "56 22 25:21 / /disk rw - nfs srv:/d rw,nolock\n"
                                  "57 22 252:10 / /disk2 rw - nfs srv:/d2 rw,nolock\n";
    struct Case {
        const char* what;
        dev_t device;
        const char* mountPoint; // nullptr: none
        LockKind kind;
    } const cases[] = {
        {"the mount on top", makedev(0, 72), "/a", LockKind::Kernel},
        {"the mount below it, for what is still open there", makedev(0, 71), "/a/b", LockKind::LockFile},
        {"an escaped mount point", makedev(0, 73), "/home/my files", LockKind::LockFile},
        {"the last line of a device", makedev(0, 74), "/srv/back\\slash", LockKind::LockFile},
        {"the root", makedev(252, 1), "/", LockKind::Kernel},
        {"a device that is not listed", makedev(0, 99), nullptr, LockKind::Kernel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<MountEntry> mount = MountHolding(mountinfo, c.device);
        ASSERT_EQ(mount.has_value(), c.mountPoint != nullptr);
        if (!mount)
            continue;
        EXPECT_EQ(mount->MountPoint, c.mountPoint);
        EXPECT_EQ(LockKindOfMount(*mount), c.kind);
    }
}

TEST(MountLocksTest, LinesThatHoldNothingAreSkipped) {
    // A line cut short, a line without its separator, and then the device's whole line.
    const std::string mountinfo = "61 60 0:81 / /data/nfs rw\n"
                                  "62 60 0:81 / /data/cut rw shared:1 nfs srv:/c rw,nolock\n"
                                  "60 1 0:81 / /data rw - ext4 /dev/sde1 rw";
    EXPECT_EQ(MountHolding(mountinfo, makedev(0, 81)), (MountEntry{"/data", "ext4", "rw,rw"}));
    EXPECT_EQ(MountHolding("", makedev(0, 81)), std::nullopt);
}

// A real mount over another, in a mount namespace of a child: /a/b is mounted first and /a over it, and a
// folder b made in /a is on /a's file system, as the kernel's own lines tell.
TEST(MountLocksTest, AFolderUnderAMountOverAnotherIsOnTheMountOnTop) {
    convtest::TempFolder folder;
    const fs::path top = folder.Path() / "a";
    const fs::path hidden = top / "b";
    fs::create_directories(hidden);
    const std::optional<std::string> found = convtest::RunInChild([&]() -> std::string {
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        const auto write = [](const char* file, const std::string& text) { std::ofstream(file) << text; };
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return "no user and mount namespace";
        write("/proc/self/setgroups", "deny");
        write("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
        write("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("below", hidden.c_str(), "tmpfs", 0, "size=64k") != 0 ||
            ::mount("above", top.c_str(), "tmpfs", 0, "size=128k") != 0 || ::mkdir(hidden.c_str(), 0700) != 0)
            return "cannot mount";
        struct stat st {};
        std::string mountinfo;
        if (::stat(hidden.c_str(), &st) != 0 || ReadFileBytes("/proc/self/mountinfo", mountinfo))
            return "cannot look";
        const std::optional<MountEntry> mount = MountHolding(mountinfo, st.st_dev);
        return mount ? mount->MountPoint + " " + mount->Options : "none";
    });
    ASSERT_TRUE(found);
    EXPECT_EQ(found->substr(0, found->find(' ')), top.string()) << *found;
    EXPECT_NE(found->find("size=128k"), std::string::npos) << *found;
}

// A folder that cannot be looked at has no kind, and says why: a caller that cannot make its lock file
// there either goes on as it would without one.
TEST(MountLocksTest, AFolderThatCannotBeLookedAtHasNoKind) {
    convtest::TempFolder folder;
    std::error_code ec;
    EXPECT_EQ(LockKindOf(folder.Path() / "missing", ec), std::nullopt);
    EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
}

} // namespace
