#include "foundation/winini.h"

#include "foundation/fileio.h"
#include "foundation/pathjoin.h"
#include "foundation/readlimits.h"
#include "foundation/strconv.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <utility>

namespace {

// The text of an INI file as UTF-8. Windows editors save "Unicode" as UTF-16LE with a byte-order mark
// (big-endian with its mark on request), and some programs write UTF-16LE without a mark; either is
// recognised by its first bytes. Other text is UTF-8 when it is valid UTF-8, else the ANSI code page.
// `bytes` is the caller's to give up: it may be reordered or taken over (taken by reference, not by value:
// g++ 12 takes the moved-in string's bytes for uninitialised there).
std::string IniText(std::string& bytes) {
    using namespace std::string_view_literals;
    const std::string_view b = bytes;
    if (b.starts_with("\xFE\xFF"sv)) {
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
            std::swap(bytes[i], bytes[i + 1]);
        }
        return Utf16LeToUtf8(std::string_view(bytes).substr(2));
    }
    if (b.starts_with("\xFF\xFE"sv)) {
        return Utf16LeToUtf8(b.substr(2));
    }
    if (b.size() >= 2 && b[0] != '\0' && b[1] == '\0') {
        return Utf16LeToUtf8(b);
    }
    return IsValidUtf8(b) ? std::move(bytes) : AnsiToUtf8(b);
}

std::string_view Trim(std::string_view s) {
    const std::size_t first = s.find_first_not_of(" \t\r\f\v");
    if (first == std::string_view::npos) {
        return {};
    }
    return s.substr(first, s.find_last_not_of(" \t\r\f\v") - first + 1);
}

// The raw value of section/key in the INI text, or nullopt.
std::optional<std::string> FindValue(std::string_view text, std::string_view section, std::string_view key) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    bool inSection = false;
    while (!text.empty()) {
        const std::size_t eol = text.find('\n');
        const std::string_view line = Trim(text.substr(0, eol));
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            inSection =
                close != std::string_view::npos && EqualsNoCase(Trim(line.substr(1, close - 1)), section);
            continue;
        }
        const std::size_t eq = line.find('=');
        if (inSection && eq != std::string_view::npos && EqualsNoCase(Trim(line.substr(0, eq)), key)) {
            std::string_view value = Trim(line.substr(eq + 1));
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                value.back() == value.front()) {
                value = value.substr(1, value.size() - 2);
            }
            return std::string(value);
        }
    }
    return std::nullopt;
}

} // namespace

int CWinIni::SetFilePath(const std::filesystem::path& path) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
        return -1;
    }
    m_path = path;
    return 0;
}

std::string CWinIni::GetString(std::string_view section, std::string_view key,
                               std::string_view defaultValue) const {
    std::string bytes;
    if (m_path.empty() || ReadFileBytes(m_path, bytes, kMaxIniBytes)) {
        return std::string(defaultValue);
    }
    return FindValue(IniText(bytes), section, key).value_or(std::string(defaultValue));
}

int CWinIni::GetInt(std::string_view section, std::string_view key, int defaultValue) const {
    const std::string value = GetString(section, key, "");
    if (value.empty()) {
        return defaultValue;
    }
    std::size_t i = 0;
    const bool negative = value[0] == '-';
    if (value[0] == '-' || value[0] == '+') {
        ++i;
    }
    long long number = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        number = number * 10 + (value[i] - '0');
        if (number > static_cast<long long>(INT_MAX) + 1) {
            number = static_cast<long long>(INT_MAX) + 1;
        }
    }
    number = negative ? -number : number;
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, number)));
}
