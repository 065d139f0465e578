#include "foundation/numtext.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Reads one integer at `pos`; false (pos unchanged) when there is none.
bool ReadInt(std::string_view text, std::size_t& pos, int& value) {
    std::size_t i = pos;
    while (i < text.size() && IsBlank(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t digitsStart = i;
    // Accumulated as a magnitude that stops growing past the int range, so that any number of digits is safe.
    constexpr std::int64_t kLimit = static_cast<std::int64_t>(std::numeric_limits<int>::max()) + 1;
    std::int64_t magnitude = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        if (magnitude <= kLimit) {
            magnitude = magnitude * 10 + (text[i] - '0');
        }
        ++i;
    }
    if (i == digitsStart) {
        return false;
    }
    if (negative) {
        value = magnitude >= kLimit ? std::numeric_limits<int>::min() : static_cast<int>(-magnitude);
    } else {
        value = magnitude >= kLimit ? std::numeric_limits<int>::max() : static_cast<int>(magnitude);
    }
    pos = i;
    return true;
}

} // namespace

bool IntScanner::Next(int& value) {
    return ReadInt(m_text, m_pos, value);
}

int TextToInt(std::string_view text) {
    std::size_t pos = 0;
    int value = 0;
    return ReadInt(text, pos, value) ? value : 0;
}

std::size_t ScanInts(std::string_view text, std::span<int> out) {
    IntScanner scanner(text);
    std::size_t count = 0;
    while (count < out.size() && scanner.Next(out[count])) {
        ++count;
    }
    return count;
}

int ClampToInt(long long value) {
    return static_cast<int>(
        std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int ScaleInt(int value, float factor) {
    const float product = static_cast<float>(value) * factor;
    if (std::isnan(product)) {
        return 0;
    }
    // 2^31 is exact in float; everything at or beyond it does not fit.
    constexpr float kTop = 2147483648.0f;
    if (product >= kTop) {
        return std::numeric_limits<int>::max();
    }
    if (product <= -kTop) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(product); // truncates toward zero
}
