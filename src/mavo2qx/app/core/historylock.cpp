#include "app/core/historylock.h"

#include "foundation/fileio.h"
#include "foundation/log.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Opens the lock file `file` for reading and writing (a lock of NFS or CIFS needs write access), making it
// where it is missing; `made` says whether this call made it. Closed (ec clear) when it vanished between the
// two opens; closed, with the reason in `ec`, when it cannot be opened or is no regular file.
CFileDescriptor OpenLockFile(const fs::path& file, bool& made, std::error_code& ec) {
    ec.clear();
    made = false;
    CFileDescriptor fd(
        ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644));
    if (fd.IsOpen()) {
        made = true;
        return fd;
    }
    if (errno != EEXIST) {
        ec = LastError();
        return fd;
    }
    // A folder, a FIFO, a device or a link is never opened: nothing of ours stands there.
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) {
        if (errno != ENOENT)
            ec = LastError();
        return fd;
    }
    if (!S_ISREG(st.st_mode)) {
        ec = S_ISDIR(st.st_mode) ? std::make_error_code(std::errc::is_a_directory) : NotRegularFileError();
        return fd;
    }
    fd = CFileDescriptor(::open(file.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.IsOpen()) {
        // Removed, or replaced by a link, since it was looked at: looked at again.
        if (errno != ENOENT && errno != ELOOP)
            ec = LastError();
        return fd;
    }
    if (::fstat(fd.Get(), &st) != 0)
        ec = LastError();
    else if (!S_ISREG(st.st_mode))
        ec = NotRegularFileError();
    if (ec)
        fd.Close();
    return fd;
}

// The text a lock file holds (a holder may be writing it).
std::string TextOf(int fd) {
    std::string text(512, '\0');
    const ssize_t n = ::pread(fd, text.data(), text.size(), 0);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return text;
}

} // namespace

std::optional<CHistoryLock> CHistoryLock::Take(const fs::path& file, const Waits& waits,
                                               std::error_code& ec) {
    const LockKind kind = waits.Kind.value_or(LockKindOf(file.parent_path()));
    std::optional<CHistoryLock> lock =
        kind == LockKind::Kernel ? TakeKernelLock(file, waits, ec) : TakeLockFile(file, waits, 0, ec);
    if (!lock)
        MAVO_LOG_WARN(file.string() << ": " << ec.message() << "; the history is used without its lock");
    return lock;
}

std::optional<CHistoryLock> CHistoryLock::TakeKernelLock(const fs::path& file, const Waits& waits,
                                                         std::error_code& ec) {
    for (;;) {
        bool made = false;
        CFileDescriptor fd = OpenLockFile(file, made, ec);
        if (ec)
            return std::nullopt;
        if (!fd.IsOpen())
            continue;
        std::error_code lockEc;
        std::optional<CFileLock> lock = CFileLock::Lock(fd, false, lockEc);
        std::string holder;
        const Clock::time_point begun = Clock::now();
        if (!lock && lockEc == std::errc::resource_unavailable_try_again) {
            holder = InOneLine(TextOf(fd.Get()));
            lock = CFileLock::Lock(fd, true, lockEc);
        }
        if (!lock) {
            // Refused here (a transient ENOLCK, say), where the file system locks for every run: the lock
            // file alone is taken, as where the file system does not lock, and a run that gets the flock
            // finds that file at the name and waits for it. The empty file this run made is no lock of
            // either kind: it goes, and the lock file is made again whole.
            MAVO_LOG_INFO(file.string()
                          << ": " << lockEc.message() << "; the history's lock is its lock file alone");
            struct stat ours {};
            struct stat named {};
            if (made && ::fstat(fd.Get(), &ours) == 0 && ::lstat(file.c_str(), &named) == 0 &&
                named.st_dev == ours.st_dev && named.st_ino == ours.st_ino)
                ::unlink(file.c_str());
            fd.Close();
            return TakeLockFile(file, waits, 0, ec);
        }
        if (const Clock::duration waited = Clock::now() - begun; waited >= waits.Tell)
            MAVO_LOG_WARN("Waited " << std::chrono::duration_cast<std::chrono::seconds>(waited).count()
                                    << " s for the history: " << file.string() << " was held by " << holder);
        // The holder this one waited for removed the file before it let go: the lock is had when the name
        // still leads to the file locked.
        const int locked = lock->Descriptor();
        struct stat opened {};
        struct stat named {};
        if (::fstat(locked, &opened) != 0 || (::lstat(file.c_str(), &named) != 0 && errno != ENOENT)) {
            ec = LastError();
            return std::nullopt;
        }
        if (opened.st_nlink == 0 || named.st_dev != opened.st_dev || named.st_ino != opened.st_ino)
            continue;
        // A lock file that a run holds alone, without flock (its flock was refused), is its lock all the
        // same: waited for, and judged, as the runs of that kind wait for it. Such a run makes a file of its
        // own and never writes into another's: the file this run made is no such lock.
        std::string was(made ? 0 : 4096, '\0');
        ssize_t n = 0;
        if (!made) {
            do
                n = ::pread(locked, was.data(), was.size(), 0);
            while (n < 0 && errno == EINTR);
        }
        if (n < 0) {
            ec = LastError();
            return std::nullopt;
        }
        was.resize(static_cast<std::size_t>(n));
        if (HeldAlone(was)) {
            lock.reset();
            return TakeLockFile(file, waits, 0, ec);
        }
        // Who holds it, for whoever looks; the lock holds whether this is written or not.
        const std::string text = TakingText(false);
        if (::ftruncate(locked, 0) != 0 ||
            ::pwrite(locked, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
            MAVO_LOG_INFO(file.string()
                          << ": " << LastError().message() << "; the lock does not name its run");
        return CHistoryLock(file, CFileDescriptor(), std::move(lock), opened.st_dev, opened.st_ino);
    }
}

CHistoryLock::CHistoryLock(CHistoryLock&& other) noexcept
    : m_file(std::exchange(other.m_file, {})), m_fd(std::move(other.m_fd)), m_lock(std::move(other.m_lock)),
      m_device(other.m_device), m_inode(other.m_inode) {}

CHistoryLock& CHistoryLock::operator=(CHistoryLock&& other) noexcept {
    if (this != &other) {
        Release();
        m_file = std::exchange(other.m_file, {});
        m_fd = std::move(other.m_fd);
        m_lock = std::move(other.m_lock);
        m_device = other.m_device;
        m_inode = other.m_inode;
    }
    return *this;
}

CHistoryLock::~CHistoryLock() {
    Release();
}

CHistoryLock::Holding CHistoryLock::Held(std::error_code& ec) const {
    ec.clear();
    if (m_file.empty())
        return Holding::No;
    struct stat st {};
    if (::lstat(m_file.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return Holding::No;
        ec = LastError();
        return Holding::CannotTell;
    }
    return st.st_dev == m_device && st.st_ino == m_inode ? Holding::Yes : Holding::No;
}

void CHistoryLock::Release() {
    if (m_file.empty())
        return;
    // Removed while the lock is still held: a waiter that locks the file after this finds it gone.
    std::error_code ec;
    switch (Held(ec)) {
    case Holding::Yes:
        ::unlink(m_file.c_str());
        break;
    case Holding::No:
        // A lock taken over meanwhile is its new holder's; this one's file may stand under the private name
        // a takeover by mistake moved it to.
        if (!RemoveMovedAside())
            MAVO_LOG_WARN(m_file.string() << " was taken over while this run held it");
        break;
    case Holding::CannotTell:
        MAVO_LOG_WARN(m_file.string() << ": " << ec.message() << "; the lock file is left as it is");
        break;
    }
    m_file.clear();
    m_lock.reset();
    m_fd.Close();
}
