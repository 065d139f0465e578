// Geometry shared by the views: mapping element rectangles and points from reference units into the caller's
// target rectangle, the 2-pixel pressed shift, keeping geometry inside the reference area, and the 3D border.
//
// Bounds: element coordinates come from files and callers, so a view holds every coordinate within
// +-kCoordLimit and does its products in 64 bits; for drawings of ordinary size the results equal the 32-bit
// integer arithmetic the format was designed with.
#pragma once

#include "win32/winapi.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace zek {

constexpr LONG kCoordLimit = 1 << 26;
// Bound of a reference size (a drawing's width and height in its own units).
constexpr LONG kRefLimit = 1 << 24;

constexpr LONG ClampRef(LONG v) {
    return std::clamp<LONG>(v, -kRefLimit, kRefLimit);
}

// Saturates to the coordinate range every view keeps to.
constexpr LONG Sat(int64_t v) {
    return static_cast<LONG>(std::clamp<int64_t>(v, -kCoordLimit, kCoordLimit));
}

// v * size / ref + origin, truncating toward zero; ref must be nonzero.
constexpr LONG MapCoord(LONG v, LONG size, LONG ref, LONG origin) {
    return Sat(static_cast<int64_t>(v) * size / ref + origin);
}

// Anchor-mode bits of an element's flag word.
constexpr DWORD kAnchorMask = 0xD9000;
constexpr DWORD kLengthMask = 0x300000;
constexpr DWORD kGraphMask = 0xC20000;
// Flag bit that asks for the 2-pixel shift, and the draw flag that applies it.
constexpr DWORD kShiftFlag = 0x4000;
constexpr DWORD kDrawShift = 0x2;
constexpr DWORD kDrawFull = 0x1;

// Normalises an angle request to an absolute quarter turn: (degrees % 360) / 90 * 90, truncating.
constexpr int QuarterTurn(int degrees) {
    return degrees % 360 / 90 * 90;
}

// Moves a mapped rectangle 2 pixels right and down: left and top always, right and bottom unless that would
// pass the target's right or bottom edge.
void ShiftRect(RECT& r, const RECT& target);
// The same for a mapped point, coordinate by coordinate.
void ShiftPoint(POINT& p, const RECT& target);

// Geometry kept inside the reference area 0..cx x 0..cy after moves and turns.
void ClampPoints(std::span<POINT> points, LONG cx, LONG cy);
void ClampRect(RECT& r, LONG cx, LONG cy);
void ClampCircle(LONG& x, LONG& y, LONG r, LONG cx, LONG cy);

} // namespace zek

// Maps an element rectangle in reference units into the target rectangle by the anchor mode of the flag word
// and clips it to the target. Fails with {0, 0, 0, 0} for an empty target or element or a reference size
// without area; a result wholly outside the target is {0, 0, 0, 0} with success.
int MapElemRect(const RECT* target, int refWidth, int refHeight, const RECT* elem, RECT* out, DWORD flag);

// `width` nested one-pixel frames inside rect: left and top in `light`, right and bottom in `dark`. Draws
// nothing (0) for an empty rect or one outside clip.
int Draw3DBorder(HDC dc, const RECT* rect, COLORREF light, COLORREF dark, const RECT* clip, int width);
