#include "foundation/fileio.h"

#include "foundation/deferredsync.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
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

// The process umask, read without changing it (umask() would change it for every thread at once).
mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "Umask:") {
            unsigned value = 0;
            if (status >> std::oct >> value) {
                return static_cast<mode_t>(value & 0777);
            }
            break;
        }
        status.ignore(4096, '\n');
    }
    return 022;
}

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

} // namespace

std::error_code ReadFileBytes(const std::filesystem::path& file, std::string& bytes, std::size_t maxBytes) {
    CFileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    struct stat st {};
    if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0) {
        bytes.clear();
        return LastError();
    }
    if (S_ISDIR(st.st_mode)) {
        bytes.clear();
        return std::make_error_code(std::errc::is_a_directory);
    }
    if (st.st_size > 0 && static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        bytes.clear();
        return std::make_error_code(std::errc::file_too_large);
    }
    // A regular file is read straight into the string, over what it held before: a caller that reads many
    // files into one string has them neither copied twice nor its buffer cleared and filled each time.
    // Whatever the size said, the file is read to its end.
    if (S_ISREG(st.st_mode) && st.st_size > 0) {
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

std::error_code WriteFileAtomic(const std::filesystem::path& target, std::string_view bytes) {
    if (target.filename().empty()) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    CFileDescriptor fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.Get() < 0) {
        return LastError();
    }
    std::error_code ec;
    struct stat st {};
    const mode_t mode = ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 0777) : (0666 & ~CurrentUmask());
    if (!WriteAll(fd.Get(), bytes) || ::fchmod(fd.Get(), mode) != 0 ||
        (!IsSyncDeferred(folder) && ::fsync(fd.Get()) != 0)) {
        ec = LastError();
    } else if (!fd.Close()) {
        ec = LastError();
    } else if (::rename(temp.c_str(), target.c_str()) != 0) {
        ec = LastError();
    }
    if (ec) {
        fd.Close();
        ::unlink(temp.c_str());
    }
    return ec;
}
