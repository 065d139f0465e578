// Gradient descriptors: a gradient of one of fourteen types between two colours, computed into a 32-bit
// pixel pattern and wrapped in a DIB pattern brush. The brush repeats the pattern from the device
// context's brush origin, so the gradient starts at the box's left and top edges in device space.
#pragma once

#include "win32/winapi.h"

#include <cstddef>
#include <cstdint>
#include <memory>

inline constexpr int32_t kGradientTypes = 14;
// Pixels a gradient pattern may hold (256 MiB), as many as the largest picture the drawing layer makes: a
// box larger than that is patterned only over the part of it that can show on the device (see
// CreateGradientDescriptor), and gets no brush rather than an allocation the size of a hostile rectangle when
// even that part is larger. One-dimensional types need one row or column only.
inline constexpr uint64_t kMaxGradientPixels = uint64_t{1} << 26;

struct GradientBox {
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
};

struct GradientDescriptor {
    int32_t left; // the box's origin in device coordinates: the phase of the pattern
    int32_t top;
    int32_t width; // size of the gradient's period in pixels
    int32_t height;
    int32_t type;     // 0..13
    COLORREF colour1; // only the low three bytes count
    COLORREF colour2;
    HBRUSH brush; // owned; null when the box has no pattern (GradientDib)
    // The device pixels the pattern holds: the whole period (0, 0, width, height) unless the period was too
    // large; then only the part of the box that can show, each device pixel (x, y) of it at
    // (x mod window width, y mod window height) of the pattern, so that the brush, anchored at the device
    // origin, paints the right colour at every pixel of that part.
    GradientBox window = {0, 0, 0, 0};
};

// The descriptor and its brush (null when the box has no pattern). Memory that runs out, for the descriptor,
// its pattern or its brush, throws std::bad_alloc: a gradient is never handed out without its fill.
// `visible`, when given, is where on the device the brush can paint (the clip box): a gradient whose whole
// period is larger than kMaxGradientPixels is patterned over the part of the box inside it.
GradientDescriptor* CreateGradientDescriptor(const GradientBox& box, int32_t type, COLORREF colour1,
                                             COLORREF colour2, const RECT* visible = nullptr);
// The checks of the library's gradient export: null for a null or empty rectangle or a type outside
// 0..13; otherwise the descriptor for the box (left, top, right - left, bottom - top).
GradientDescriptor* CreateGradientDescriptorFromRect(const RECT* rect, int32_t type, COLORREF colour1,
                                                     COLORREF colour2, const RECT* visible = nullptr);
// Deletes the brush and frees the descriptor; 0 for null.
int FreeGradientDescriptor(GradientDescriptor* descriptor);
// The descriptor's brush (owned by it), null for a null descriptor.
HBRUSH GetGradientBrush(const GradientDescriptor* descriptor);
// Fills the box with the descriptor's brush and no outline. 1 for an empty box (nothing drawn), 0 for a
// null argument or a descriptor without brush.
int FillRectWithGradient(HDC dc, const GradientDescriptor* descriptor, const GradientBox& box);

// The 32-bit words of a packed DIB's header.
inline constexpr size_t kGradientDibHeaderWords = sizeof(BITMAPINFOHEADER) / 4;

// A packed DIB: a header, then the pixels. Null words when there is none.
struct PackedDib {
    std::unique_ptr<uint32_t[]> words;
    size_t size = 0; // in words, the header's included
};

// The pattern as the packed DIB its brush is made from: a top-down 32-bit header, then the pixels over the
// descriptor's window (the whole period when the window is empty), rows top to bottom, each
// blue | green << 8 | red << 16. None when a size is below 1 or the pattern is larger than
// kMaxGradientPixels; std::bad_alloc when there is no memory for it.
PackedDib GradientDib(const GradientDescriptor& descriptor);
