// The drawing parts of the round meter: needle, arc axis, ticks and labels, each in several styles. A part
// holds plain values and makes, uses and deletes its pens, brushes and fonts inside its Draw.
#pragma once

#include "win32/winapi.h"

#include <cstdint>

class CRoundMeterPin {
public:
    CRoundMeterPin(uint32_t radius, COLORREF colour) : m_nRadius(radius), m_crColour(colour) {}
    virtual ~CRoundMeterPin() = default;
    // Styles 0 and 1: a long thin needle with a tail a third of the radius long; 2 and 3: a triangle that
    // widens to the hub; 4: a kite from the centre. Styles 0, 3 and 4 have a black hub, 1 and 2 one in the
    // needle's colour. Any other style draws nothing and returns 0.
    int Draw(HDC dc, int32_t cx, int32_t cy, float a, int32_t style);

private:
    uint32_t m_nRadius;
    COLORREF m_crColour;
};

class CRoundMeterArcAxis {
public:
    CRoundMeterArcAxis(uint32_t penWidth, COLORREF colour) : m_nPenWidth(penWidth), m_crColour(colour) {}
    virtual ~CRoundMeterArcAxis() = default;
    // The arc of radius r from angle s sweeping w degrees clockwise; a sweep of 360 is the whole circle.
    int Draw(HDC dc, uint32_t r, int32_t cx, int32_t cy, float s, float w);

private:
    uint32_t m_nPenWidth;
    COLORREF m_crColour;
};

class CRoundMeterScale {
public:
    enum Kind : int32_t { kMinor = 1, kMajor = 2 };
    CRoundMeterScale(COLORREF colour, int32_t kind) : m_crColour(colour), m_nKind(kind) {}
    virtual ~CRoundMeterScale() = default;
    // One tick at the rim of radius r: a wedge or a line by style and kind; style 4 draws none (1), any
    // style outside 0..4 nothing (0).
    int Draw(HDC dc, int32_t cx, int32_t cy, uint32_t r, float a, int32_t style);

private:
    COLORREF m_crColour;
    int32_t m_nKind;
};

class CRoundMeterMark {
public:
    CRoundMeterMark(COLORREF colour, uint32_t radius, int32_t fontSize)
        : m_crColour(colour), m_nRadius(radius), m_nFontSize(fontSize) {}
    virtual ~CRoundMeterMark() = default;
    // The text centred on (x, y), in a font sized by the radius or the font size index.
    int Draw(HDC dc, int32_t x, int32_t y, const char* text);

private:
    COLORREF m_crColour;
    uint32_t m_nRadius;
    int32_t m_nFontSize;
};
