/*
 * Reads and writes the integers, hexadecimal words and colour words of attribute text with byte
 * tests and std::to_chars, so no result depends on the locale. Each decimal reader goes through
 * ReadSignedMagnitude for the sign and digits, then narrows the magnitude: ClampToInt32 for signed
 * values, and a cap with two's complement negation for unsigned ones. ScanNumbers chains ScanInt
 * and ScanUInt over one shared cursor. ParseColorText runs ScanHex first and then looks for the
 * blink word after the number.
 */
#include "document/attr_text.h"

#include "document/chars.h"

#include <charconv>
#include <cstring>
#include <limits>

namespace {

// Sign and digits at `p`; the magnitude saturates at 2^32 so that any value beyond 32 bits is
// recognisable. False when there is no digit.
bool ReadSignedMagnitude(const char*& p, bool& negative, uint64_t& magnitude) {
    // The cursor is worked on in a copy and written back only on success, so on failure the
    // caller's pointer has not moved past any white space or sign.
    const char* s = p;
    while (IsSpaceByte(*s)) {
        ++s;
    }
    negative = false;
    if (*s == '+' || *s == '-') {
        negative = *s == '-';
        ++s;
    }
    if (!IsDigitByte(*s)) {
        return false;
    }
    magnitude = 0;
    constexpr uint64_t kCap = uint64_t{1} << 32;
    while (IsDigitByte(*s)) {
        magnitude = magnitude * 10 + static_cast<uint64_t>(*s - '0');
        // Capping after every digit keeps the next product far inside 64 bits, since 2^32 * 10 + 9
        // is tiny beside 2^64; "99999999999" ends as 4294967296.
        if (magnitude > kCap) {
            magnitude = kCap;
        }
        ++s;
    }
    p = s;
    return true;
}

int32_t ClampToInt32(bool negative, uint64_t magnitude) {
    if (negative) {
        // "-2147483648" has magnitude 2^31 and reads as INT32_MIN exactly; "-5000000000" saturates
        // to the same value.
        return magnitude >= uint64_t{1} << 31 ? std::numeric_limits<int32_t>::min()
                                              : -static_cast<int32_t>(magnitude);
    }
    return magnitude > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
               ? std::numeric_limits<int32_t>::max()
               : static_cast<int32_t>(magnitude);
}

template <typename T>
std::string ToText(T value, int base = 10) {
    // Sixteen bytes hold the longest result: "-2147483648" is 11 characters, and 32 bits in
    // hexadecimal need at most 8.
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, base);
    return std::string(buf, r.ptr);
}

} // namespace

int32_t ReadDecimal(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    bool negative = false;
    uint64_t magnitude = 0;
    const char* p = text;
    if (!ReadSignedMagnitude(p, negative, magnitude)) {
        return 0;
    }
    return ClampToInt32(negative, magnitude);
}

bool ScanInt(const char*& p, int32_t& value) {
    bool negative = false;
    uint64_t magnitude = 0;
    if (p == nullptr || !ReadSignedMagnitude(p, negative, magnitude)) {
        return false;
    }
    value = ClampToInt32(negative, magnitude);
    return true;
}

bool ScanUInt(const char*& p, uint32_t& value) {
    bool negative = false;
    uint64_t magnitude = 0;
    if (p == nullptr || !ReadSignedMagnitude(p, negative, magnitude)) {
        return false;
    }
    const uint32_t m = magnitude > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(magnitude);
    // The negation wraps modulo 2^32, so "-1" gives 0 - 1 = 4294967295.
    value = negative ? 0u - m : m;
    return true;
}

bool ScanHex(const char* text, uint32_t& value) {
    // Leading white space and an upper-case "0X" are both refused, and at least one digit must
    // follow; any text after the digits is ignored.
    if (text == nullptr || text[0] != '0' || text[1] != 'x' || HexDigitValue(text[2]) < 0) {
        return false;
    }
    uint64_t v = 0;
    for (const char* p = text + 2; HexDigitValue(*p) >= 0; ++p) {
        v = v * 16 + static_cast<uint64_t>(HexDigitValue(*p));
        if (v > 0xFFFFFFFFu) {
            v = 0xFFFFFFFFu;
        }
    }
    value = static_cast<uint32_t>(v);
    return true;
}

int ScanNumbers(const char* text, int32_t* values, int count, const char* formats) {
    const char* p = text;
    // The conversions share the cursor `p`, so each one starts where the last one ended; with
    // formats null, every conversion is signed.
    for (int i = 0; i < count; ++i) {
        const bool isUnsigned = formats != nullptr && formats[i] == 'u';
        if (isUnsigned) {
            uint32_t u = 0;
            if (!ScanUInt(p, u)) {
                // The index of the first failed conversion is the count made so far: "10 -3 x"
                // with count 3 returns 2, with values[0] and values[1] written.
                return i;
            }
            // A 'u' conversion keeps its bits in the signed slot, so "4294967295" is stored as -1.
            values[i] = static_cast<int32_t>(u);
        } else if (!ScanInt(p, values[i])) {
            return i;
        }
    }
    return count;
}

std::string FormatInt(int32_t value) {
    return ToText(value);
}

std::string FormatUInt(uint32_t value) {
    return ToText(value);
}

std::string FormatHex(uint32_t value) {
    return "0x" + ToText(value, 16);
}

std::string FormatColorText(uint32_t color) {
    // Bit 31 is taken off the number and written as the word instead, so 0x80ff0000 becomes
    // "0xff0000 glt".
    std::string text = FormatHex(color & ~kBlinkBit);
    if ((color & kBlinkBit) != 0) {
        text += " glt";
    }
    return text;
}

bool ParseColorText(const char* text, uint32_t& color) {
    uint32_t value = 0;
    if (!ScanHex(text, value)) {
        return false;
    }
    // ScanHex reports no end position, so the digits are skipped again here. "0xff glt" gives
    // 0x800000ff, while "0xff gltx" keeps 0xff.
    const char* p = text + 2;
    while (HexDigitValue(*p) >= 0) {
        ++p;
    }
    while (IsSpaceByte(*p)) {
        ++p;
    }
    // Only the first word after the number counts, and only as a whole word: "glt" and nothing more.
    if (std::strncmp(p, "glt", 3) == 0 && (p[3] == '\0' || IsSpaceByte(p[3]))) {
        value |= kBlinkBit;
    }
    color = value;
    return true;
}
