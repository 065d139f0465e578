#include "foundation/mountlocks.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Lines as the kernel writes them in /proc/self/mountinfo, the root file system first.
constexpr const char* kRoot = "22 1 252:1 / / rw,relatime shared:1 - ext4 /dev/vda1 rw,errors=remount-ro\n";

struct KindCase {
    const char* what;
    std::string line; // the mount that holds /home/ann (below the root's line)
    LockKind kind;
};

TEST(MountLocksTest, TheKindOfLockIsTheFileSystemsByItsTypeAndOptions) {
    const KindCase cases[] = {
        {"ext4", "30 22 8:17 / /home rw,relatime shared:2 - ext4 /dev/sdb1 rw", LockKind::Kernel},
        {"tmpfs", "31 22 0:40 / /home rw,nosuid,nodev shared:3 - tmpfs tmpfs rw,size=812k,mode=755",
         LockKind::Kernel},
        {"NFS 4 that locks on the server",
         "32 22 0:50 / /home rw,relatime shared:4 - nfs4 srv:/export/home "
         "rw,vers=4.2,rsize=1048576,hard,proto=tcp,timeo=600,sec=sys,clientaddr=10.0.0.2,local_lock=none,"
         "addr=10.0.0.1",
         LockKind::Kernel},
        {"NFS 3 with nolock",
         "33 22 0:51 / /home rw,relatime shared:5 - nfs srv:/export/home "
         "rw,vers=3,hard,nolock,proto=tcp,timeo=600,sec=sys,mountaddr=10.0.0.1,local_lock=all,addr=10.0.0.1",
         LockKind::LockFile},
        {"NFS 4 with nolock among the mount's own options",
         "34 22 0:52 / /home rw,relatime,nolock shared:6 - nfs4 srv:/home rw,vers=4.1", LockKind::LockFile},
        {"NFS with local_lock=flock",
         "35 22 0:53 / /home rw,relatime - nfs srv:/home rw,vers=3,local_lock=flock,addr=10.0.0.1",
         LockKind::LockFile},
        {"NFS with local_lock=all", "36 22 0:54 / /home rw - nfs4 srv:/home rw,vers=4.0,local_lock=all",
         LockKind::LockFile},
        {"NFS with local_lock=posix: flock goes to the server",
         "37 22 0:55 / /home rw - nfs srv:/home rw,vers=3,local_lock=posix", LockKind::Kernel},
        {"an option that only ends like nolock", "38 22 0:56 / /home rw - nfs srv:/home rw,xnolock,vers=3",
         LockKind::Kernel},
        {"CIFS", "39 22 0:57 / /home rw,relatime - cifs //srv/home rw,vers=3.1.1,cache=strict,uid=1000",
         LockKind::Kernel},
        {"CIFS with nobrl", "40 22 0:58 / /home rw,relatime - cifs //srv/home rw,vers=3.0,nobrl,uid=1000",
         LockKind::LockFile},
        {"SMB3 with nobrl", "41 22 0:59 / /home rw - smb3 //srv/home rw,nobrl", LockKind::LockFile},
        {"FUSE", "42 22 0:60 / /home rw,nosuid,nodev - fuse.sshfs ann@srv:/home rw,user_id=1000",
         LockKind::Kernel},
        {"overlay",
         "43 22 0:61 / /home rw,relatime - overlay overlay "
         "rw,lowerdir=/l,upperdir=/u,workdir=/w",
         LockKind::Kernel},
        {"nolock on a file system that is no NFS", "44 22 0:62 / /home rw - ext4 /dev/sdc1 rw,nolock",
         LockKind::Kernel},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<MountEntry> mount = MountHolding(kRoot + c.line + "\n", "/home/ann");
        ASSERT_TRUE(mount);
        EXPECT_EQ(mount->MountPoint, "/home");
        EXPECT_EQ(LockKindOfMount(*mount), c.kind);
    }
}

TEST(MountLocksTest, TheMountHoldingAPathIsTheDeepestAndTheLastListed) {
    const std::string mountinfo = std::string(kRoot) +
                                  "50 22 0:70 / /home rw - ext4 /dev/sdb1 rw\n"
                                  "51 50 0:71 / /home/ann rw - nfs srv:/ann rw,nolock\n"
                                  "52 50 0:72 / /home/an rw - tmpfs tmpfs rw\n"
                                  "53 50 0:73 / /home/my\\040files rw - cifs //srv/files rw,nobrl\n"
                                  "54 22 0:74 / /mnt rw - nfs srv:/mnt rw,nolock\n"
                                  "55 54 0:75 / /mnt rw shared:9 master:2 - ext4 /dev/sdd1 rw\n"
                                  "56 22 0:76 / /srv/back\\134slash rw - nfs4 srv:/b rw,local_lock=flock\n";
    struct Case {
        const char* path;
        const char* mountPoint;
        LockKind kind;
    } const cases[] = {
        {"/home/ann/.local/state", "/home/ann", LockKind::LockFile},
        {"/home/ann", "/home/ann", LockKind::LockFile},
        // A mount point that only begins the same name holds nothing of it.
        {"/home/anne/state", "/home", LockKind::Kernel},
        {"/home/an/state", "/home/an", LockKind::Kernel},
        {"/home/my files/state", "/home/my files", LockKind::LockFile},
        {"/home/my\\040files", "/home", LockKind::Kernel},
        // Mounted over: the mount listed last is the one in sight.
        {"/mnt/x", "/mnt", LockKind::Kernel},
        {"/srv/back\\slash/x", "/srv/back\\slash", LockKind::LockFile},
        {"/usr", "/", LockKind::Kernel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::optional<MountEntry> mount = MountHolding(mountinfo, c.path);
        ASSERT_TRUE(mount);
        EXPECT_EQ(mount->MountPoint, c.mountPoint);
        EXPECT_EQ(LockKindOfMount(*mount), c.kind);
    }
}

TEST(MountLocksTest, LinesThatHoldNothingAreSkipped) {
    // No root listed (a chroot), a line cut short, a line without its separator.
    const std::string mountinfo = "60 1 0:80 / /data rw - ext4 /dev/sde1 rw\n"
                                  "61 60 0:81 / /data/nfs rw\n"
                                  "62 60 0:82 / /data/cut rw shared:1 nfs srv:/c rw,nolock\n";
    EXPECT_EQ(MountHolding(mountinfo, "/home/ann"), std::nullopt);
    const std::optional<MountEntry> mount = MountHolding(mountinfo, "/data/nfs/x");
    ASSERT_TRUE(mount);
    EXPECT_EQ(*mount, (MountEntry{"/data", "ext4", "rw,rw"}));
    EXPECT_EQ(MountHolding(mountinfo, "/data/cut")->MountPoint, "/data");
}

} // namespace
