/*
 * Reads what the program needs from a Wine prefix: the direct subkeys of one key in a .reg text
 * file with their string values, the prefixes to search, and conversions between Windows paths
 * inside a prefix and local paths. ReadWineRegSubkeys splits the file into lines and recognises
 * key lines with KeyOfLine and value lines with StringValueOfLine. Both use QuotedBody to find
 * quoted text and UnescapeWineRegString to decode it. Utf16Sink holds the one piece of decoding
 * state, a pending high surrogate that waits for its low half.
 */
#include "app/core/winereg.h"

#include "foundation/fileio.h"
#include "foundation/pathjoin.h"
#include "foundation/readlimits.h"
#include "foundation/strconv.h"

#include <cstdlib>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The value of one hex digit of either case, or -1, which ends a "\x" escape.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Collects UTF-16 units and plain UTF-8 bytes in order, pairing surrogates.
class Utf16Sink {
public:
    void Unit(char32_t unit) {
        // A low unit right after a high one combines: 0xD83D then 0xDE00 gives 0x10000 + (0x3D <<
        // 10) + 0x200 = U+1F600.
        if (unit >= 0xDC00 && unit <= 0xDFFF && m_high) {
            AppendUtf8(m_out, 0x10000 + ((m_high - 0xD800) << 10) + (unit - 0xDC00));
            m_high = 0;
            return;
        }
        // Any other unit means the high surrogate had no partner, so it is emitted as U+FFFD
        // before this unit is handled.
        FlushHigh();
        // A high surrogate is only held back; output for it comes with the next unit or byte, or
        // with Take.
        if (unit >= 0xD800 && unit <= 0xDBFF)
            m_high = unit;
        else
            AppendUtf8(m_out, unit); // a lone low surrogate becomes U+FFFD there
    }
    void Byte(char c) {
        // A plain byte also ends a pending surrogate pair, so byte order in the output follows
        // input order.
        FlushHigh();
        m_out += c;
    }
    std::string Take() {
        FlushHigh();
        return std::move(m_out);
    }

private:
    void FlushHigh() {
        if (m_high) {
            AppendUtf8(m_out, 0xFFFD);
            m_high = 0;
        }
    }
    std::string m_out;
    char32_t m_high = 0;
};

// The body of the quoted text that starts at `text[0] == '"'`, up to the closing unescaped quote; the
// cursor is left behind the closing quote. nullopt when the quote is not closed.
std::optional<std::string_view> QuotedBody(std::string_view text, std::size_t& cursor) {
    if (cursor >= text.size() || text[cursor] != '"')
        return std::nullopt;
    const std::size_t start = ++cursor;
    while (cursor < text.size()) {
        // A backslash skips the escaped character, so an escaped quote never closes the body; a
        // backslash as the last character runs past the end and gives nullopt.
        if (text[cursor] == '\\')
            cursor += 2;
        else if (text[cursor] == '"')
            return text.substr(start, cursor++ - start);
        else
            ++cursor;
    }
    return std::nullopt;
}

// "[key path] timestamp": the unescaped key path, nullopt when the line is no key line.
std::optional<std::string> KeyOfLine(std::string_view line) {
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    // Inside the brackets "\\" separates components and "\]" cannot occur unescaped, so the last "]"
    // closes the name.
    const std::size_t close = line.rfind(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    // Any text after the closing bracket, such as Wine's timestamp, is dropped.
    return UnescapeWineRegString(line.substr(1, close - 1));
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// A `"name"=str:"..."` line: its name and string value (REG_SZ or REG_EXPAND_SZ only).
std::optional<std::pair<std::string, std::string>> StringValueOfLine(std::string_view line) {
    std::size_t cursor = 0;
    std::string name;
    // "@" names the key's default value and is not quoted in the file.
    if (!line.empty() && line.front() == '@') {
        name = "@";
        cursor = 1;
    } else {
        const std::optional<std::string_view> body = QuotedBody(line, cursor);
        if (!body)
            return std::nullopt;
        name = UnescapeWineRegString(*body);
    }
    if (cursor >= line.size() || line[cursor] != '=')
        return std::nullopt;
    ++cursor;
    const std::string_view rest = line.substr(cursor);
    // "str(2):" marks an expandable string; a value that starts directly with a quote is a plain
    // string, and anything else is rejected.
    if (rest.starts_with("str(2):"))
        cursor += 7;
    else if (!rest.starts_with("\""))
        return std::nullopt; // numbers, binary data and multi-strings are of no use here
    const std::optional<std::string_view> body = QuotedBody(line, cursor);
    if (!body)
        return std::nullopt;
    return std::pair{std::move(name), UnescapeWineRegString(*body)};
}

void AddPrefix(std::vector<fs::path>& prefixes, const fs::path& folder) {
    std::error_code ec;
    // A folder counts only if it is absolute and system.reg inside it is a regular file; relative
    // and empty entries are dropped.
    if (folder.empty() || !folder.is_absolute() || !fs::is_regular_file(folder / "system.reg", ec))
        return;
    // Duplicates are compared in canonical form, so "/x/.wine/" and "/x/.wine" are added only
    // once.
    const fs::path canonical = fs::weakly_canonical(folder, ec);
    if (ec)
        return;
    for (const fs::path& known : prefixes)
        if (known == canonical)
            return;
    prefixes.push_back(canonical);
}

} // namespace

std::string WineRegKey::Value(std::string_view name) const {
    // A linear scan, because the map compares names case-sensitively; when names differ only in
    // case, the first in map order wins.
    for (const auto& [valueName, text] : Strings)
        if (EqualsNoCase(valueName, name))
            return text;
    return std::string();
}

std::string UnescapeWineRegString(std::string_view body) {
    Utf16Sink out;
    for (std::size_t i = 0; i < body.size();) {
        const char c = body[i++];
        // A backslash at the very end of the body has nothing to escape and is kept as a byte.
        if (c != '\\' || i == body.size()) {
            out.Byte(c);
            continue;
        }
        const char e = body[i++];
        switch (e) {
        case 'a':
            out.Unit('\a');
            break;
        case 'b':
            out.Unit('\b');
            break;
        case 'e':
            out.Unit(0x1B);
            break;
        case 'f':
            out.Unit('\f');
            break;
        case 'n':
            out.Unit('\n');
            break;
        case 'r':
            out.Unit('\r');
            break;
        case 't':
            out.Unit('\t');
            break;
        case 'v':
            out.Unit('\v');
            break;
        case 'x': {
            char32_t unit = 0;
            int digits = 0;
            // At most four hex digits are read: "\x41G" gives 'A' followed by 'G'.
            for (int d; digits < 4 && i < body.size() && (d = HexDigit(body[i])) >= 0; ++digits, ++i)
                unit = unit * 16 + static_cast<char32_t>(d);
            // "\x" followed by no hex digit stands for a plain 'x'.
            if (digits == 0)
                out.Byte('x');
            else
                out.Unit(unit);
            break;
        }
        default:
            if (e >= '0' && e <= '7') {
                char32_t unit = static_cast<char32_t>(e - '0');
                // Up to three octal digits: "\101" gives 65, 'A'; the largest value, "\777", gives
                // 511.
                for (int digits = 1; digits < 3 && i < body.size() && body[i] >= '0' && body[i] <= '7';
                     ++digits, ++i)
                    unit = unit * 8 + static_cast<char32_t>(body[i] - '0');
                out.Unit(unit);
            } else {
                out.Byte(e); // "\\", "\"" and any other escaped character stand for themselves
            }
        }
    }
    return out.Take();
}

std::vector<WineRegKey> ReadWineRegSubkeys(const fs::path& regFile, std::string_view parentKey) {
    std::vector<WineRegKey> keys;
    std::string text;
    // A truthy result from the read ends the call with no keys.
    if (ReadFileBytes(regFile, text, kMaxWineRegistryBytes))
        return keys;
    std::istringstream in(std::move(text));
    std::string parent(parentKey);
    // The parent always ends in exactly one backslash: "A\B\\" and "A\B" both become "A\B\".
    while (!parent.empty() && parent.back() == '\\')
        parent.pop_back();
    parent += '\\';

    WineRegKey* current = nullptr;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (std::optional<std::string> key = KeyOfLine(line)) {
            // Each key line resets the target, so the values of keys that are not kept are never
            // attached to the previous kept key.
            current = nullptr;
            // Only direct children are kept. With parent "A\B\", "A\b\C" matches because case is
            // ignored, "A\B\C\D" is too deep, and "A\B" itself is too short.
            if (StartsWithNoCase(*key, parent) && key->size() > parent.size() &&
                key->find('\\', parent.size()) == std::string::npos) {
                keys.push_back({std::move(*key), {}});
                // The pointer is taken after push_back, so growing the vector never leaves it
                // pointing at moved storage.
                current = &keys.back();
            }
        } else if (current) {
            if (auto value = StringValueOfLine(line))
                current->Strings.insert_or_assign(std::move(value->first), std::move(value->second));
        }
    }
    return keys;
}

std::vector<fs::path> FindWinePrefixes() {
    std::vector<fs::path> prefixes;
    if (const char* prefix = std::getenv("WINEPREFIX"))
        AddPrefix(prefixes, prefix);
    if (const char* home = std::getenv("HOME"))
        AddPrefix(prefixes, fs::path(home) / ".wine");
    if (const char* list = std::getenv("MAVO2QX_WINE_PREFIXES")) {
        std::string_view rest = list;
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            AddPrefix(prefixes, fs::path(rest.substr(0, colon)));
            // Empty entries, as in "a::b", give an empty path that AddPrefix rejects; a trailing
            // colon ends the loop.
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
    }
    return prefixes;
}

std::optional<fs::path> WindowsToUnixPath(const fs::path& prefix, std::string_view windowsPath) {
    // Only an absolute path with a drive letter is accepted: "C:" alone names the drive root, and
    // "C:name" is refused below.
    if (windowsPath.size() < 2 || windowsPath[1] != ':')
        return std::nullopt;
    const char letter = windowsPath[0];
    if (!((letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z')))
        return std::nullopt;
    std::string_view rest = windowsPath.substr(2);
    if (!rest.empty() && rest.front() != '\\' && rest.front() != '/')
        return std::nullopt; // "C:name" is relative to the drive's current folder
    while (!rest.empty() && (rest.front() == '\\' || rest.front() == '/'))
        rest.remove_prefix(1);
    while (!rest.empty() && (rest.back() == '\\' || rest.back() == '/'))
        rest.remove_suffix(1);

    // OR-ing with 0x20 lowercases an ASCII letter, so "D:" and "d:" both look up "dosdevices/d:".
    const char lower = static_cast<char>(letter | 0x20);
    std::error_code ec;
    fs::path drive = prefix / "dosdevices" / std::string{lower, ':'};
    // Only C: has the fallback to drive_c; any other missing drive link gives nullopt.
    if (!fs::exists(drive, ec)) {
        if (lower != 'c')
            return std::nullopt;
        drive = prefix / "drive_c";
    }
    std::optional<fs::path> found =
        rest.empty() ? std::optional<fs::path>(drive) : ResolveNoCase(drive, rest);
    if (!found || !fs::exists(*found, ec))
        return std::nullopt;
    // Canonical resolves symbolic links such as dosdevices/c:, so callers get the real local path.
    fs::path canonical = fs::canonical(*found, ec);
    return ec ? std::nullopt : std::optional<fs::path>(std::move(canonical));
}

std::string UnixToWindowsPath(const fs::path& path) {
    std::error_code ec;
    std::string text = fs::absolute(path, ec).lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    for (char& c : text)
        if (c == '/')
            c = '\\';
    return "Z:" + text;
}
