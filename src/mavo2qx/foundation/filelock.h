// Advisory locks (flock) that keep processes of the program apart: the history file, which several
// conversions append to at once, and the folder a conversion builds. A lock is held while its object lives
// and is released when the process ends, however it ends.
#pragma once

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
    // Locks a folder without waiting: resource_unavailable_try_again when another process holds it.
    static std::optional<CFileLock> TryLockFolder(const std::filesystem::path& folder, std::error_code& ec);

    CFileLock(CFileLock&& other) noexcept;
    CFileLock& operator=(CFileLock&& other) noexcept;
    CFileLock(const CFileLock&) = delete;
    CFileLock& operator=(const CFileLock&) = delete;
    ~CFileLock();

private:
    explicit CFileLock(int fd) : m_fd(fd) {}

    int m_fd = -1;
};
