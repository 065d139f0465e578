// Which lock keeps the program's processes apart in a folder: that is the file system's to say, by its type
// and the options it was mounted with, so that every run that uses the folder takes the same kind of lock.
// Most file systems lock for everyone who uses them (flock). NFS mounted with `nolock`, or with
// `local_lock=flock` or `local_lock=all`, and CIFS mounted with `nobrl` grant flock on the client alone: a
// run on another machine that shares the folder never sees it, and there a lock must be a file that only
// one process can make (O_CREAT|O_EXCL, which NFS keeps from version 3 on).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

enum class LockKind {
    Kernel,   // flock keeps out every process that uses the file system
    LockFile, // flock keeps out the processes of this machine only: a lock is a file made with O_EXCL
};

// One mount, as a line of /proc/self/mountinfo describes it.
struct MountEntry {
    std::string MountPoint; // with the escapes of the line (\040 for a space ...) undone
    std::string Type;       // "ext4", "nfs4", "fuse.sshfs"
    std::string Options;    // the mount's options, then its file system's, joined by commas

    bool operator==(const MountEntry&) const = default;
};

// The mount that holds `path` (absolute, its links resolved) among the lines of `mountinfo`: the one whose
// mount point is the longest that lies above it, and of mounts at the same point the last one listed, which
// is the one on top. nullopt when no line holds it.
std::optional<MountEntry> MountHolding(std::string_view mountinfo, std::string_view path);

// The lock of the file system of `mount`.
LockKind LockKindOfMount(const MountEntry& mount);

// The lock of the file system that holds `folder`, as /proc/self/mountinfo tells it; Kernel where that
// cannot be read or does not hold the folder (a lock file is still waited for, see historylock.h).
LockKind LockKindOf(const std::filesystem::path& folder);
