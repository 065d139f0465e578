/*
 * Turns numbers into meter text and builds the label font; FormatFixed and FormatInt write into a
 * local buffer with std::to_chars and pass the result to CopyText, which cuts it to the caller's
 * buffer and terminates it.
 */
#include "meters/metertext.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace zek::meters {

void CopyText(char* out, size_t size, std::string_view text) {
    if (!out || size == 0) {
        return;
    }
    // size - 1 keeps room for the terminator, so a size of 1 yields the empty string.
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

void FormatFixed(char* out, size_t size, double value, uint32_t decimals) {
    // The largest double has 309 integer digits; with the decimals bounded the text always fits.
    char buf[320 + kMaxPrintedDecimals];
    const int precision = static_cast<int>(std::min(decimals, kMaxPrintedDecimals));
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision);
    // When to_chars fails, an empty text is copied, so out still ends terminated.
    CopyText(out, size, std::string_view(buf, r.ec == std::errc{} ? size_t(r.ptr - buf) : 0));
}

void FormatInt(char* out, size_t size, int64_t value) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    CopyText(out, size, std::string_view(buf, size_t(r.ptr - buf)));
}

HFONT CreateMarkFont(int32_t width, int32_t height, int32_t weight) {
    LOGFONTA lf;
    std::memset(&lf, 0, sizeof lf);
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfWeight = weight;
    lf.lfCharSet = OEM_CHARSET;
    return CreateFontIndirectA(&lf);
}

} // namespace zek::meters
