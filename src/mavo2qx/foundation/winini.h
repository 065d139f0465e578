// Reader of Windows-style INI files ("[section]" lines, "key=value" lines, ";" comments). Section and
// key names compare without regard to ASCII case; the first occurrence wins. Lines that are neither
// are ignored, so a file of garbage reads as a file without keys. The file may be UTF-8, the ANSI code
// page (CP936) or UTF-16 as Windows editors save it; values come back as UTF-8.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

class CWinIni {
public:
    // Stores the path and returns 0 when the file exists; else returns -1 and stores nothing.
    int SetFilePath(const std::filesystem::path& path);
    const std::filesystem::path& GetFilePath() const { return m_path; }

    // The value as an integer: an optional sign and the decimal digits that follow (0 when the value
    // does not start with a number; clamped to the range of int). `defaultValue` when the file, the
    // section or the key is missing or the value is empty.
    int GetInt(std::string_view section, std::string_view key, int defaultValue) const;

    // The value without surrounding blanks and quotes; `defaultValue` when missing.
    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view defaultValue) const;

private:
    std::filesystem::path m_path; // empty until set
};
