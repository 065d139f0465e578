#include "foundation/mountlocks.h"

#include "foundation/fileio.h"
#include "foundation/log.h"

#include <vector>

namespace {

// The fields of one line, split at spaces.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    while (!line.empty()) {
        const std::size_t start = line.find_first_not_of(' ');
        if (start == std::string_view::npos)
            break;
        const std::size_t end = line.find(' ', start);
        fields.push_back(line.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            break;
        line.remove_prefix(end);
    }
    return fields;
}

// A path of mountinfo, where the kernel writes a space, a tab, a newline and a backslash as \ and three
// octal digits.
std::string Unescaped(std::string_view field) {
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string_view digits = field.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string_view::npos) {
                text += static_cast<char>(((digits[0] - '0') << 6) | ((digits[1] - '0') << 3) |
                                          (digits[2] - '0'));
                i += 3;
                continue;
            }
        }
        text += field[i];
    }
    return text;
}

// Whether `mountPoint` is `path` or a folder above it.
bool Holds(std::string_view mountPoint, std::string_view path) {
    if (mountPoint == "/")
        return path.starts_with('/');
    return path.starts_with(mountPoint) &&
           (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

bool HasOption(std::string_view options, std::string_view wanted) {
    while (!options.empty()) {
        const std::size_t comma = options.find(',');
        if (options.substr(0, comma) == wanted)
            return true;
        if (comma == std::string_view::npos)
            break;
        options.remove_prefix(comma + 1);
    }
    return false;
}

} // namespace

std::optional<MountEntry> MountHolding(std::string_view mountinfo, std::string_view path) {
    std::optional<MountEntry> best;
    while (!mountinfo.empty()) {
        const std::size_t newline = mountinfo.find('\n');
        const std::string_view line = mountinfo.substr(0, newline);
        mountinfo.remove_prefix(newline == std::string_view::npos ? mountinfo.size() : newline + 1);
        // id parent major:minor root mount-point options [optional fields...] - type source super-options
        const std::vector<std::string_view> fields = Fields(line);
        std::size_t dash = 6;
        while (dash < fields.size() && fields[dash] != "-")
            ++dash;
        if (dash + 1 >= fields.size())
            continue;
        std::string mountPoint = Unescaped(fields[4]);
        if (!Holds(mountPoint, path) || (best && mountPoint.size() < best->MountPoint.size()))
            continue;
        std::string options(fields[5]);
        if (dash + 3 < fields.size())
            options += "," + std::string(fields[dash + 3]);
        best = MountEntry{std::move(mountPoint), std::string(fields[dash + 1]), std::move(options)};
    }
    return best;
}

LockKind LockKindOfMount(const MountEntry& mount) {
    const std::string_view type = mount.Type;
    if (type == "nfs" || type == "nfs4")
        return HasOption(mount.Options, "nolock") || HasOption(mount.Options, "local_lock=flock") ||
                       HasOption(mount.Options, "local_lock=all")
                   ? LockKind::LockFile
                   : LockKind::Kernel;
    if (type == "cifs" || type == "smb3")
        return HasOption(mount.Options, "nobrl") ? LockKind::LockFile : LockKind::Kernel;
    return LockKind::Kernel;
}

LockKind LockKindOf(const std::filesystem::path& folder) {
    std::string mountinfo;
    if (const std::error_code ec = ReadFileBytes("/proc/self/mountinfo", mountinfo)) {
        MAVO_LOG_INFO("/proc/self/mountinfo: " << ec.message() << "; " << folder.string()
                                               << " is taken to lock as the kernel does");
        return LockKind::Kernel;
    }
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::weakly_canonical(folder, ec);
    const std::optional<MountEntry> mount = MountHolding(mountinfo, ec ? folder.string() : real.string());
    return mount ? LockKindOfMount(*mount) : LockKind::Kernel;
}
