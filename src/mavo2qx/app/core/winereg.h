// The Windows editors of both product families run under Wine. What the program needs of a Wine prefix:
// the uninstall keys of its machine registry (system.reg) and the mapping between Windows paths and the
// files of the prefix.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One key of a registry file with its string values (REG_SZ and REG_EXPAND_SZ, as written). Value names
// are kept as written; the default value is named "@".
struct WineRegKey {
    std::string Path; // full key path below the file's root, components separated by "\"
    std::map<std::string, std::string, std::less<>> Strings;

    // The string value whose name equals `name` ignoring ASCII case; empty when there is none.
    std::string Value(std::string_view name) const;
};

// The text of a quoted registry string body (what lies between the quotes), escapes resolved: "\\", "\"",
// the C letter escapes, "\x" with up to four hex digits (a UTF-16 unit; pairs of surrogates combine) and
// octal escapes. The result is UTF-8; a lone surrogate becomes U+FFFD.
std::string UnescapeWineRegString(std::string_view body);

// The keys of a registry file that lie directly below `parentKey` (one component deeper; compared ignoring
// ASCII case), in file order. A missing or unreadable file, and anything but a regular file, gives none.
std::vector<WineRegKey> ReadWineRegSubkeys(const std::filesystem::path& regFile, std::string_view parentKey);

// The Wine prefixes to search, each once and in this order: $WINEPREFIX, ~/.wine, and the folders listed in
// $MAVO2QX_WINE_PREFIXES (separated by ":"); only those that hold a system.reg.
std::vector<std::filesystem::path> FindWinePrefixes();

// The file or folder that an absolute Windows path ("C:\Program Files\x") names inside a prefix: the drive
// through <prefix>/dosdevices/<letter>: (C: falls back to <prefix>/drive_c), the rest resolved ignoring
// case, symbolic links resolved. nullopt when the path has no drive letter, would leave the drive with
// "..", or names nothing that exists.
std::optional<std::filesystem::path> WindowsToUnixPath(const std::filesystem::path& prefix,
                                                       std::string_view windowsPath);

// The Windows form of a local path as Wine's default drive Z: (the file system root) shows it: "Z:" and
// the absolute path with "\" separators.
std::string UnixToWindowsPath(const std::filesystem::path& path);
