/*
 * Converts between the source's limit texts and the target's range texts. ScanUnsigned reads
 * whitespace-separated numbers as repeated "%llu" conversions do, and ReadFloatLimits takes the
 * first two as single-precision bit patterns, marking a missing or non-finite one bad.
 * TruncateLimit brings a float to a whole number within the ten-digit range. FormatRangeText and
 * FormatFixed build the output texts. None of these functions share state.
 */
#include "parts/rangetext.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <fmt/format.h>
#include <limits>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

std::size_t ScanUnsigned(std::string_view text, std::span<std::uint64_t> out) {
    std::size_t pos = 0;
    std::size_t count = 0;
    while (count < out.size()) {
        std::size_t i = pos;
        while (i < text.size() && IsBlank(text[i]))
            ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            negative = text[i] == '-';
            ++i;
        }
        const std::size_t digits = i;
        constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
        std::uint64_t value = 0;
        bool saturated = false;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            const auto digit = static_cast<std::uint64_t>(text[i] - '0');
            // This test is true when value * 10 + digit would pass 2^64 - 1. The remaining digits
            // are still consumed, so pos moves past the whole number, and "18446744073709551616"
            // reads as 2^64 - 1.
            if (value > (kMax - digit) / 10)
                saturated = true;
            else if (!saturated)
                value = value * 10 + digit;
        }
        // With no digit after the blanks and the sign, scanning stops; "-x" or an empty rest adds
        // nothing to the count.
        if (i == digits)
            break;
        if (saturated)
            value = kMax;
        else if (negative)
            value = 0 - value; // modulo 2^64, as the C library's unsigned conversions do
        out[count++] = value;
        pos = i;
    }
    return count;
}

_FloatLimits ReadFloatLimits(std::string_view text) {
    std::uint64_t patterns[2] = {0, 0};
    _FloatLimits limits;
    // With fewer than two numbers read, the pair is bad, and any missing pattern stays 0, which is
    // the bit pattern of 0.0F.
    limits.Bad = ScanUnsigned(text, patterns) < 2;
    float* values[2] = {&limits.Low, &limits.High};
    for (int k = 0; k < 2; ++k) {
        // Only the low 32 bits are used: 1065353216 becomes 1.0F.
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(patterns[k]));
        if (std::isfinite(value)) {
            *values[k] = value;
        } else {
            *values[k] = 0.0F;
            limits.Bad = true;
        }
    }
    return limits;
}

long long TruncateLimit(float value) {
    constexpr double kLowest = -2147483648.0;
    constexpr double kHighest = 4294967295.0;
    if (std::isnan(value))
        return 0;
    // Truncation moves toward zero, so -2.7 becomes -2. Infinities are clamped by the tests below,
    // and 5e9 gives 4294967295.
    const double v = std::trunc(static_cast<double>(value));
    if (v <= kLowest)
        return static_cast<long long>(kLowest);
    if (v >= kHighest)
        return static_cast<long long>(kHighest);
    return static_cast<long long>(v);
}

std::string FormatRangeText(long long code, long long intDigits, long long decimals, long long low,
                            long long high) {
    // For example, code 5, 3 integer digits, 2 decimals and limits -10 and 100 give "0005 03 02
    // -10 100".
    return fmt::format("{:04d} {:02d} {:02d} {} {}", code, intDigits, decimals, low, high);
}

std::string FormatFixed(double value, int decimals) {
    // The longest double in fixed notation has 309 integer digits; with a sign, the point and 30 decimals
    // it fits comfortably.
    char text[400];
    const int n = std::snprintf(text, sizeof text, "%.*f", decimals, value);
    // n is the length snprintf wanted to write; capping it at the buffer keeps a truncated text
    // within bounds. A negative n gives an empty string.
    return n > 0 ? std::string(text, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof text - 1))
                 : std::string();
}
