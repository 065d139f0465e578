// Numbers held in attribute texts. Source and target projects keep every value as text; a converter reads a
// number the way stream extraction does and writes it back with "%d".
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// The integer at the start of a text: leading blanks skipped, an optional sign, decimal digits; 0 when the
// text does not begin with a number. A number beyond the int range gives the nearest int (as stream
// extraction does), never a wrapped value.
int TextToInt(std::string_view text);

// Reads integers one after the other, each with TextToInt's rules and blanks between them, as successive "%d"
// conversions of a scan do.
class IntScanner {
public:
    explicit IntScanner(std::string_view text) : m_text(text) {}
    // False (and `value` untouched) when no further number can be read.
    bool Next(int& value);

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

// Reads up to out.size() integers one after the other, each with TextToInt's rules and blanks between them
// (as a scan with "%d %d ..." does); stops at the first that cannot be read. Returns the count read; the
// rest of `out` is left as it was.
std::size_t ScanInts(std::string_view text, std::span<int> out);

// A value held within the int range. Target projects read their numbers as 32-bit ints: a value that a
// rule computed beyond them (a source number at its limit plus an offset) is written as the nearest int.
int ClampToInt(long long value);

// A value times a factor in single precision, truncated toward zero and held within the int range (NaN
// gives 0): scaling huge geometry can never overflow.
int ScaleInt(int value, float factor);
