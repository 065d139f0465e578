// USER32 rectangle helpers. Coordinates wrap on overflow as the 32-bit originals do, without undefined
// behaviour: sums are formed in unsigned arithmetic.
#include "win32/user32.h"

namespace {

// The 32-bit sum wraps modulo 2^32 with no overflow, and converting back gives the negative value:
// 0x7FFFFFFF plus 1 gives -2147483648.
LONG add_wrapping(LONG a, int b) {
    return static_cast<LONG>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

LONG sub_wrapping(LONG a, int b) {
    return static_cast<LONG>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// Half-open edges: {0, 0, 10, 0} has no height and is empty.
bool empty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

} // namespace

extern "C" {

// Stores the edges as given, without ordering them, so SetRect(r, 10, 0, 0, 5) makes an empty
// rectangle.
BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom) {
    if (rect == nullptr) {
        return FALSE;
    }
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL WINAPI SetRectEmpty(LPRECT rect) {
    return SetRect(rect, 0, 0, 0, 0);
}

BOOL WINAPI CopyRect(LPRECT dst, const RECT* src) {
    if (dst == nullptr || src == nullptr) {
        return FALSE;
    }
    *dst = *src;
    return TRUE;
}

// A null pointer counts as empty.
BOOL WINAPI IsRectEmpty(const RECT* rect) {
    return rect == nullptr || empty(*rect);
}

BOOL WINAPI EqualRect(const RECT* a, const RECT* b) {
    if (a == nullptr || b == nullptr) {
        return FALSE;
    }
    return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

BOOL WINAPI IntersectRect(LPRECT dst, const RECT* a, const RECT* b) {
    if (dst == nullptr) {
        return FALSE;
    }
    // Touching edges do not overlap: a->right 10 with b->left 10 gives the empty result.
    if (a == nullptr || b == nullptr || empty(*a) || empty(*b) || a->left >= b->right ||
        b->left >= a->right || a->top >= b->bottom || b->top >= a->bottom) {
        // `dst` is emptied on every failure past the null check of `dst`, even when an input is
        // null.
        SetRectEmpty(dst);
        return FALSE;
    }
    *dst = RECT{a->left > b->left ? a->left : b->left, a->top > b->top ? a->top : b->top,
                a->right < b->right ? a->right : b->right, a->bottom < b->bottom ? a->bottom : b->bottom};
    return TRUE;
}

BOOL WINAPI UnionRect(LPRECT dst, const RECT* a, const RECT* b) {
    if (dst == nullptr) {
        return FALSE;
    }
    const bool a_empty = a == nullptr || empty(*a);
    const bool b_empty = b == nullptr || empty(*b);
    if (a_empty && b_empty) {
        SetRectEmpty(dst);
        return FALSE;
    }
    // An empty input is left out rather than widening the result: {0,0,0,0} with {5,5,10,10} gives
    // {5,5,10,10}.
    if (a_empty || b_empty) {
        *dst = a_empty ? *b : *a;
        return TRUE;
    }
    *dst = RECT{a->left < b->left ? a->left : b->left, a->top < b->top ? a->top : b->top,
                a->right > b->right ? a->right : b->right, a->bottom > b->bottom ? a->bottom : b->bottom};
    return TRUE;
}

// A negative dx or dy shrinks the rectangle, which may become empty without notice: {0,0,10,10}
// inflated by -6 gives {6,6,4,4}.
BOOL WINAPI InflateRect(LPRECT rect, int dx, int dy) {
    if (rect == nullptr) {
        return FALSE;
    }
    rect->left = sub_wrapping(rect->left, dx);
    rect->right = add_wrapping(rect->right, dx);
    rect->top = sub_wrapping(rect->top, dy);
    rect->bottom = add_wrapping(rect->bottom, dy);
    return TRUE;
}

BOOL WINAPI OffsetRect(LPRECT rect, int dx, int dy) {
    if (rect == nullptr) {
        return FALSE;
    }
    rect->left = add_wrapping(rect->left, dx);
    rect->right = add_wrapping(rect->right, dx);
    rect->top = add_wrapping(rect->top, dy);
    rect->bottom = add_wrapping(rect->bottom, dy);
    return TRUE;
}

// Right and bottom edges are excluded: (10, 0) is not in {0, 0, 10, 10}.
BOOL WINAPI PtInRect(const RECT* rect, POINT pt) {
    return rect != nullptr && pt.x >= rect->left && pt.x < rect->right && pt.y >= rect->top &&
           pt.y < rect->bottom;
}

} // extern "C"
