/*
 * Converts a caller's wide path to a narrow one. On Windows the conversion goes through the
 * thread's ANSI code page with best-fit substitution turned off. Elsewhere each code point is
 * encoded as UTF-8 by hand, and surrogates, values past 0x10FFFF and results longer than the path
 * limit are refused.
 */
#include "views/pathconv.h"

#include "win32/winapi.h"

#include <climits>
#include <cwchar>

#ifdef _WIN32

std::optional<std::string> NarrowPath(const wchar_t* path) {
    if (!path) {
        return std::nullopt;
    }
    // The 259 bytes and the terminating null fill the buffer exactly. A longer path makes
    // WideCharToMultiByte fail and return 0, so it is refused rather than cut short.
    constexpr int kMaxBytes = 259;
    char buffer[kMaxBytes + 1];
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(CP_THREAD_ACP, WC_NO_BEST_FIT_CHARS, path, -1, buffer, sizeof buffer,
                                      nullptr, &usedDefault);
    // A replaced character names another file, or none.
    if (n <= 0 || usedDefault) {
        return std::nullopt;
    }
    return std::string(buffer);
}

#else

std::optional<std::string> NarrowPath(const wchar_t* path) {
    if (!path) {
        return std::nullopt;
    }
    constexpr size_t kMaxBytes = PATH_MAX - 1;
    std::string out;
    for (const wchar_t* p = path; *p; ++p) {
        const auto c = static_cast<uint32_t>(*p);
        // Each wchar_t is encoded as one whole code point, so any surrogate value, paired or lone,
        // ends the conversion.
        if (c >= 0xD800 && c <= 0xDFFF) {
            return std::nullopt;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // For example, U+00E9 gives 0xC0|0x03 = 0xC3, then 0x80|0x29 = 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x110000) {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            return std::nullopt;
        }
        // The length is checked after each character, so a path is refused as soon as it passes
        // PATH_MAX - 1 bytes, which leaves room for the null.
        if (out.size() > kMaxBytes) {
            return std::nullopt;
        }
    }
    return out;
}

#endif
