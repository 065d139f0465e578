/*
 * Takes the program's advisory locks. LockFile opens a lock file by path, creating it when
 * missing, checks that it is a regular file and polls flock until a deadline; Lock locks a
 * descriptor already open, blocking or not. IsLockRefused separates a file system that does not
 * lock from a lock that is held.
 */
#include "foundation/filelock.h"

#include "foundation/fileio.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>

bool IsLockRefused(const std::error_code& ec) {
    if (ec.category() != std::generic_category())
        return false;
    switch (ec.value()) {
    case EBADF:
    case ENOLCK:
    case EOPNOTSUPP:
    case EINVAL:
        return true;
    default:
        return false;
    }
}

std::optional<CFileLock> CFileLock::LockFile(const std::filesystem::path& file,
                                             std::chrono::milliseconds wait, std::error_code& ec) {
    ec.clear();
    // O_NONBLOCK: a FIFO put in the lock file's place must not hold the program at open.
    CFileDescriptor fd(
        ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600));
    if (!fd.IsOpen()) {
        // With O_NOFOLLOW, ELOOP means the last name is a link, which is refused like any lock
        // file that is no regular file.
        ec = errno == ELOOP ? std::make_error_code(std::errc::not_supported) : LastError();
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) {
        ec = LastError();
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        ec = std::make_error_code(std::errc::not_supported);
        return std::nullopt;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0)
            return CFileLock(std::move(fd));
        if (errno != EWOULDBLOCK && errno != EINTR) {
            ec = LastError();
            return std::nullopt;
        }
        // With `wait` of zero, exactly one attempt is made before timed_out.
        if (std::chrono::steady_clock::now() >= deadline) {
            ec = std::make_error_code(std::errc::timed_out);
            return std::nullopt;
        }
        // Polled every 5 ms instead of blocking, so that the wait stays bounded.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::optional<CFileLock> CFileLock::Lock(CFileDescriptor& fd, bool wait, std::error_code& ec) {
    ec.clear();
    int rc;
    do
        rc = ::flock(fd.Get(), wait ? LOCK_EX : LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    // EWOULDBLOCK can only come without `wait`.
    if (rc != 0) {
        ec = errno == EWOULDBLOCK ? std::make_error_code(std::errc::resource_unavailable_try_again)
                                  : LastError();
        return std::nullopt;
    }
    // Only on success is `fd` moved out; on failure the caller still owns it.
    return CFileLock(std::move(fd));
}
