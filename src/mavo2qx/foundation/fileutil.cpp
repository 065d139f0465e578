#include "foundation/fileutil.h"

#include "foundation/fileio.h"
#include "foundation/pathjoin.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

fs::path GetFullPath(const fs::path& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(NormalizeSeparators(path.string()), ec);
    return ec ? fs::path() : absolute.lexically_normal();
}

bool IsPathExist(const fs::path& path) {
    std::error_code ec;
    return !path.empty() && fs::exists(path, ec);
}

std::string TrimPathSeparator(std::string_view path) {
    while (!path.empty() && (path.back() == '\\' || path.back() == '/')) {
        path.remove_suffix(1);
    }
    return std::string(path);
}

namespace {

// Creates one level; an existing folder is fine, an existing file is not.
bool MakeLevel(const std::string& level) {
    if (::mkdir(level.c_str(), 0777) != 0 && errno != EEXIST) {
        return false;
    }
    std::error_code ec;
    return fs::is_directory(level, ec);
}

} // namespace

bool CreateMultiDir(std::string_view path) {
    const std::string normal = NormalizeSeparators(path);
    if (normal.empty()) {
        return false;
    }
    if (normal.front() == '/') {
        // Every level below the root, in order.
        for (std::size_t slash = normal.find('/', 1); slash != std::string::npos;
             slash = normal.find('/', slash + 1)) {
            if (slash > 0 && normal[slash - 1] != '/' && !MakeLevel(normal.substr(0, slash))) {
                return false;
            }
        }
    }
    return MakeLevel(normal);
}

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
    } else if (fs::create_directories(to, ec); ec || !fs::is_directory(to, ec)) {
        return refuse(std::errc::not_a_directory);
    }
    // Entry by entry, so that a failure can name the entry: a FIFO or device is refused as no regular file
    // (copying one would read from it), links are copied as links and never followed.
    fs::recursive_directory_iterator it(from, ec);
    for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        const fs::path dest = to / it->path().lexically_relative(from);
        switch (it->symlink_status(ec).type()) {
        case fs::file_type::directory:
            if (!fs::create_directory(dest, ec) && !ec && !fs::is_directory(dest, ec) && !ec)
                ec = std::make_error_code(std::errc::not_a_directory);
            break;
        case fs::file_type::symlink:
            fs::copy_symlink(it->path(), dest, ec);
            break;
        case fs::file_type::regular:
            fs::copy_file(it->path(), dest, fs::copy_options::overwrite_existing, ec);
            break;
        default:
            if (!ec)
                ec = NotRegularFileError();
            break;
        }
        if (ec) {
            if (failedEntry != nullptr)
                *failedEntry = it->path();
            return false;
        }
    }
    return !ec;
}

std::error_code RenameNoReplace(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return {};
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return {errno, std::generic_category()};
    }
    // A file system without the flag: the name is tested first. A folder renamed over a name taken
    // meanwhile could only replace an empty folder; a file, a link or a filled folder makes it fail.
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) {
        return std::make_error_code(std::errc::file_exists);
    }
    if (errno != ENOENT) {
        return {errno, std::generic_category()};
    }
    if (::rename(from.c_str(), to.c_str()) != 0) {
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
    if (::fsync(fd) != 0) {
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
