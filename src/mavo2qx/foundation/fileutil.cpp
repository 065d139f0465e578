#include "foundation/fileutil.h"

#include "foundation/filedescriptor.h"
#include "foundation/fileio.h"
#include "foundation/owntemp.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

fs::path GetFullPath(const fs::path& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    return ec ? fs::path() : absolute.lexically_normal();
}

std::string TrimPathSeparator(std::string_view path) {
    while (!path.empty() && path.back() == '/') {
        path.remove_suffix(1);
    }
    return std::string(path);
}

namespace {

// Opens without waiting on a FIFO put in place meanwhile; only a regular file is kept. A file opened only
// for reading is opened as every file the program reads is (OpenToRead).
CFileDescriptor OpenRegular(const fs::path& file, int flags, mode_t mode, struct stat& st,
                            std::error_code& ec) {
    flags |= O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    CFileDescriptor fd((flags & (O_ACCMODE | O_CREAT)) == O_RDONLY ? OpenToRead(file.c_str(), flags)
                                                                   : ::open(file.c_str(), flags, mode));
    if (!fd.IsOpen() || ::fstat(fd.Get(), &st) != 0) {
        ec = LastError();
        ThrowIfOutOfMemory(ec);
        return CFileDescriptor();
    }
    if (!S_ISREG(st.st_mode)) {
        ec = NotRegularFileError();
        return CFileDescriptor();
    }
    return fd;
}

// The rest of `in` appended to `out` by read and write, where the system cannot copy between the two.
// `readFailed` tells whose error a failure is.
std::error_code CopyByReading(int in, int out, bool& readFailed) {
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ReadSome(in, buffer, sizeof buffer);
        readFailed = got < 0;
        if (got <= 0)
            return readFailed ? LastError() : std::error_code();
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                return LastError();
            done += put;
        }
    }
}

// Copies the regular file `from` to `to` (replaced when it exists), with the permission bits of `from`. A
// failure keeps the system's own reason (a full disk, the file size limit: a copy that stops short is no
// "Input/output error"), and `failed` names the file it concerns: `from` when it cannot be read, else `to`.
std::error_code CopyRegularFile(const fs::path& from, const fs::path& to, fs::path& failed) {
    failed = from;
    std::error_code ec;
    struct stat source {};
    const CFileDescriptor in = OpenRegular(from, O_RDONLY | O_NOFOLLOW, 0, source, ec);
    if (!in.IsOpen())
        return ec;
    failed = to;
    const mode_t mode = source.st_mode & 07777;
    struct stat target {};
    CFileDescriptor out = OpenRegular(to, O_WRONLY | O_CREAT | O_TRUNC, mode, target, ec);
    if (!out.IsOpen())
        return ec;
    if ((target.st_mode & 07777) != mode && ::fchmod(out.Get(), mode) != 0)
        return LastError();
    // In the kernel where it can: a short copy is progress, and the next call says why it stopped.
    for (bool copied = false;;) {
        const ssize_t n = ::copy_file_range(in.Get(), nullptr, out.Get(), nullptr, std::size_t{1} << 30, 0);
        if (n == 0)
            break;
        if (n > 0 || errno == EINTR) {
            copied = copied || n > 0;
            continue;
        }
        const bool unsupported = errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL;
        if (copied || !unsupported) {
            // Memory that ran out in the kernel's copy is neither file's fault.
            ThrowIfOutOfMemory(LastError());
            return LastError();
        }
        bool readFailed = false;
        ec = CopyByReading(in.Get(), out.Get(), readFailed);
        if (ec) {
            failed = readFailed ? from : to;
            return ec;
        }
        break;
    }
    if (!out.Close())
        return LastError();
    return {};
}

} // namespace

std::error_code MakeFolders(const fs::path& folder) {
    // The levels that are missing, the deepest first.
    std::vector<fs::path> missing;
    for (fs::path level = folder.filename().empty() ? folder.parent_path() : folder; !level.empty();) {
        struct stat st {};
        if (::stat(level.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return std::make_error_code(std::errc::not_a_directory);
            break;
        }
        if (errno != ENOENT)
            return LastError();
        missing.push_back(level);
        fs::path above = level.parent_path();
        if (above == level)
            break;
        level = std::move(above);
    }
    for (const fs::path& level : missing)
        if (IsOwnTempName(level.filename().string()))
            return std::make_error_code(std::errc::no_such_file_or_directory);
    for (auto level = missing.rbegin(); level != missing.rend(); ++level) {
        // Made by another meanwhile: a folder serves as well, anything else is caught below.
        if (::mkdir(level->c_str(), 0777) != 0 && errno != EEXIST)
            return LastError();
    }
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        return LastError();
    return S_ISDIR(st.st_mode) ? std::error_code() : std::make_error_code(std::errc::not_a_directory);
}

namespace {

// The entries of the folder `from` into the folder `to`, subfolders first made and then filled, entry by
// entry, so that a failure can name the entry: a FIFO or device is refused as no regular file (copying one
// would read from it), links are copied as links and never followed.
bool CopyEntries(const fs::path& from, const fs::path& to, std::error_code& ec, fs::path* failedEntry) {
    const std::vector<FolderEntry> entries = FolderEntries(from, ec);
    if (ec)
        return false;
    for (const FolderEntry& entry : entries) {
        const fs::path src = from / entry.name;
        const fs::path dest = to / entry.name;
        // What cannot be made in the target is named there; what is refused, by its place in the source.
        fs::path failed = dest;
        switch (entry.type) {
        case fs::file_type::directory:
            if (!fs::create_directory(dest, ec) && !ec && !fs::is_directory(dest, ec) && !ec)
                ec = std::make_error_code(std::errc::not_a_directory);
            if (!ec && !CopyEntries(src, dest, ec, failedEntry))
                return false;
            break;
        case fs::file_type::symlink:
            fs::copy_symlink(src, dest, ec);
            break;
        case fs::file_type::regular:
            ec = CopyRegularFile(src, dest, failed);
            break;
        default:
            failed = src;
            // An entry that could not be looked at fails with the reason.
            if (entry.type == fs::file_type::none)
                (void)fs::symlink_status(src, ec);
            if (!ec)
                ec = NotRegularFileError();
            break;
        }
        if (ec) {
            if (failedEntry != nullptr)
                *failedEntry = failed;
            return false;
        }
    }
    return true;
}

} // namespace

bool CopyFolder(const fs::path& source, const fs::path& target, bool overwrite) {
    std::error_code ec;
    return CopyFolder(source, target, overwrite, ec);
}

bool CopyFolder(const fs::path& source, const fs::path& target, bool overwrite, std::error_code& ec,
                fs::path* failedEntry) {
    ec.clear();
    const auto refuse = [&ec](std::errc why) {
        if (!ec)
            ec = std::make_error_code(why);
        return false;
    };
    if (source.empty() || target.empty()) {
        return refuse(std::errc::invalid_argument); // never the working folder by accident
    }
    const fs::path from = TrimPathSeparator(GetFullPath(source).string());
    const fs::path to = TrimPathSeparator(GetFullPath(target).string());
    if (from.empty() || to.empty()) {
        return refuse(std::errc::invalid_argument);
    }
    if (!fs::is_directory(from, ec)) {
        return refuse(std::errc::no_such_file_or_directory);
    }
    // Copying a folder into itself would never end.
    std::error_code ecTo;
    const fs::path realFrom = fs::weakly_canonical(from, ec);
    const fs::path realTo = fs::weakly_canonical(to, ecTo);
    if (ec || ecTo) {
        ec = ec ? ec : ecTo;
        return false;
    }
    const fs::path rest = realTo.lexically_relative(realFrom);
    if (!rest.empty() && *rest.begin() != "..") {
        return refuse(std::errc::invalid_argument);
    }
    if (fs::exists(to, ec)) {
        if (!overwrite) {
            return refuse(std::errc::file_exists);
        }
    } else if (const std::error_code made = MakeFolders(to)) {
        ec = made;
        return false;
    }
    return CopyEntries(from, to, ec, failedEntry);
}

std::error_code RenameNoReplace(const fs::path& from, const fs::path& to) {
    return RenameNoReplaceAt(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str());
}

std::error_code RenameNoReplaceAt(int fromFolder, const char* from, int toFolder, const char* to) {
    if (::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0) {
        return {};
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return {errno, std::generic_category()};
    }
    // A file system without the flag: the name is tested first. A folder renamed over a name taken
    // meanwhile could only replace an empty folder; a file, a link or a filled folder makes it fail.
    struct stat st {};
    if (::fstatat(toFolder, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        return std::make_error_code(std::errc::file_exists);
    }
    if (errno != ENOENT) {
        return {errno, std::generic_category()};
    }
    if (::renameat(fromFolder, from, toFolder, to) != 0) {
        return {errno, std::generic_category()};
    }
    return {};
}

std::error_code SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return {errno, std::generic_category()};
    }
    std::error_code ec;
    if (SyncToDisk(fd) != 0) {
        ec.assign(errno, std::generic_category());
    }
    ::close(fd);
    return ec;
}

namespace {

bool ToLocal(const struct statx_timestamp& ts, std::tm* out) {
    if (out == nullptr) {
        return true;
    }
    const std::time_t seconds = static_cast<std::time_t>(ts.tv_sec);
    return ::localtime_r(&seconds, out) != nullptr;
}

} // namespace

int GetFileTimes(const fs::path& path, std::tm* creation, std::tm* lastAccess, std::tm* lastWrite) {
    struct statx st {};
    if (path.empty() || ::statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &st) != 0) {
        return -1;
    }
    const statx_timestamp& born = (st.stx_mask & STATX_BTIME) != 0 ? st.stx_btime : st.stx_mtime;
    if ((st.stx_mask & (STATX_ATIME | STATX_MTIME)) != (STATX_ATIME | STATX_MTIME) ||
        !ToLocal(born, creation) || !ToLocal(st.stx_atime, lastAccess) || !ToLocal(st.stx_mtime, lastWrite)) {
        return -2;
    }
    return 0;
}

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// The listing of a copy of the open folder `folder`, from its start; null (errno set) when it cannot be had.
DirHandle OpenListing(int folder) {
    const int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    DIR* dir = copy < 0 ? nullptr : ::fdopendir(copy);
    if (dir == nullptr) {
        const int error = errno;
        if (copy >= 0)
            ::close(copy);
        errno = error;
        return nullptr;
    }
    ::rewinddir(dir);
    return DirHandle(dir);
}

// Hands each entry of the listing but "." and ".." to `take`; false (errno set) when the listing could not
// be read to its end.
template <typename Take>
bool ReadListing(DIR* dir, Take take) {
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr)
            return errno == 0;
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            take(*entry, name);
    }
}

fs::file_type TypeOfMode(mode_t mode) {
    if (S_ISREG(mode))
        return fs::file_type::regular;
    if (S_ISDIR(mode))
        return fs::file_type::directory;
    if (S_ISLNK(mode))
        return fs::file_type::symlink;
    if (S_ISFIFO(mode))
        return fs::file_type::fifo;
    if (S_ISSOCK(mode))
        return fs::file_type::socket;
    if (S_ISCHR(mode))
        return fs::file_type::character;
    if (S_ISBLK(mode))
        return fs::file_type::block;
    return fs::file_type::unknown;
}

// Most file systems name the type in the listing; an entry of the others is looked at.
fs::file_type TypeOf(int folder, const dirent& entry) {
    if (entry.d_type != DT_UNKNOWN)
        return TypeOfMode(DTTOIF(entry.d_type));
    struct stat st {};
    if (::fstatat(folder, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return fs::file_type::none;
    return TypeOfMode(st.st_mode);
}

} // namespace

std::optional<std::vector<std::string>> NamesIn(int folder) {
    const DirHandle dir = OpenListing(folder);
    if (dir == nullptr)
        return std::nullopt;
    std::vector<std::string> names;
    if (!ReadListing(dir.get(), [&](const dirent&, std::string_view name) { names.emplace_back(name); }))
        return std::nullopt;
    return names;
}

std::vector<FolderEntry> FolderEntries(const fs::path& folder, std::error_code& ec) {
    ec.clear();
    const int fd = OpenToRead(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        ec.assign(errno, std::generic_category());
        return {};
    }
    DirHandle dir(::fdopendir(fd));
    if (dir == nullptr) {
        ec.assign(errno, std::generic_category());
        ::close(fd);
        ThrowIfOutOfMemory(ec);
        return {};
    }
    std::vector<FolderEntry> entries;
    if (!ReadListing(dir.get(), [&](const dirent& entry, std::string_view name) {
            entries.push_back({std::string(name), TypeOf(fd, entry)});
        })) {
        // A listing that memory ran out for says nothing of the folder, as a read that did not.
        ec.assign(errno, std::generic_category());
        ThrowIfOutOfMemory(ec);
        return {};
    }
    return entries;
}
