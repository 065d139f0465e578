// The pie-upgrade meter (meter type 9, "pieUpgrade"): a half or quarter disc that fills like a pie slice from
// its start angle up to the value, over a shaded bezel, with a rim of ticks, an arc axis and labels. It lays
// itself out in the whole drawing rectangle, for three scales only: the upper half (90 to 270 degrees) and
// the upper-right (180 to 270) and upper-left (90 to 180) quarters, each opening upwards from the rectangle's
// bottom edge. Each layer has its own fraction of one base radius. No pointer, range bands or value text.
#pragma once

#include "meters/arcmeter.h"
#include "views/gdiobj.h"

// One tick of the pie-upgrade meter: a line, or a small square halfway between its ends.
class CPieMeterScale {
public:
    // A solid pen of the width and a solid brush of the colour; neither for width 0.
    CPieMeterScale(int32_t penWidth, COLORREF colour);
    virtual ~CPieMeterScale() = default;
    // Styles 0, 1, 10 and 11 draw the line, 2 a square of half-size 3 % of r, 12 one of 2 %; other styles
    // nothing. 0 without pen or brush.
    int Draw(HDC dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t style, int32_t r);

private:
    zek::Pen m_pen;
    zek::Brush m_brush;
};

class CPieUpgradeMeter : public CArcMeter {
public:
    CPieUpgradeMeter(int32_t radius, float startAngle, float endAngle);

    void SetFillColor(COLORREF c) { m_crFill = c; }
    void SetEmptyColor(COLORREF c) { m_crEmpty = c; }
    void SetDraftStyle(int32_t style) { m_nDraftStyle = style; }
    void SetDrawRect(const RECT& rect) { m_rcDraw = rect; }
    POINT GetPieCentre() const { return m_ptPieCentre; }
    int32_t GetPieRadius() const { return m_nPieRadius; }

    int DrawScale(HDC dc) override;
    int DrawAxis(HDC dc) override;
    int DrawMarks(HDC dc) override;
    int DrawPointer(HDC dc, float value, DWORD flags) override;
    int DrawPointer(HDC, int32_t, DWORD) override { return 0; }
    int ErasePointer(HDC dc, float value, DWORD flags) override;
    int ErasePointer(HDC, int32_t, DWORD) override { return 0; }
    int DrawFill(HDC dc, float value, DWORD flags) override;
    int DrawFill(HDC dc, int32_t value, DWORD flags) override;
    int DrawRanges(HDC) override { return 0; }
    // The bezel: a shaded pie and the face over it.
    int DrawFrame(HDC dc) override;

    enum class Layout { None, UpperHalf, UpperRight, UpperLeft };
    Layout GetLayout() const;
    // Places the centre and the radius of a layer (by its index in the layer table: bezel, fill, axis and
    // ticks, labels) in the drawing rectangle. A scale of none of the three layouts keeps the last ones.
    void LayOut(int layer);

private:
    // The bezel and face repainted before the fill or axis, whatever DrawFrame's switch says.
    void DrawBackground(HDC dc);

    COLORREF m_crFill = 0xFFFFFF;
    COLORREF m_crEmpty = 0;
    int32_t m_nDraftStyle = 0;
    RECT m_rcDraw = {0, 0, 0, 0};
    DWORD m_bDrawBackground = 0;
    POINT m_ptPieCentre = {0, 0};
    int32_t m_nPieRadius = 0;
};
