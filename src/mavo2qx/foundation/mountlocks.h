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
#include <sys/types.h>
#include <system_error>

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

// The mount that holds the files of device `device` (st_dev) among the lines of `mountinfo`: of the lines
// of that device the last one, which is the one on top (a mount over a folder hides what was mounted below
// it, whose files have another device). nullopt when no line is of that device.
std::optional<MountEntry> MountHolding(std::string_view mountinfo, dev_t device);

// The lock of the file system of `mount`.
LockKind LockKindOfMount(const MountEntry& mount);

// The lock of the file system that holds `folder`: by its mount's line in /proc/self/mountinfo; where that
// cannot be read or has no line of the folder's device, by the file system's type (statfs), which tells all
// but of NFS and CIFS, whose kind hangs on their options. nullopt, with the reason in `ec`, when the kind
// cannot be told: the folder cannot be looked at (its error), or it lies on NFS or CIFS and its mount's line
// cannot be had (no_lock_available; the log says why). A run must then take no lock of either kind, for the
// other runs take one of them.
std::optional<LockKind> LockKindOf(const std::filesystem::path& folder, std::error_code& ec);
std::optional<LockKind> LockKindOf(const std::filesystem::path& folder);
