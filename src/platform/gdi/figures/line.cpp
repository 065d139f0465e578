#include "gdi/figures/line.h"

#include <algorithm>
#include <cstdlib>

namespace mavo::gdi {

bool Dashes::next() {
    if (pattern_.empty()) {
        return true;
    }
    const bool drawn = index_ % 2 == 0;
    if (++used_ >= pattern_[index_]) {
        used_ = 0;
        index_ = (index_ + 1) % pattern_.size();
    }
    return drawn;
}

void Dashes::skip(uint64_t pixels) {
    if (pattern_.empty() || pixels == 0) {
        return;
    }
    uint64_t period = 0;
    for (uint8_t n : pattern_) {
        period += n;
    }
    pixels %= period;
    while (pixels > 0) {
        const uint64_t left = pattern_[index_] - used_;
        if (pixels < left) {
            used_ += static_cast<uint32_t>(pixels);
            return;
        }
        pixels -= left;
        used_ = 0;
        index_ = (index_ + 1) % pattern_.size();
    }
}

namespace {

// floor(n / d) for d > 0. The numerators of the line walk reach 2 * minor * i with both factors up to 2^32,
// beyond 64 bits: they are worked in 128.
int64_t floor_div(__int128 n, __int128 d) {
    const __int128 q = n / d;
    return static_cast<int64_t>(q - ((n % d) != 0 && n < 0 ? 1 : 0));
}

} // namespace

void thin_line(Point a, Point b, Dashes& dashes, SpanList& on, SpanList* off) {
    const int64_t dx = int64_t{b.x} - a.x;
    const int64_t dy = int64_t{b.y} - a.y;
    const bool x_major = std::llabs(dx) >= std::llabs(dy);
    const int64_t major = x_major ? std::llabs(dx) : std::llabs(dy);
    const int64_t minor = x_major ? std::llabs(dy) : std::llabs(dx);
    const int64_t s_major = (x_major ? dx : dy) < 0 ? -1 : 1;
    const int64_t s_minor = (x_major ? dy : dx) < 0 ? -1 : 1;
    const int64_t major0 = x_major ? a.x : a.y;
    const int64_t minor0 = x_major ? a.y : a.x;
    if (major == 0) {
        return;
    }
    // Pixel i (0 <= i < major) lies at major0 + s_major * i along the major axis and minor0 + offset(i)
    // along the minor one: the line's minor coordinate rounded to the nearest pixel, halves rounding
    // towards smaller coordinates whichever way the line runs.
    auto offset = [&](int64_t i) {
        const __int128 twice = __int128{2} * minor * i;
        return s_minor > 0 ? floor_div(twice + major - 1, __int128{2} * major)
                           : -floor_div(twice + major, __int128{2} * major);
    };

    // The window limits i from both axes; the minor offset grows monotonically with i, so its limits are
    // found by bisection. Only the visible steps are walked, however long the line.
    const Box& w = on.window();
    const int64_t lo_major = x_major ? w.left : w.top;
    const int64_t hi_major = x_major ? w.right : w.bottom; // exclusive
    const int64_t lo_minor = x_major ? w.top : w.left;
    const int64_t hi_minor = x_major ? w.bottom : w.right;
    int64_t first = 0;
    int64_t last = major; // exclusive
    if (s_major > 0) {
        first = std::max(first, lo_major - major0);
        last = std::min(last, hi_major - major0);
    } else {
        first = std::max(first, major0 - (hi_major - 1));
        last = std::min(last, major0 - lo_major + 1);
    }
    // First i whose minor coordinate satisfies pred, pred monotonic from false to true.
    auto bisect = [&](auto pred) {
        int64_t lo = 0;
        int64_t hi = major;
        while (lo < hi) {
            const int64_t mid = lo + (hi - lo) / 2;
            if (pred(minor0 + offset(mid))) {
                hi = mid;
            } else {
                lo = mid + 1;
            }
        }
        return lo;
    };
    if (s_minor > 0) {
        first = std::max(first, bisect([&](int64_t m) { return m >= lo_minor; }));
        last = std::min(last, bisect([&](int64_t m) { return m >= hi_minor; }));
    } else {
        first = std::max(first, bisect([&](int64_t m) { return m < hi_minor; }));
        last = std::min(last, bisect([&](int64_t m) { return m < lo_minor; }));
    }
    if (first >= last) {
        dashes.skip(static_cast<uint64_t>(major));
        return;
    }
    dashes.skip(static_cast<uint64_t>(first));
    for (int64_t i = first; i < last; ++i) {
        const int64_t mj = major0 + s_major * i;
        const int64_t mn = minor0 + offset(i);
        const auto x = static_cast<int32_t>(x_major ? mj : mn);
        const auto y = static_cast<int32_t>(x_major ? mn : mj);
        if (dashes.next()) {
            on.add_pixel(y, x);
        } else if (off != nullptr) {
            off->add_pixel(y, x);
        }
    }
    dashes.skip(static_cast<uint64_t>(major - last));
}

} // namespace mavo::gdi
