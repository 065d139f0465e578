// The pixels a device context draws into and the one primitive that writes them: filling spans, clipped by
// a region, with a paint. Nothing else in the layer touches pixel memory.
#pragma once

#include "gdi/raster/region.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace mavo::gdi {

// 32-bit BGRA pixels; row y starts at bits + y * stride (a negative stride walks a bottom-up bitmap).
struct Surface {
    uint8_t* bits = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    ptrdiff_t stride = 0;

    Box box() const { return Box{0, 0, width, height}; }
    uint32_t* row(int32_t y) const { return reinterpret_cast<uint32_t*>(bits + y * stride); }
};

// Pixel value of a COLORREF (0x00BBGGRR): blue, green, red, then alpha 255, since every pixel the layer
// writes becomes opaque and untouched pixels keep their alpha.
inline uint32_t pixel_of(uint32_t colorref) {
    return 0xFF000000u | ((colorref & 0xFFu) << 16) | (colorref & 0xFF00u) | ((colorref >> 16) & 0xFFu);
}

// What a fill writes: one colour, or a pattern of pixels tiled from an origin in device coordinates.
struct Paint {
    uint32_t colour = 0;
    const uint32_t* pattern = nullptr; // width * height pixels, rows top down; null for a solid colour
    int32_t pattern_width = 0;
    int32_t pattern_height = 0;
    int32_t origin_x = 0;
    int32_t origin_y = 0;

    static Paint solid(uint32_t pixel) { return Paint{pixel}; }
};

// Writes the paint into every pixel of the spans that lies inside `clip` (which the caller has already
// limited to the surface). Overlapping spans are painted twice, which leaves the same pixels.
void fill_spans(const Surface& surface, const Region& clip, std::span<const Span> spans, const Paint& paint);

// The same result pixel by pixel: the reference the tests hold fill_spans to.
void fill_spans_reference(const Surface& surface, const Region& clip, std::span<const Span> spans,
                          const Paint& paint);

} // namespace mavo::gdi
