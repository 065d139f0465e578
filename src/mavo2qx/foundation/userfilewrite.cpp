#include "foundation/userfilewrite.h"

#include "foundation/filedescriptor.h"
#include "foundation/fileio.h"

#include <cerrno>
#include <fcntl.h>
#include <posixfile/inplacewrite.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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
    return mavo::posixfile::WriteInPlace(fd.Get(), readable, st, bytes);
}
