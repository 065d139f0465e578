// Limits as the source project stores them and the range texts of the target.
//
// The source keeps real-valued limits (`DataLimit`, `MarkRange`, `XLimit`, `YLimit`) as the unsigned decimal
// texts of the bit patterns of single-precision values, "low high"; integer display types keep plain unsigned
// integers. The target keeps one range text: "%04d %02d %02d" with the display type code, the integer digits
// and the decimal digits, then the low and the high limit.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Reads unsigned numbers one after the other from the start of `text`, as successive "%llu" conversions of a
// scan do: blanks skipped, an optional sign (a minus negates modulo 2^64), decimal digits; a number too large
// for 64 bits gives the largest value. Stops at the first that cannot be read; returns the count read, the
// rest of `out` is left as it was.
std::size_t ScanUnsigned(std::string_view text, std::span<std::uint64_t> out);

// The two limits at the start of a source range text, each the bit pattern of a single-precision value.
// A limit that cannot be read, or whose pattern is a NaN or an infinity, counts as 0 and marks the pair bad:
// the caller reports it, so that a damaged limit never passes unnoticed.
struct _FloatLimits {
    float Low = 0.0F;
    float High = 0.0F;
    bool Bad = false;
};
_FloatLimits ReadFloatLimits(std::string_view text);

// A limit truncated toward zero and held within what a range text of ten integer digits can carry: from
// -2^31 up to 2^32 - 1 (the unsigned 32-bit maximum of display type 205).
long long TruncateLimit(float value);

// "%04d %02d %02d %d %d" of a display type code, the digit counts and two whole limits.
std::string FormatRangeText(long long code, long long intDigits, long long decimals, long long low,
                            long long high);

// "%.*f" of a value: `decimals` digits after the point, rounded to nearest. `decimals` must be 0 to 30.
std::string FormatFixed(double value, int decimals);
