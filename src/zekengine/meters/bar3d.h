// What the two 3D bar meters share: the tools of their wire frame and their value texts.
#pragma once

#include "views/gdiobj.h"
#include "win32/winapi.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace zek::meters {

// The bar styles of the 3D bars.
enum Bar3DStyle : int32_t { kBox = 0, kTube = 1 };

// The wire frame's pens (solid, 2 pixels; dotted, 1 pixel) in the frame colour, drawn over a transparent
// background with the null brush; everything is put back at scope end.
class FrameTools {
public:
    FrameTools(HDC dc, COLORREF colour);
    void Solid() { SelectObject(m_dc, m_solid.get()); }
    void Dotted() { SelectObject(m_dc, m_dotted.get()); }
    // Lines through the points, from the first on, with the pen selected.
    void Lines(std::initializer_list<POINT> points);

private:
    HDC m_dc;
    Pen m_solid;
    Pen m_dotted;
    BkModeScope m_mode;
    PositionScope m_position;
    Selection m_brush;
    Selection m_pen;
};

// The value texts of the 3D bars: t1 the value in label units (labelEnd is the label value at the scale
// end), t2 the value in percent of the maximum. The maximum must not be 0.
void ValueTexts3D(int32_t value, int32_t labelEnd, int32_t max, char* t1, size_t t1Size, char* t2,
                  size_t t2Size);

} // namespace zek::meters
