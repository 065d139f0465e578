// One-pixel lines: the pixels a cosmetic pen sets between two points, the end point left out.
#pragma once

#include "gdi/raster/span.h"

#include <cstdint>
#include <span>

namespace mavo::gdi {

struct Point {
    int32_t x;
    int32_t y;
    friend bool operator==(const Point&, const Point&) = default;
};

// The dash pattern of a styled cosmetic pen, carried from one segment of a figure to the next.
class Dashes {
public:
    // `pattern` holds alternating lengths of drawn and skipped pixels; empty = solid.
    explicit Dashes(std::span<const uint8_t> pattern = {}) : pattern_(pattern) {}
    bool solid() const { return pattern_.empty(); }
    // Whether the next pixel is drawn; advances the pattern by one pixel.
    bool next();
    // Advances the pattern by `pixels` pixels.
    void skip(uint64_t pixels);

private:
    std::span<const uint8_t> pattern_;
    size_t index_ = 0;
    uint32_t used_ = 0;
};

// The pixels of the line from a to b without b, split by the dash pattern into `on` and `off`.
void thin_line(Point a, Point b, Dashes& dashes, SpanList& on, SpanList* off);

} // namespace mavo::gdi
