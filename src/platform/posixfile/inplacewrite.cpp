#include "posixfile/inplacewrite.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace mavo::posixfile {

namespace {

std::error_code LastError() {
    return {errno, std::generic_category()};
}

// Moves `size` bytes from the start of the file with `io` (pread or pwrite), however many calls it takes.
template <class Io, class Byte>
bool AllFromStart(Io io, int fd, Byte* data, std::size_t size) {
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = io(fd, data + done, size - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) {
            // The file ended early (read) or took nothing (write): no errno of its own.
            errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

bool FitsSizeLimit(std::uint64_t size) {
    rlimit limit{};
    return ::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
           size <= limit.rlim_cur;
}

bool ReadFromStart(int fd, char* data, std::size_t size) {
    return AllFromStart(::pread, fd, data, size);
}

bool WriteFromStart(int fd, std::string_view bytes) {
    return AllFromStart(::pwrite, fd, bytes.data(), bytes.size());
}

bool WriteWhole(int fd, std::string_view bytes) {
    return WriteFromStart(fd, bytes) && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 &&
           ::fsync(fd) == 0;
}

std::error_code WriteInPlace(int fd, bool readable, const struct stat& file, std::string_view bytes) {
    if (file.st_size < 0 || !FitsSizeLimit(bytes.size()) ||
        !FitsSizeLimit(static_cast<std::uint64_t>(file.st_size)))
        return std::make_error_code(std::errc::file_too_large);
    // An empty file is put back by cutting it to nothing; any other needs its old bytes.
    if (!readable && file.st_size > 0)
        return std::make_error_code(std::errc::permission_denied);
    std::string old(static_cast<std::size_t>(file.st_size), '\0');
    if (!ReadFromStart(fd, old.data(), old.size()))
        return LastError();
#if defined(__linux__)
    // File systems without preallocation are written all the same; a copy-on-write file system may still
    // run out of room during the write.
    if (!bytes.empty() && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes.size())) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS)
        return LastError();
#endif
    if (WriteWhole(fd, bytes))
        return {};
    const std::error_code failed = LastError();
    (void)WriteWhole(fd, old);
    return failed;
}

} // namespace mavo::posixfile
