// Byte strings of the drawing files' code page (CP936): a byte 0x81..0xFE starts a two-byte character.
#pragma once

#include <cstddef>
#include <string_view>

inline bool IsDbcsLeadByte(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}

// The length of the longest prefix of at most `len` bytes that does not end in the lead byte of a cut
// two-byte character, so that a shortened name or text never ends half-way through a character.
inline size_t DbcsSafeLength(const char* s, size_t len) {
    size_t i = 0;
    while (i < len) {
        if (IsDbcsLeadByte(static_cast<unsigned char>(s[i]))) {
            if (i + 1 >= len) {
                break;
            }
            i += 2;
        } else {
            ++i;
        }
    }
    return i;
}

inline std::string_view DbcsPrefix(std::string_view s, size_t maxLen) {
    return s.substr(0, DbcsSafeLength(s.data(), s.size() < maxLen ? s.size() : maxLen));
}
