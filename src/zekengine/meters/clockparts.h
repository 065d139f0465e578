// The drawing parts of the clock meter: the hands, the face marks and the numerals, each in five styles.
// Positions on the face are fractions of a full turn, 0 at 12 o'clock and growing clockwise. A part holds
// plain values and makes, uses and deletes its pens, brushes and fonts inside its Draw.
#pragma once

#include "meters/clocksource.h"
#include "win32/winapi.h"

#include <cstdint>

// The hour, minute and second hands of one time of day (local time). Styles
// outside 0..4 draw no hands; Draw returns 1. An erasing pin draws every figure in its colour, also those
// that a drawing pin makes green, white or black, so that no trace of the old hands is left.
class CClockPin {
public:
    CClockPin(uint32_t radius, COLORREF colour, zek::meters::ClockTime time, bool erasing = false)
        : m_nRadius(radius), m_crColour(colour), m_time(time), m_bErasing(erasing) {}
    virtual ~CClockPin() = default;
    int Draw(HDC dc, int32_t cx, int32_t cy, int32_t style);

private:
    // The hour and minute hands differ in their proportions only: the tail behind the centre (hundredths of
    // the radius), the tip and the start of the green stripe (tenths), the pen of the outlined style 3 and
    // the half-width of its point (turns), and the pen of the plain style 4.
    struct HandShape {
        int32_t tail;
        int32_t tip;
        int32_t stripe;
        int polygonPen;
        double spread;
        int linePen;
    };
    void DrawHand(HDC dc, int32_t cx, int32_t cy, int32_t style, double f, const HandShape& shape) const;
    void DrawHourHand(HDC dc, int32_t cx, int32_t cy, int32_t style) const;
    void DrawMinuteHand(HDC dc, int32_t cx, int32_t cy, int32_t style) const;
    void DrawSecondHand(HDC dc, int32_t cx, int32_t cy, int32_t style) const;
    // A fixed colour of the hands, or the pin's colour when erasing.
    COLORREF Fixed(COLORREF colour) const { return m_bErasing ? m_crColour : colour; }

    uint32_t m_nRadius;
    COLORREF m_crColour;
    zek::meters::ClockTime m_time;
    bool m_bErasing;
};

// Minute and hour marks around the rim: squares, dots or lines by style; style 3 draws none. Returns 0 for
// a style outside 0..4.
class CClockScale {
public:
    CClockScale(uint32_t radius, COLORREF colour) : m_nRadius(radius), m_crColour(colour) {}
    virtual ~CClockScale() = default;
    int Draw(HDC dc, int32_t cx, int32_t cy, int32_t style);

private:
    uint32_t m_nRadius;
    COLORREF m_crColour;
};

// The numerals 1 to 12 (style 2: 3, 6, 9 and 12 only) centred on a ring inside the rim; other styles than
// 0..3 write none. Returns 1.
class CClockMark {
public:
    CClockMark(uint32_t radius, COLORREF colour, int32_t fontSize)
        : m_nRadius(radius), m_crColour(colour), m_nFontSize(fontSize) {}
    virtual ~CClockMark() = default;
    int Draw(HDC dc, int32_t cx, int32_t cy, int32_t style);

private:
    uint32_t m_nRadius;
    COLORREF m_crColour;
    int32_t m_nFontSize;
};
