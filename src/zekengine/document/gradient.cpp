#include "document/gradient.h"

#include "document/geometry.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace {

// The formulas of one channel along one axis: x is the box's edge, w its size, i the pattern position.
struct Axis {
    int64_t x;
    int64_t w;
    int64_t d; // channel of colour2 minus channel of colour1
    int64_t a;
    int64_t b;

    int64_t Forward(int64_t i) const { return (i - x) % w; }      // i >= x
    int64_t Backward(int64_t i) const { return (x - i - 1) % w; } // i < x
    int64_t R(int64_t i) const { return (x + w - i - 1) % w; }    // i < x + w
    int64_t S(int64_t i) const { return (i - x - w) % w; }        // i >= x + w

    int64_t Ramp(int64_t i) const { return i >= x ? a + Forward(i) * d / w : b - Backward(i) * d / w; }
    int64_t ReversedRamp(int64_t i) const { return i < x + w ? a + R(i) * d / w : b - S(i) * d / w; }
    int64_t Offset(int64_t i) const { return i >= x ? Forward(i) * d / w : (w - Backward(i)) * d / w; }
    int64_t ReversedOffset(int64_t i) const { return i < x + w ? R(i) * d / w : d - S(i) * d / w; }
    int64_t MirroredRamp(int64_t i) const {
        if (w < 2) {
            return a;
        }
        const int64_t half = w / 2;
        const int64_t k = i >= x ? Forward(i) : Backward(i);
        return k < half ? a + k * d / half : b - (k - half) * d / half;
    }
    // A one-pixel axis has no half-size: it is all centre line.
    int64_t CentreOffset(int64_t i) const {
        const int64_t half = w / 2;
        if (half == 0) {
            return 0;
        }
        const int64_t k = (i >= x ? i - x : x - i) % w;
        return (k >= half ? k - half : half - k) * d / half;
    }
};

uint8_t Channel(COLORREF c, int shift) {
    return static_cast<uint8_t>((c >> shift) & 0xFF);
}

// Every type reads one term per column (from h) and one per row (from v) and combines the two, so each
// axis is worked out once per channel rather than once per pixel. A null term plays no part.
using AxisTerm = int64_t (Axis::*)(int64_t) const;

void AxisTerms(int32_t type, AxisTerm& column, AxisTerm& row) {
    column = row = nullptr;
    switch (type) {
    case 0:
        column = &Axis::Ramp;
        break;
    case 1:
        row = &Axis::Ramp;
        break;
    case 2:
        column = row = &Axis::Ramp;
        break;
    case 3:
        column = &Axis::ReversedRamp;
        row = &Axis::Ramp;
        break;
    case 4:
        column = &Axis::MirroredRamp;
        break;
    case 5:
        row = &Axis::MirroredRamp;
        break;
    case 6:
    case 8:
    case 9:
        column = row = &Axis::Offset;
        break;
    case 7:
    case 10:
    case 11:
        column = &Axis::ReversedOffset;
        row = &Axis::Offset;
        break;
    case 12:
        column = row = &Axis::MirroredRamp;
        break;
    default:
        column = row = &Axis::CentreOffset;
        break;
    }
}

// One channel of a pixel from its column term c and row term r.
int64_t Combine(int32_t type, int64_t a, int64_t b, int64_t c, int64_t r) {
    const auto farther = [a, b](int64_t p, int64_t q) { return a <= b ? (p > q ? p : q) : (p < q ? p : q); };
    const auto nearer = [a, b](int64_t p, int64_t q) { return a <= b ? (p < q ? p : q) : (p > q ? p : q); };
    const auto reflect = [a, b](int64_t v) { return (a <= b && v > b) || (a > b && v < b) ? 2 * b - v : v; };
    switch (type) {
    case 0:
    case 4:
        return c;
    case 1:
    case 5:
        return r;
    case 2:
    case 3:
    case 12:
        return (c + r) >> 1;
    case 6:
    case 7:
        return reflect(a + c + r);
    case 8:
    case 10:
        return a + farther(c, r);
    case 9:
    case 11:
        return b - nearer(c, r);
    default:
        return b - farther(c, r);
    }
}

// The terms of the device positions from..from + count - 1, each at its place in a pattern of `count`
// pixels anchored at the device origin: position p at p mod count.
std::vector<int64_t> Terms(const Axis& axis, AxisTerm term, int64_t from, int64_t count) {
    std::vector<int64_t> terms(static_cast<size_t>(count), 0);
    if (term != nullptr) {
        for (int64_t k = 0; k < count; ++k) {
            const int64_t p = from + k;
            terms[static_cast<size_t>(((p % count) + count) % count)] = (axis.*term)(p);
        }
    }
    return terms;
}

} // namespace

PackedDib GradientDib(const GradientDescriptor& g) {
    const bool whole = g.window.width == 0 && g.window.height == 0;
    const GradientBox w = whole ? GradientBox{0, 0, g.width, g.height} : g.window;
    if (g.width < 1 || g.height < 1 || w.width < 1 || w.height < 1 ||
        static_cast<uint64_t>(w.width) * static_cast<uint64_t>(w.height) > kMaxGradientPixels) {
        return {};
    }
    // The pixels are computed straight into the one buffer the brush is made from, which nothing clears
    // first: every word is written below.
    PackedDib dib;
    const size_t words =
        kGradientDibHeaderWords + static_cast<size_t>(w.width) * static_cast<size_t>(w.height);
    dib.words.reset(new uint32_t[words]);
    dib.size = words;
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = w.width;
    header.biHeight = -w.height;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    std::memcpy(dib.words.get(), &header, sizeof header);

    // Channels of a COLORREF: red bits 0..7, green 8..15, blue 16..23; of a pixel: blue 0..7, green 8..15,
    // red 16..23.
    const int colourShift[3] = {0, 8, 16};
    const int pixelShift[3] = {16, 8, 0};
    AxisTerm column = nullptr;
    AxisTerm row = nullptr;
    AxisTerms(g.type, column, row);
    int64_t a[3], b[3];
    std::vector<int64_t> columns[3], rows[3];
    for (int c = 0; c < 3; ++c) {
        a[c] = Channel(g.colour1, colourShift[c]);
        b[c] = Channel(g.colour2, colourShift[c]);
        columns[c] = Terms(Axis{g.left, g.width, b[c] - a[c], a[c], b[c]}, column, w.left, w.width);
        rows[c] = Terms(Axis{g.top, g.height, b[c] - a[c], a[c], b[c]}, row, w.top, w.height);
    }
    uint32_t* p = dib.words.get() + kGradientDibHeaderWords;
    for (size_t j = 0; j < static_cast<size_t>(w.height); ++j) {
        for (size_t i = 0; i < static_cast<size_t>(w.width); ++i, ++p) {
            uint32_t pixel = 0;
            for (int c = 0; c < 3; ++c) {
                pixel |= static_cast<uint32_t>(Combine(g.type, a[c], b[c], columns[c][i], rows[c][j]) & 0xFF)
                         << pixelShift[c];
            }
            *p = pixel;
        }
    }
    return dib;
}

namespace {

// The part of the axis from `at` over `size` pixels that lies inside [from, to); empty when none.
std::pair<int32_t, int32_t> Overlap(int32_t at, int32_t size, int32_t from, int32_t to) {
    const int64_t lo = std::max<int64_t>(at, from);
    const int64_t hi = std::min<int64_t>(int64_t{at} + size, to);
    return hi > lo ? std::pair<int32_t, int32_t>{static_cast<int32_t>(lo), static_cast<int32_t>(hi - lo)}
                   : std::pair<int32_t, int32_t>{0, 0};
}

} // namespace

GradientDescriptor* CreateGradientDescriptor(const GradientBox& box, int32_t type, COLORREF colour1,
                                             COLORREF colour2, const RECT* visible) {
    auto g = std::make_unique<GradientDescriptor>(
        GradientDescriptor{box.left, box.top, box.width, box.height, type, colour1, colour2, nullptr});
    // These run along one axis only: one row or column, repeated by the pattern brush.
    if (type == 0 || type == 4) {
        g->height = 1;
    } else if (type == 1 || type == 5) {
        g->width = 1;
    }
    // A period too large for one pattern: the pattern holds the part of the box that can show. An axis of
    // one pixel stays whole.
    const uint64_t period =
        static_cast<uint64_t>(std::max(g->width, 0)) * static_cast<uint64_t>(std::max(g->height, 0));
    if (period > kMaxGradientPixels && visible != nullptr) {
        const auto [x, w] = g->width == 1 ? std::pair<int32_t, int32_t>{0, 1}
                                          : Overlap(g->left, g->width, visible->left, visible->right);
        const auto [y, h] = g->height == 1 ? std::pair<int32_t, int32_t>{0, 1}
                                           : Overlap(g->top, g->height, visible->top, visible->bottom);
        g->window = GradientBox{x, y, w, h};
    }
    const PackedDib dib = GradientDib(*g);
    if (dib.words) {
        // The pattern is a valid one: a brush the drawing layer cannot make for it is memory (or its
        // objects) that ran out, and a fill drawn without it would be a fill missing.
        g->brush = CreateDIBPatternBrushPt(dib.words.get(), DIB_RGB_COLORS);
        if (g->brush == nullptr) {
            throw std::bad_alloc();
        }
    }
    return g.release();
}

GradientDescriptor* CreateGradientDescriptorFromRect(const RECT* rect, int32_t type, COLORREF colour1,
                                                     COLORREF colour2, const RECT* visible) {
    if (rect == nullptr || type < 0 || type >= kGradientTypes || IsRectEmpty(rect)) {
        return nullptr;
    }
    // A rectangle wider than 32 bits can hold has no pattern either.
    const int64_t width = int64_t{rect->right} - rect->left;
    const int64_t height = int64_t{rect->bottom} - rect->top;
    if (width > INT32_MAX || height > INT32_MAX) {
        return nullptr;
    }
    const GradientBox box = {rect->left, rect->top, static_cast<int32_t>(width),
                             static_cast<int32_t>(height)};
    return CreateGradientDescriptor(box, type, colour1, colour2, visible);
}

int FreeGradientDescriptor(GradientDescriptor* descriptor) {
    if (descriptor == nullptr) {
        return 0;
    }
    if (descriptor->brush != nullptr) {
        DeleteObject(descriptor->brush);
    }
    delete descriptor;
    return 1;
}

HBRUSH GetGradientBrush(const GradientDescriptor* descriptor) {
    return descriptor != nullptr ? descriptor->brush : nullptr;
}

int FillRectWithGradient(HDC dc, const GradientDescriptor* descriptor, const GradientBox& box) {
    if (dc == nullptr || descriptor == nullptr) {
        return 0;
    }
    if (box.width < 1 || box.height < 1) {
        return 1;
    }
    if (descriptor->brush == nullptr) {
        return 0;
    }
    HGDIOBJ oldBrush = SelectObject(dc, descriptor->brush);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Rectangle(dc, box.left, box.top, Wrap32(int64_t{box.left} + box.width),
              Wrap32(int64_t{box.top} + box.height));
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    return 1;
}
