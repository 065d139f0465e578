// The replay script format in one place for what writes scripts (the recording mode of the drawing layer,
// zek-render --record) and gdi-replay, which reads them: one GDI call a line, its Windows name and its
// arguments without the device context; numbers decimal, negative or 0x-hex; strings in double quotes
// with C escapes, their bytes CP936; objects numbered from 1 in the order the script makes them, 0 NULL.
// The first line is the canvas.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace mavo::gdi::replayscript {

inline constexpr std::string_view kCanvas = "canvas";
inline constexpr int kMaxCanvasSide = 16384;

// Whether a script may have a canvas of `width` x `height` pixels: what a script can hold is what is
// recorded, and what gdi-replay draws.
inline bool FitsCanvas(int64_t width, int64_t height) {
    return width >= 1 && height >= 1 && width <= kMaxCanvasSide && height <= kMaxCanvasSide;
}

// Why a canvas of that size is refused, naming it.
inline std::string CanvasRefusal(int64_t width, int64_t height) {
    return "a canvas of " + std::to_string(width) + "x" + std::to_string(height) + " pixels is outside 1.." +
           std::to_string(kMaxCanvasSide) + " a side";
}

// "canvas W H 0xAARRGGBB": a W x H picture filled with that pixel value before the first call.
inline std::string CanvasLine(int width, int height, uint32_t pixel) {
    char buf[64];
    std::snprintf(buf, sizeof buf, " %d %d 0x%08X\n", width, height, static_cast<unsigned>(pixel));
    return std::string(kCanvas) + buf;
}

// Appends ` "bytes"`: quote and backslash escaped, control bytes as \xNN, every other byte as it is.
inline void AppendString(std::string& line, std::string_view bytes) {
    line += " \"";
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\') {
            line += '\\';
            line += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            line += buf;
        } else {
            line += static_cast<char>(c);
        }
    }
    line += '"';
}

} // namespace mavo::gdi::replayscript
