#include "foundation/fileio.h"

#include "foundation/deferredsync.h"
#include "foundation/filedescriptor.h"
#include "foundation/fileutil.h"
#include "foundation/log.h"
#include "foundation/owntemp.h"
#include "foundation/pathjoin.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <posixfile/endoflinks.h>
#include <sys/stat.h>
#include <unistd.h>

std::error_code LastError() {
    return {errno, std::generic_category()};
}

namespace {

thread_local CWriteFailureNote* t_writeNote = nullptr;

class CFileReadCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "file read"; }
    std::string message(int) const override { return "not a regular file"; }
};

} // namespace

bool IsOutOfMemory(const std::error_code& error) {
    return error == std::errc::not_enough_memory || error == std::errc::no_buffer_space;
}

void ThrowIfOutOfMemory(const std::error_code& error) {
    if (IsOutOfMemory(error))
        throw std::bad_alloc();
}

namespace {

int OpenAgainWhenInterrupted(const char* path, int flags, int dir) {
    for (;;) {
        const int fd = ::openat(dir, path, flags);
        if (fd >= 0 || errno != EINTR)
            return fd;
    }
}

ssize_t ReadAgainWhenInterrupted(int fd, void* buffer, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(fd, buffer, size);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

} // namespace

int OpenToRead(const char* path, int flags, int dir) {
    const int fd = OpenAgainWhenInterrupted(path, flags, dir);
    if (fd < 0)
        ThrowIfOutOfMemory(LastError());
    return fd;
}

ssize_t ReadSome(int fd, void* buffer, std::size_t size) {
    const ssize_t n = ReadAgainWhenInterrupted(fd, buffer, size);
    if (n < 0)
        ThrowIfOutOfMemory(LastError());
    return n;
}

int SyncToDisk(int fd) {
    int rc = 0;
    do
        rc = ::fsync(fd);
    while (rc != 0 && errno == EINTR);
    return rc;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd ready{fd, POLLOUT, 0};
                if (::poll(&ready, 1, -1) >= 0 || errno == EINTR)
                    continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::error_code NotRegularFileError() {
    static const CFileReadCategory category;
    return {1, category};
}

bool IsNotFound(const std::error_code& error) {
    return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
}

bool IsReadError(const std::error_code& error) {
    return error && !IsNotFound(error) && error != std::errc::is_a_directory &&
           error != NotRegularFileError();
}

bool IsAbsent(const std::filesystem::path& file) {
    struct stat st {};
    return file.empty() || (::stat(file.c_str(), &st) != 0 && IsNotFound(LastError()));
}

std::error_code RegularFileProblem(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        return LastError();
    if (S_ISDIR(st.st_mode))
        return std::make_error_code(std::errc::is_a_directory);
    return S_ISREG(st.st_mode) ? std::error_code() : NotRegularFileError();
}

std::error_code ReadFileBytes(const std::filesystem::path& file, std::string& bytes, std::size_t maxBytes) {
    const std::error_code ec = ReadSystemFile(file, bytes, maxBytes);
    ThrowIfOutOfMemory(ec);
    return ec;
}

std::error_code ReadSystemFile(const std::filesystem::path& file, std::string& bytes, std::size_t maxBytes) {
    // O_NONBLOCK: opening a FIFO would otherwise wait for a writer. It changes nothing for a regular file.
    CFileDescriptor fd(
        OpenAgainWhenInterrupted(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, AT_FDCWD));
    struct stat st {};
    if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0) {
        const std::error_code ec = LastError();
        bytes.clear();
        return ec;
    }
    if (S_ISDIR(st.st_mode)) {
        bytes.clear();
        return std::make_error_code(std::errc::is_a_directory);
    }
    if (!S_ISREG(st.st_mode)) {
        bytes.clear();
        return NotRegularFileError();
    }
    if (st.st_size > 0 && static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        bytes.clear();
        return std::make_error_code(std::errc::file_too_large);
    }
    // The file is read straight into the string, over what it held before: a caller that reads many files
    // into one string has them neither copied twice nor its buffer cleared and filled each time. Whatever
    // the size said (0 for the files of /proc), the file is read to its end.
    if (st.st_size > 0) {
        bytes.resize(static_cast<std::size_t>(st.st_size));
    } else {
        bytes.clear();
    }
    std::size_t size = 0;
    char buffer[65536];
    for (;;) {
        const bool direct = size < bytes.size();
        const ssize_t n = direct
                              ? ReadAgainWhenInterrupted(fd.Get(), bytes.data() + size, bytes.size() - size)
                              : ReadAgainWhenInterrupted(fd.Get(), buffer, sizeof buffer);
        if (n == 0) {
            break;
        }
        if (n < 0) {
            const std::error_code ec = LastError();
            bytes.clear();
            return ec;
        }
        if (direct) {
            size += static_cast<std::size_t>(n);
        } else {
            bytes.append(buffer, static_cast<std::size_t>(n));
            size = bytes.size();
        }
        if (size > maxBytes) {
            bytes.clear();
            return std::make_error_code(std::errc::file_too_large);
        }
    }
    bytes.resize(size);
    return {};
}

CWriteFailureNote::CWriteFailureNote() : m_previous(t_writeNote) {
    t_writeNote = this;
}

CWriteFailureNote::~CWriteFailureNote() {
    t_writeNote = m_previous;
}

std::error_code MakeFolderForWrites(const std::filesystem::path& folder) {
    // The folder a run made for its work is never made again here, should it be gone.
    const std::error_code ec = MakeFolders(folder);
    if (ec && t_writeNote != nullptr)
        t_writeNote->Note(folder, ec);
    return ec;
}

bool IsOwnWriteFailure(const WriteFailure& failed, const std::filesystem::path& folder) {
    return failed.ReadBack || IsBelow(failed.File, folder);
}

void NoteReadBackFailure(const std::filesystem::path& file, std::error_code reason) {
    if (t_writeNote != nullptr)
        t_writeNote->Note(file, reason, true);
}

std::error_code WriteFileAtomic(const std::filesystem::path& target, std::string_view bytes) {
    CAtomicFileWriter file(target);
    if (const std::error_code ec = file.Write(bytes)) {
        return ec;
    }
    return file.Commit();
}

CAtomicFileWriter::CAtomicFileWriter(const std::filesystem::path& target, Kind kind)
    : m_target(target), m_kind(kind) {
    if (target.filename().empty()) {
        Fail(std::make_error_code(std::errc::invalid_argument));
        return;
    }
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    // A file written into a folder that was just made for the work goes with that folder; one written beside
    // other files is held locked while it is written, so that a later run removes it (RemoveOwnLeftovers)
    // only when the run writing it has ended.
    const bool held = !IsSyncDeferred(folder);
    for (int attempt = 0; attempt < 10; ++attempt) {
        m_fd = CreateOwnTempFile(folder, target.filename().string(), m_temp);
        if (m_fd < 0) {
            m_temp.clear();
            Fail(LastError());
            return;
        }
        if (!held)
            return;
        switch (HoldTemp()) {
        case TempHold::Held:
            return;
        case TempHold::Taken:
            // A later run took it for a leftover between its creation and the lock: made anew.
            Discard();
            continue;
        case TempHold::Refused:
            Discard();
            MakeTempInOwnFolder(folder);
            return;
        }
    }
    Fail(std::make_error_code(std::errc::resource_unavailable_try_again));
}

CAtomicFileWriter::TempHold CAtomicFileWriter::HoldTemp() {
    // A descriptor of its own for the lock, closed only after the rename: closing the written one is what
    // reports a failed write-back on some file systems, and it must happen before the rename.
    CFileDescriptor second(::fcntl(m_fd, F_DUPFD_CLOEXEC, 0));
    if (!second.IsOpen())
        return TempHold::Refused;
    std::error_code ec;
    m_tempLock = CFileLock::Lock(second, false, ec);
    if (!m_tempLock)
        return ec == std::errc::resource_unavailable_try_again ? TempHold::Taken : TempHold::Refused;
    struct stat st {};
    return ::fstat(m_fd, &st) != 0 || st.st_nlink > 0 ? TempHold::Held : TempHold::Taken;
}

bool CAtomicFileWriter::MakeTempInOwnFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::optional<COwnFolder> own = COwnFolder::Create(folder, ".writing", 0700, true, ec);
    if (!own) {
        Fail(ec);
        return false;
    }
    m_tempFolder = std::make_unique<COwnFolder>(std::move(*own));
    m_fd = CreateOwnTempFile(m_tempFolder->Path(), m_target.filename().string(), m_temp);
    if (m_fd < 0) {
        m_temp.clear();
        Fail(LastError());
        return false;
    }
    return true;
}

void CAtomicFileWriter::Fail(std::error_code ec) {
    m_error = ec;
    Discard();
    // A scratch file is made again whenever it is needed: its failure is nobody's reason to fail.
    if (t_writeNote != nullptr && m_kind == Kind::Durable) {
        t_writeNote->Note(m_target, ec);
    }
}

CAtomicFileWriter::~CAtomicFileWriter() {
    Discard();
}

void CAtomicFileWriter::Discard() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.empty()) {
        ::unlink(m_temp.c_str());
        m_temp.clear();
    }
    m_tempLock.reset();
    m_tempFolder.reset();
}

std::error_code CAtomicFileWriter::Write(std::string_view bytes) {
    if (!m_error && !WriteAll(m_fd, bytes)) {
        Fail(LastError());
    }
    return m_error;
}

std::error_code CAtomicFileWriter::Commit() {
    if (m_error) {
        return m_error;
    }
    if (m_fd < 0) {
        return std::make_error_code(std::errc::bad_file_descriptor); // committed before
    }
    const std::filesystem::path folder = m_target.has_parent_path() ? m_target.parent_path() : ".";
    // A file that is replaced keeps its permission bits; a new one has those it was created with.
    struct stat st {};
    const bool replaces = ::stat(m_target.c_str(), &st) == 0;
    if ((!replaces || ::fchmod(m_fd, st.st_mode & 0777) == 0) &&
        (m_kind == Kind::Scratch || IsSyncDeferred(folder) || SyncToDisk(m_fd) == 0)) {
        const int rc = ::close(m_fd);
        m_fd = -1;
        if (rc == 0 && ::rename(m_temp.c_str(), m_target.c_str()) == 0) {
            m_temp.clear();
            m_tempLock.reset();
            m_tempFolder.reset();
            return {};
        }
    }
    Fail(LastError());
    return m_error;
}

std::filesystem::path LinkedFile(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    const fs::path at = mavo::posixfile::EndOfLinks(file.c_str());
    if (at.empty() || at == file)
        return file;
    std::error_code ec;
    const fs::file_type type = fs::symlink_status(at, ec).type();
    if (type == fs::file_type::regular)
        return at;
    // A link to a file not made yet: the file is made where the link points, when that folder exists.
    if (type == fs::file_type::not_found && fs::is_directory(at.parent_path(), ec))
        return at;
    return file;
}

void IgnoreFileSizeLimitSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

namespace {
void DropBrokenPipeSignal(int) {}
} // namespace

void CatchBrokenPipeSignal() {
    struct sigaction action {};
    action.sa_handler = DropBrokenPipeSignal;
    sigemptyset(&action.sa_mask);
    // Nothing else the process waits for is interrupted by it.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGPIPE, &action, nullptr);
}
