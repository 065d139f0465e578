#include "foundation/filelock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

std::error_code LastError() {
    return {errno, std::generic_category()};
}

} // namespace

std::optional<CFileLock> CFileLock::LockFile(const std::filesystem::path& file,
                                             std::chrono::milliseconds wait, std::error_code& ec) {
    ec.clear();
    // O_NONBLOCK: a FIFO put in the lock file's place must not hold the program at open.
    const int fd =
        ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) {
        ec = errno == ELOOP ? std::make_error_code(std::errc::not_supported) : LastError();
        return std::nullopt;
    }
    CFileLock lock(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ec = LastError();
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        ec = std::make_error_code(std::errc::not_supported);
        return std::nullopt;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return lock;
        if (errno != EWOULDBLOCK && errno != EINTR) {
            ec = LastError();
            return std::nullopt;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            ec = std::make_error_code(std::errc::timed_out);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::optional<CFileLock> CFileLock::TryLockFolder(const std::filesystem::path& folder, std::error_code& ec) {
    ec.clear();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        ec = LastError();
        return std::nullopt;
    }
    CFileLock lock(fd);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ec = errno == EWOULDBLOCK ? std::make_error_code(std::errc::resource_unavailable_try_again)
                                  : LastError();
        return std::nullopt;
    }
    return lock;
}

CFileLock::CFileLock(CFileLock&& other) noexcept : m_fd(other.m_fd) {
    other.m_fd = -1;
}

CFileLock& CFileLock::operator=(CFileLock&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

CFileLock::~CFileLock() {
    if (m_fd >= 0)
        ::close(m_fd);
}
