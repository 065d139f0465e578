// The currency between figures and the pixel primitives: horizontal runs of pixels.
#pragma once

#include <cstdint>
#include <vector>

namespace mavo::gdi {

// A half-open box of device pixels: right and bottom lie outside.
struct Box {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    bool empty() const { return right <= left || bottom <= top; }
    friend bool operator==(const Box&, const Box&) = default;
};

Box intersect(const Box& a, const Box& b);

// Pixels x0 <= x < x1 of row y.
struct Span {
    int32_t y;
    int32_t x0;
    int32_t x1;
};

// Spans of one figure, in any order; they may overlap. Figures keep only what lies inside `window`, the
// box of pixels that can show (the clip box), so the work and memory of a figure follow the visible part
// however large its coordinates are.
class SpanList {
public:
    explicit SpanList(Box window = {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}) : window_(window) {}

    const Box& window() const { return window_; }
    void add(int32_t y, int32_t x0, int32_t x1) {
        if (y < window_.top || y >= window_.bottom) {
            return;
        }
        if (x0 < window_.left) {
            x0 = window_.left;
        }
        if (x1 > window_.right) {
            x1 = window_.right;
        }
        if (x0 < x1) {
            spans_.push_back(Span{y, x0, x1});
        }
    }
    void add_pixel(int32_t y, int32_t x) {
        if (x < INT32_MAX) {
            add(y, x, x + 1);
        }
    }
    void clear() { spans_.clear(); }
    bool empty() const { return spans_.empty(); }
    const std::vector<Span>& spans() const { return spans_; }
    std::vector<Span>& spans() { return spans_; }

private:
    Box window_;
    std::vector<Span> spans_;
};

} // namespace mavo::gdi
