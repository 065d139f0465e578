#include "foundation/userfilewrite.h"

#include "foundation/filedescriptor.h"
#include "foundation/fileio.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::error_code LastError() {
    return {errno, std::generic_category()};
}

// Whether this process may write a file of `size` bytes: a write past the file size limit stops part way.
bool FitsSizeLimit(std::uintmax_t size) {
    rlimit limit{};
    return ::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
           size <= limit.rlim_cur;
}

// Moves `size` bytes from the start of the file with `io` (pread or pwrite), however many calls it takes.
template <class Io, class Byte>
bool AllFromStart(Io io, int fd, Byte* data, std::size_t size) {
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = io(fd, data + done, size - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteWhole(int fd, std::string_view bytes) {
    return AllFromStart(::pwrite, fd, bytes.data(), bytes.size()) &&
           ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && ::fsync(fd) == 0;
}

// Whether a new file made in `folder` in place of `file` would be the same to its users: one name only, and
// the same owner and group as the new file would get (the caller's, or the folder's group in a set-group-id
// folder); and whether the caller may make a file in the folder at all.
bool ReplaceableBeside(const std::filesystem::path& folder, const struct stat& file) {
    struct stat dir {};
    if (file.st_nlink != 1 || ::stat(folder.c_str(), &dir) != 0)
        return false;
    const gid_t newGroup = (dir.st_mode & S_ISGID) != 0 ? dir.st_gid : ::getegid();
    return file.st_uid == ::geteuid() && file.st_gid == newGroup &&
           ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// The new content written through the open descriptor. The old content is read first (when the descriptor
// may read) and written back when the new one cannot be written whole; the size limit must allow both, and
// the room for the new content is taken before the old is touched, so that a full disk fails the write while
// the file is still whole.
std::error_code WriteInPlace(int fd, bool readable, const struct stat& file, std::string_view bytes) {
    if (!FitsSizeLimit(bytes.size()) || file.st_size < 0 ||
        !FitsSizeLimit(static_cast<std::uintmax_t>(file.st_size)))
        return std::make_error_code(std::errc::file_too_large);
    std::optional<std::string> old;
    if (readable) {
        old.emplace(static_cast<std::size_t>(file.st_size), '\0');
        if (!AllFromStart(::pread, fd, old->data(), old->size()))
            return LastError();
    }
    // File systems without preallocation are written all the same; a copy-on-write file system may still
    // run out of room during the write.
    if (!bytes.empty() && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes.size())) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS)
        return LastError();
    if (WriteWhole(fd, bytes))
        return {};
    const std::error_code failed = LastError();
    if (old)
        (void)WriteWhole(fd, *old);
    return failed;
}

} // namespace

std::error_code WriteUserFile(const std::filesystem::path& file, std::string_view bytes) {
    const std::filesystem::path target = LinkedFile(file);
    if (const std::error_code problem = RegularFileProblem(target);
        problem && problem != std::errc::no_such_file_or_directory)
        return problem;
    // The system says whether the user may write the file: it is opened for writing, as a save in place
    // opens it, and for reading as well where the user may, so that its old content is at hand. O_NONBLOCK:
    // a FIFO put there meanwhile would wait for a reader.
    const int flags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    CFileDescriptor fd(::open(target.c_str(), flags | O_RDWR));
    const bool readable = fd.IsOpen();
    if (!fd.IsOpen() && errno == EACCES)
        fd = CFileDescriptor(::open(target.c_str(), flags | O_WRONLY));
    if (!fd.IsOpen())
        return errno == ENOENT ? WriteFileAtomic(target, bytes) : LastError();
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0)
        return LastError();
    if (!S_ISREG(st.st_mode))
        return NotRegularFileError();
    // Replaced by a new file only where that file is the same to its users; else written in place: a second
    // name would keep the old content, the file of another owner would become the updater's, and a folder
    // that takes no new file would refuse a file the user may write.
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    if (ReplaceableBeside(folder, st))
        return WriteFileAtomic(target, bytes);
    return WriteInPlace(fd.Get(), readable, st, bytes);
}
