// Texts that meters write: numbers formatted the same way whatever the process locale, cut to the fixed
// buffers the meters keep, and the font every label and value text is drawn with.
#pragma once

#include "win32/winapi.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zek::meters {

// More decimals than this are written as this many: a 32-bit float has no more digits to show, and the
// buffers that hold meter texts are shorter anyway.
constexpr uint32_t kMaxPrintedDecimals = 64;

// Copies `text` into `out`, cut to size - 1 bytes, and terminates it; nothing for a size of 0.
void CopyText(char* out, size_t size, std::string_view text);
// "%.<decimals>f" of a value: fixed point, rounded to the nearest, "nan" and "inf" for those values.
void FormatFixed(char* out, size_t size, double value, uint32_t decimals);
// "%d" of a value.
void FormatInt(char* out, size_t size, int64_t value);

// The font of labels and value texts: the given cell width and height and weight, the OEM character set,
// no face name. Owned by the caller.
HFONT CreateMarkFont(int32_t width, int32_t height, int32_t weight = 0);

} // namespace zek::meters
