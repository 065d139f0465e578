#include "foundation/fileio.h"

#include "foundation/deferredsync.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::error_code LastError() {
    return {errno, std::generic_category()};
}

class CFileDescriptor {
public:
    explicit CFileDescriptor(int fd) : m_fd(fd) {}
    ~CFileDescriptor() { Close(); }
    CFileDescriptor(const CFileDescriptor&) = delete;
    CFileDescriptor& operator=(const CFileDescriptor&) = delete;
    int Get() const { return m_fd; }
    // Closes now; a failing close after a write means the data may not have reached the file.
    bool Close() {
        if (m_fd < 0) {
            return true;
        }
        const int rc = ::close(m_fd);
        m_fd = -1;
        return rc == 0;
    }

private:
    int m_fd;
};

// Creates a new file of a name not yet taken, "<base>" and a random ending, with the mode a new file of the
// program gets: 0666 less the umask, which the system applies itself (reading the umask would change it
// for every thread at once).
int CreateUniqueFile(const std::string& base, std::string& name) {
    static constexpr char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = base;
        std::uint64_t bits = (static_cast<std::uint64_t>(random()) << 32) | random();
        for (int i = 0; i < 10; ++i, bits /= sizeof kDigits - 1)
            name += kDigits[bits % (sizeof kDigits - 1)];
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

thread_local CWriteFailureNote* t_writeNote = nullptr;

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

class CFileReadCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "file read"; }
    std::string message(int) const override { return "not a regular file"; }
};

} // namespace

std::error_code NotRegularFileError() {
    static const CFileReadCategory category;
    return {1, category};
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
    // O_NONBLOCK: opening a FIFO would otherwise wait for a writer. It changes nothing for a regular file.
    CFileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat st {};
    if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0) {
        bytes.clear();
        return LastError();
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
        const ssize_t n = direct ? ::read(fd.Get(), bytes.data() + size, bytes.size() - size)
                                 : ::read(fd.Get(), buffer, sizeof buffer);
        if (n == 0) {
            break;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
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
    std::string hidden = target.filename().string();
    hidden.insert(hidden.begin(), '.');
    hidden += '.';
    m_fd = CreateUniqueFile((folder / hidden).string(), m_temp);
    if (m_fd < 0) {
        m_temp.clear();
        Fail(LastError());
    }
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
        (m_kind == Kind::Scratch || IsSyncDeferred(folder) || ::fsync(m_fd) == 0)) {
        const int rc = ::close(m_fd);
        m_fd = -1;
        if (rc == 0 && ::rename(m_temp.c_str(), m_target.c_str()) == 0) {
            m_temp.clear();
            return {};
        }
    }
    Fail(LastError());
    return m_error;
}
