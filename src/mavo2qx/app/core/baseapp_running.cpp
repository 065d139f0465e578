// Running editors from /proc. Only the user's own processes are looked at: their exe link, command line
// and environment are readable, and an editor of another user is of no use to this one.

#include "app/core/baseapp.h"
#include "app/core/winereg.h"
#include "foundation/fileio.h"
#include "foundation/fileutil.h"
#include "foundation/pathjoin.h"
#include "foundation/readlimits.h"

#include <cstdlib>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A file of /proc: empty when it cannot be read whole. A process may end while it is read, which is no
// error here, and what it had given so far is of no use then.
std::string ReadProcFile(const fs::path& file) {
    std::string bytes;
    if (ReadFileBytes(file, bytes, kMaxProcFileBytes))
        bytes.clear();
    return bytes;
}

// The value of NAME=value in a NUL-separated environment block; nullopt when absent.
std::optional<std::string> EnvironValue(std::string_view block, std::string_view name) {
    while (!block.empty()) {
        const std::size_t end = block.find('\0');
        const std::string_view entry = block.substr(0, end);
        if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=')
            return std::string(entry.substr(name.size() + 1));
        if (end == std::string_view::npos)
            break;
        block.remove_prefix(end + 1);
    }
    return std::nullopt;
}

// The last component of a path written with "\" or "/" separators.
std::string_view FileNameOf(std::string_view path) {
    const std::size_t cut = path.find_last_of("\\/");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// The prefix a Wine process runs in: its WINEPREFIX, else ~/.wine of its HOME.
fs::path WinePrefixOf(const fs::path& processDir) {
    const std::string environment = ReadProcFile(processDir / "environ");
    if (std::optional<std::string> prefix = EnvironValue(environment, "WINEPREFIX");
        prefix && !prefix->empty())
        return *prefix;
    if (std::optional<std::string> home = EnvironValue(environment, "HOME"); home && !home->empty())
        return fs::path(*home) / ".wine";
    const char* home = std::getenv("HOME");
    return home ? fs::path(home) / ".wine" : fs::path();
}

struct Program {
    fs::path Path;
    fs::path WinePrefix;
};

// The running program of a process when its file name is `name`: the exe link of a native program, or
// for a Wine program (whose exe is Wine's loader) the Windows path at the start of its command line,
// mapped into the process's prefix.
std::optional<Program> ProgramOf(const fs::path& processDir, std::string_view name) {
    std::error_code ec;
    const fs::path exe = fs::read_symlink(processDir / "exe", ec);
    if (!ec && EqualsNoCase(exe.filename().string(), name))
        return Program{exe, {}};

    const std::string cmdline = ReadProcFile(processDir / "cmdline");
    const std::string_view argv0(cmdline.c_str());
    if (!EqualsNoCase(FileNameOf(argv0), name))
        return std::nullopt;
    fs::path prefix = WinePrefixOf(processDir);
    if (prefix.empty())
        return std::nullopt;
    // Wine shows the program's Windows path; a program started by its local path may keep that.
    std::optional<fs::path> path;
    if (argv0.size() > 2 && argv0[1] == ':')
        path = WindowsToUnixPath(prefix, argv0);
    else if (argv0.starts_with('/') && fs::is_regular_file(argv0, ec))
        path = fs::weakly_canonical(argv0, ec);
    if (!path || path->empty())
        return std::nullopt;
    return Program{std::move(*path), std::move(prefix)};
}

bool IsProcessId(const std::string& name) {
    return !name.empty() && name.find_first_not_of("0123456789") == std::string::npos && name.size() < 10;
}

} // namespace

void CBaseApp::ScanRunningApps(int kind, std::string_view programName, const fs::path& procRoot) {
    if (RunningMarkerOf(kind).empty())
        return;
    const uid_t self = geteuid();
    std::error_code ec;
    for (const FolderEntry& entry : FolderEntries(procRoot, ec)) {
        const std::string& pid = entry.name;
        const fs::path process = procRoot / pid;
        struct stat info {};
        if (!IsProcessId(pid) || ::stat(process.c_str(), &info) != 0 || info.st_uid != self)
            continue;
        std::optional<Program> program = ProgramOf(process, programName);
        if (!program)
            continue;
        m_running[Slot(kind)].push_back({false, std::stoi(pid), program->Path, program->WinePrefix});

        const fs::path folder = program->Path.parent_path();
        const std::optional<fs::path> marker = ResolveNoCase(folder, RunningMarkerOf(kind));
        std::error_code fileEc;
        if (marker && fs::is_regular_file(*marker, fileEc))
            AddInstalledApp(kind, folder, {}, program->WinePrefix);
    }
}
