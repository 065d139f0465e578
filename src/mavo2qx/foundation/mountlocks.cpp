/*
 * Tells which kind of lock a folder's file system gives. It reads /proc/self/mountinfo and takes
 * the last line whose major:minor matches the folder's st_dev. It then judges that line's type by
 * its mount options joined with its super options. When no such line can be had, statfs's type
 * decides for every file system but NFS and CIFS, which are reported as unknown through the error
 * code.
 */
#include "foundation/mountlocks.h"

#include "foundation/fileio.h"
#include "foundation/log.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <vector>

namespace {

// The fields of one line, split at spaces.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    while (!line.empty()) {
        // A run of spaces gives no empty field: "a  b" splits into "a" and "b".
        const std::size_t start = line.find_first_not_of(' ');
        if (start == std::string_view::npos)
            break;
        const std::size_t end = line.find(' ', start);
        fields.push_back(line.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            break;
        // Only up to the space is dropped, so the next pass skips it with find_first_not_of.
        line.remove_prefix(end);
    }
    return fields;
}

// A path of mountinfo, where the kernel writes a space, a tab, a newline and a backslash as \ and three
// octal digits.
std::string Unescaped(std::string_view field) {
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // The escape needs three characters after the backslash; a backslash without three octal
        // digits after it is copied as it is.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string_view digits = field.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string_view::npos) {
                // "\040" gives (0<<6)|(4<<3)|0 = 32, a space.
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

bool HasOption(std::string_view options, std::string_view wanted) {
    while (!options.empty()) {
        const std::size_t comma = options.find(',');
        // With no comma left, substr takes the whole rest, so the last option is compared too; a
        // match must be exact, so "nolock" does not match "nolocks".
        if (options.substr(0, comma) == wanted)
            return true;
        if (comma == std::string_view::npos)
            break;
        options.remove_prefix(comma + 1);
    }
    return false;
}

} // namespace

std::optional<MountEntry> MountHolding(std::string_view mountinfo, dev_t device) {
    // Written as mountinfo's third field writes it, e.g. "8:1".
    const std::string id = std::to_string(major(device)) + ":" + std::to_string(minor(device));
    std::optional<MountEntry> top;
    while (!mountinfo.empty()) {
        const std::size_t newline = mountinfo.find('\n');
        const std::string_view line = mountinfo.substr(0, newline);
        mountinfo.remove_prefix(newline == std::string_view::npos ? mountinfo.size() : newline + 1);
        // id parent major:minor root mount-point options [optional fields...] - type source super-options
        const std::vector<std::string_view> fields = Fields(line);
        // Fields 0 to 5 are fixed; the optional fields before "-" may number zero or more.
        std::size_t dash = 6;
        while (dash < fields.size() && fields[dash] != "-")
            ++dash;
        // A line with no type after "-" is skipped; fields[2] is read only after that size check.
        if (dash + 1 >= fields.size() || fields[2] != id)
            continue;
        std::string options(fields[5]);
        // Super options, when the line has them, follow the mount options: "rw,relatime" becomes
        // "rw,relatime,rw,vers=4.2".
        if (dash + 3 < fields.size())
            options += "," + std::string(fields[dash + 3]);
        // A later line of the same device replaces an earlier one, so the last wins.
        top = MountEntry{Unescaped(fields[4]), std::string(fields[dash + 1]), std::move(options)};
    }
    return top;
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

std::optional<LockKind> LockKindOf(const std::filesystem::path& folder, std::error_code& ec) {
    ec.clear();
    struct stat st {};
    // stat follows a link, so the device is the one of the link's target.
    if (::stat(folder.c_str(), &st) != 0) {
        ec = LastError();
        return std::nullopt;
    }
    std::string mountinfo;
    const std::error_code read = ReadSystemFile("/proc/self/mountinfo", mountinfo);
    // A failed read skips the parsing; both a failed read and a missing line fall through to
    // statfs.
    if (const std::optional<MountEntry> mount = read ? std::nullopt : MountHolding(mountinfo, st.st_dev))
        return LockKindOfMount(*mount);
    // Asked only here: a file system that answers slowly (NFS) may fail it where its mount's line told all.
    struct statfs fs {};
    if (::statfs(folder.c_str(), &fs) != 0) {
        ec = LastError();
        return std::nullopt;
    }
    // The types whose locks hang on the options they were mounted with.
    const auto type = static_cast<unsigned long>(fs.f_type);
    if (type != NFS_SUPER_MAGIC && type != SMB_SUPER_MAGIC && type != CIFS_SUPER_MAGIC &&
        type != SMB2_SUPER_MAGIC)
        return LockKind::Kernel;
    MAVO_LOG_WARN("/proc/self/mountinfo: "
                  << (read ? read.message() : "no line of the device") << "; how " << folder.string()
                  << " locks depends on the options of its mount, which cannot be had");
    // The caller learns that the kind is unknown, not that the folder failed.
    ec = std::make_error_code(std::errc::no_lock_available);
    return std::nullopt;
}

std::optional<LockKind> LockKindOf(const std::filesystem::path& folder) {
    std::error_code ec;
    // The reason is dropped; only nullopt tells the caller of a failure.
    return LockKindOf(folder, ec);
}
