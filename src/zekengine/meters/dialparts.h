// The small drawing parts of the dial meters (and, for lines and texts, of the bar meters). Each is made on
// the stack for one drawing operation and owns the GDI object it draws with; a part without the pen, brush or
// font its drawing needs draws nothing and returns 0. Angles are meter angles: 0 straight down from the
// centre, growing clockwise on the screen.
#pragma once

#include "document/draft.h"
#include "views/gdiobj.h"
#include "win32/winapi.h"

#include <cstdint>

// True when P and Q lie on one ray from the centre C, so that a pie between them would be the whole circle or
// nothing.
bool RaysCoincide(POINT c, POINT p, POINT q);

// A filled sector without outline, in a draft style (hatch or gradient) of two colours.
class CArcFill {
public:
    CArcFill();
    CArcFill(int32_t draftStyle, COLORREF foreground, COLORREF background);
    virtual ~CArcFill() = default;
    // The sector of radius r from angle a sweeping w degrees clockwise. Sweeps of 0.99 degree or less draw
    // nothing (1); a sweep whose two ends fall on one ray draws nothing (0) unless it exceeds 355 degrees,
    // when it is the whole circle.
    int Draw(HDC dc, int32_t r, int32_t cx, int32_t cy, float a, float w);

private:
    CZEKDraft m_draft;
    COLORREF m_crForeground;
    COLORREF m_crBackground;
};

// A text on a transparent background, in its own font and colour.
class CScaleMark {
public:
    CScaleMark(int32_t width, int32_t height, COLORREF colour);
    virtual ~CScaleMark() = default;
    // The whole text with its reference point (by the context's text alignment) at (x, y).
    int Draw(HDC dc, int32_t x, int32_t y, const char* text);

private:
    COLORREF m_crColour;
    zek::Font m_font;
};

// An arc of a circle with a solid pen (none for width 0).
class CArcAxis {
public:
    CArcAxis(int32_t width, COLORREF colour);
    virtual ~CArcAxis() = default;
    // The arc of radius r from angle a sweeping w degrees clockwise.
    int Draw(HDC dc, int32_t r, int32_t cx, int32_t cy, float a, float w);

private:
    zek::Pen m_pen;
};

// A straight line with a solid pen (none for width 0); the context's current position is left as it was.
class CScaleLine {
public:
    CScaleLine(int32_t width, COLORREF colour);
    virtual ~CScaleLine() = default;
    int Draw(HDC dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

private:
    zek::Pen m_pen;
};

// A filled circle: outlined with its own solid pen, or with the context's pen when the pen width is 0.
class CScaleCentre {
public:
    CScaleCentre(int32_t radius, int32_t penWidth, COLORREF penColour, COLORREF brushColour);
    virtual ~CScaleCentre() = default;
    int Draw(HDC dc, int32_t cx, int32_t cy);

private:
    zek::Pen m_pen;
    zek::Brush m_brush;
    int32_t m_nRadius;
};

// An arrow-shaped needle: a tail behind the centre and a head out to the tip, both filled in its colour.
class CAnglePin {
public:
    CAnglePin(int32_t penWidth, uint32_t baseLength, uint32_t tipLength, COLORREF colour,
              COLORREF background);
    virtual ~CAnglePin() = default;
    // Returns 1, also for a null device context.
    int Draw(HDC dc, int32_t cx, int32_t cy, float a);

private:
    int32_t m_nPenWidth;
    uint32_t m_nBaseLength;
    uint32_t m_nTipLength;
    COLORREF m_crColour;
    COLORREF m_crBackground;
};
