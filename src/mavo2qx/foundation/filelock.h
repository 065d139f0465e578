// Advisory locks (flock) that keep processes of the program apart: the history file, which several
// conversions append to at once, the folder a conversion builds and the temporary files a run writes. A lock
// is held while its object lives and is released when the process ends, however it ends.
//
// Only regular files opened for writing are locked: on NFS and CIFS flock is emulated with byte-range locks,
// which need write access. Some file systems refuse locks altogether (NFS without its lock daemon: ENOLCK;
// others EBADF, EOPNOTSUPP or EINVAL): IsLockRefused tells, and a caller then goes on without the lock, since
// a lock must never be the reason that work fails.
#pragma once

#include "foundation/filedescriptor.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <system_error>

class CFileLock {
public:
    // Locks the lock file `file`, creating it when it is missing, and waits at most `wait` for another
    // process to release it. A lock file that is not a regular file (a FIFO, a folder, a link) is never
    // opened through: not_supported; a lock still held after `wait`: timed_out.
    static std::optional<CFileLock> LockFile(const std::filesystem::path& file,
                                             std::chrono::milliseconds wait, std::error_code& ec);
    // Locks the open regular file `fd` (opened for writing), which the lock takes over when it succeeds.
    // With `wait` it waits for as long as another process holds the lock; without,
    // resource_unavailable_try_again when one does.
    static std::optional<CFileLock> Lock(CFileDescriptor& fd, bool wait, std::error_code& ec);

    CFileLock(CFileLock&&) noexcept = default;
    CFileLock& operator=(CFileLock&&) noexcept = default;
    CFileLock(const CFileLock&) = delete;
    CFileLock& operator=(const CFileLock&) = delete;
    ~CFileLock() = default;

    // The locked file's descriptor, open for reading and writing (LockFile) or as it was given (Lock).
    int Descriptor() const { return m_fd.Get(); }

private:
    explicit CFileLock(CFileDescriptor fd) : m_fd(std::move(fd)) {}

    CFileDescriptor m_fd;
};

// Whether a lock failed because the file system does not lock (rather than because another process holds
// the lock or the file cannot be opened).
bool IsLockRefused(const std::error_code& ec);
