/*
 * Finds the program's read-only data folder and the per-user state folder. FindDataDir tries its
 * sources in a fixed order; a folder named on the command line or in the environment that is not a
 * folder fails at once, without falling through to the next source. SetDataDir or the first
 * GetDataDir stores the result under a mutex, and GetDataPath resolves names below it.
 * EnsureStateDir creates the state folder and sets its mode only when it makes the folder itself.
 */
#include "foundation/datadirs.h"

#include "foundation/fileio.h"
#include "foundation/log.h"
#include "foundation/pathjoin.h"
#include "foundation/systemreason.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// An empty path counts as no folder, and an error from is_directory counts as not a folder rather
// than throwing.
bool IsFolder(const fs::path& p) {
    std::error_code ec;
    return !p.empty() && fs::is_directory(p, ec);
}

// Why a folder the user named cannot be the data folder: it is missing, or it is something else.
std::string NotAFolder(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec) ? "is not a folder" : "does not exist";
}

// The executable's resolved path comes from /proc/self/exe; empty when that link cannot be read,
// which skips the installed location.
fs::path ProgramFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

// Guards g_dataDir; SetDataDir and GetDataDir both take it.
std::mutex g_dataDirMutex;
std::optional<fs::path> g_dataDir; // set once; an empty path records "none found"

// The absolute form of a folder the user named; the name as given when the working folder is gone.
fs::path AbsoluteFolder(const fs::path& folder) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(folder, ec);
    return (ec ? folder : absolute).lexically_normal();
}

} // namespace

std::optional<fs::path> FindDataDir(const fs::path& commandLineDir, std::string* why) {
    const auto none = [why](const std::string& reason) -> std::optional<fs::path> {
        MAVO_LOG_ERROR(reason);
        if (why != nullptr)
            *why = reason;
        return std::nullopt;
    };
    if (!commandLineDir.empty()) {
        if (IsFolder(commandLineDir)) {
            return AbsoluteFolder(commandLineDir);
        }
        return none("The data folder " + NotAFolder(commandLineDir) + ": " + commandLineDir.string());
    }
    // An empty variable counts as unset.
    if (const char* env = std::getenv("MAVO2QX_DATA_DIR"); env != nullptr && *env != '\0') {
        if (IsFolder(env)) {
            return AbsoluteFolder(env);
        }
        return none("The data folder that MAVO2QX_DATA_DIR names " + NotAFolder(env) + ": " + env);
    }
    fs::path installed;
    if (const fs::path program = ProgramFolder(); !program.empty()) {
        // For a program at /usr/bin/mavo2qx this gives /usr/share/mavo2qx.
        installed = (program / ".." / "share" / "mavo2qx").lexically_normal();
        if (IsFolder(installed)) {
            return installed;
        }
    }
#ifdef MAVO_SOURCE_DATA_DIR
    if (IsFolder(MAVO_SOURCE_DATA_DIR)) {
        return fs::path(MAVO_SOURCE_DATA_DIR);
    }
#endif
    // The message names the installed path that was tried, or a placeholder when the program's
    // folder is unknown.
    return none("No data folder found: give --data-dir or MAVO2QX_DATA_DIR, or install the program with its "
                "data (" +
                (installed.empty() ? std::string("<program>/../share/mavo2qx") : installed.string()) +
                " does not exist)");
}

bool SetDataDir(const fs::path& commandLineDir, std::string* why) {
    // The search and its logging run before the lock is taken; a failure stores an empty path, so
    // GetDataDir does not search again.
    std::optional<fs::path> found = FindDataDir(commandLineDir, why);
    std::lock_guard lock(g_dataDirMutex);
    g_dataDir = found.value_or(fs::path());
    return found.has_value();
}

fs::path GetDataDir() {
    std::lock_guard lock(g_dataDirMutex);
    // Without SetDataDir, the first caller searches with the defaults while holding the lock, so
    // concurrent callers wait and the search runs once.
    if (!g_dataDir) {
        g_dataDir = FindDataDir().value_or(fs::path());
    }
    return *g_dataDir;
}

fs::path GetDataPath(std::string_view relativeName) {
    const fs::path dir = GetDataDir();
    if (dir.empty()) {
        return {};
    }
    return JoinChecked(dir, relativeName).value_or(fs::path());
}

fs::path GetStateDir() {
    // A relative XDG_STATE_HOME is ignored, and HOME is used instead.
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg != nullptr && xdg[0] == '/') {
        return fs::path(xdg) / "mavo2qx";
    }
    fs::path home;
    if (const char* env = std::getenv("HOME"); env != nullptr && env[0] == '/') {
        home = env;
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
        home = pw->pw_dir;
    } else {
        return {}; // no home: there is no state folder, rather than one in a shared place
    }
    return home / ".local" / "state" / "mavo2qx";
}

std::optional<fs::path> EnsureStateDir(std::string* why) {
    const auto none = [why](const std::string& reason) -> std::optional<fs::path> {
        MAVO_LOG_ERROR(reason);
        if (why != nullptr)
            *why = reason;
        return std::nullopt;
    };
    const fs::path dir = GetStateDir();
    if (dir.empty())
        return none("neither XDG_STATE_HOME nor a home folder is known");
    std::error_code ec;
    // Errors are ignored here: the mkdir below reports them.
    fs::create_directories(dir.parent_path(), ec);
    // EEXIST falls through to the is_directory check, so an existing folder keeps its mode and a
    // file of that name is rejected.
    if (::mkdir(dir.c_str(), 0700) == 0) {
        // 0700 whatever the umask; through the folder just made, never through a link put in its place.
        const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            if (::fchmod(fd, 0700) != 0)
                MAVO_LOG_WARN("cannot make the state folder " << dir << " private: " << std::strerror(errno));
            ::close(fd);
        }
    } else if (errno != EEXIST) {
        return none(dir.string() + ": " + SystemReason(LastError()));
    }
    if (!fs::is_directory(dir, ec))
        return none(dir.string() + ": " + (ec ? SystemReason(ec) : std::string("not a folder")));
    return dir;
}
