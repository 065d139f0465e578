/*
 * Sets up the drawing state of the 3D bars' wire frame and formats their two value texts.
 * FrameTools creates both pens before its scope guards, so the guards are destroyed first and put
 * the context back before the pens go.
 */
#include "meters/bar3d.h"

#include "document/geometry.h"
#include "meters/metertext.h"

#include <cstring>

namespace zek::meters {

FrameTools::FrameTools(HDC dc, COLORREF colour)
    : m_dc(dc), m_solid(CreatePen(PS_SOLID, 2, colour)), m_dotted(CreatePen(PS_DOT, 1, colour)),
      m_mode(dc, TRANSPARENT), m_position(dc), m_brush(dc, GetStockObject(NULL_BRUSH)),
      m_pen(dc, m_solid.get()) {}

void FrameTools::Lines(std::initializer_list<POINT> points) {
    // The first point only moves the current position and each later one draws a segment to it, so
    // fewer than two points draw nothing.
    bool first = true;
    for (const POINT& p : points) {
        if (first) {
            MoveToEx(m_dc, p.x, p.y, nullptr);
            first = false;
        } else {
            LineTo(m_dc, p.x, p.y);
        }
    }
}

void ValueTexts3D(int32_t value, int32_t labelEnd, int32_t max, char* t1, size_t t1Size, char* t2,
                  size_t t2Size) {
    // The product is taken in 64 bits before dividing: value 50, labelEnd 200 and max 100 give
    // 100.
    FormatInt(t1, t1Size, Wrap32(int64_t(value) * labelEnd / max));
    // The percentage in 32-bit arithmetic, as the meter has always shown it.
    FormatInt(t2, t2Size, Wrap32(int64_t(Wrap32(int64_t(value) * 100)) / max));
    // The percent sign is added only when it and the terminator still fit; otherwise t2 keeps the
    // bare number.
    const size_t n = std::strlen(t2);
    if (n + 1 < t2Size) {
        t2[n] = '%';
        t2[n + 1] = '\0';
    }
}

} // namespace zek::meters
