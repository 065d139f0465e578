// How element geometry follows a new rectangle. Every coordinate moves by the offset of the left (top)
// edges and then by a growth term ((new - old) * new) / old of the widths (heights) - the same term for
// every coordinate, so a shape moves and keeps its size. Drawings saved by the editors depend on exactly
// these numbers. Arithmetic is 32-bit with truncating division; intermediate products are taken wider so
// that geometry far beyond any drawing stays defined (its result has no meaning).
#pragma once

#include "document/geometry.h"

struct RectMap {
    RectMap(const RECT& from, const RECT& to);

    // ((newLen - oldLen) * newLen) / oldLen; oldLen must not be 0.
    static int32_t Grow(int32_t oldLen, int32_t newLen);
    static int32_t Add(int32_t a, int32_t b) { return Wrap32(int64_t{a} + b); }

    // A coordinate moved by the offset and then the growth term, when there is one.
    int32_t MapX(int32_t x) const { return Add(Add(x, dx), scaleX ? gx : 0); }
    int32_t MapY(int32_t y) const { return Add(Add(y, dy), scaleY ? gy : 0); }

    int32_t w1, h1, w2, h2; // absolute widths and heights of the old and new rectangles
    int32_t dx, dy;         // offsets of the left and top edges
    bool scaleX, scaleY;    // both widths (heights) are nonzero
    int32_t gx = 0, gy = 0; // growth terms, when scaleX (scaleY)
};

inline RectMap::RectMap(const RECT& from, const RECT& to)
    : w1(Wrap32(int64_t{from.right} - from.left < 0 ? int64_t{from.left} - from.right
                                                    : int64_t{from.right} - from.left)),
      h1(Wrap32(int64_t{from.bottom} - from.top < 0 ? int64_t{from.top} - from.bottom
                                                    : int64_t{from.bottom} - from.top)),
      w2(Wrap32(int64_t{to.right} - to.left < 0 ? int64_t{to.left} - to.right : int64_t{to.right} - to.left)),
      h2(Wrap32(int64_t{to.bottom} - to.top < 0 ? int64_t{to.top} - to.bottom : int64_t{to.bottom} - to.top)),
      dx(Wrap32(int64_t{to.left} - from.left)), dy(Wrap32(int64_t{to.top} - from.top)),
      scaleX(w1 != 0 && w2 != 0), scaleY(h1 != 0 && h2 != 0) {
    if (scaleX) {
        gx = Grow(w1, w2);
    }
    if (scaleY) {
        gy = Grow(h1, h2);
    }
}

inline int32_t RectMap::Grow(int32_t oldLen, int32_t newLen) {
    return Wrap32((int64_t{newLen} - oldLen) * newLen / oldLen);
}
