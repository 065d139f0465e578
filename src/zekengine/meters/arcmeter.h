// The dial meter (meter type 5, "Arc") and the base of every other dial: the dial's rectangle, centre, radius
// and scale angles, its colours, drawing clipped to its rectangle, and the conversions between values, ticks,
// angles and points. The arc meter itself draws an arc axis, ticks, labels beside them, three range bands and
// a needle with a hub.
//
// Angles are degrees, 0 straight down from the centre and growing clockwise on the screen (90 left, 180 up,
// 270 right). Every drawing operation needs a start angle below the end angle.
#pragma once

#include "meters/meter.h"

class CArcMeter : public CMeter {
public:
    CArcMeter(int32_t radius, float startAngle, float endAngle, float angleOffset);

    // The point at a radius and angle from a centre; a radius beyond 3000 (a negative one taken as unsigned
    // included) is drawn as 10.
    static POINT AnglePoint(int32_t cx, int32_t cy, uint32_t radius, float angle);
    // r - d, or 1 when that leaves 0..3000: the step between the dial's rings, so that a tiny or absurd
    // radius draws small shapes instead of failing.
    static uint32_t DialRadius(uint32_t r, uint32_t d);

    // The angle of a value, pinned to the nearer end of the scale outside the range; an empty or inverted
    // range gives the start or the end without dividing.
    float ValueToAngle(int32_t value) const;
    float ValueToAnglef(float value) const;
    float TickToAngle(uint32_t tick) const;
    // Replaces the rotation included in both scale angles.
    void SetAngleOffset(float offset);

    void SetMeterRect(const RECT& rect) { m_rcMeter = rect; }
    void SetCentre(POINT centre) { m_ptCentre = centre; }
    void SetBackColor(COLORREF c) { m_crBack = c; }
    void SetScaleColor(COLORREF c) { m_crScale = c; }
    void SetPointerColor(COLORREF c) { m_crPointer = c; }
    void SetMarkColor(COLORREF c) { m_crMark = c; }
    void SetRangeLowColor(COLORREF c) { m_crRangeLow = c; }
    void SetRangeHighColor(COLORREF c) { m_crRangeHigh = c; }
    void SetPinStyle(int32_t style) { m_nPinStyle = style; }
    void SetScaleStyle(int32_t style) { m_nScaleStyle = style; }
    float GetStartAngle() const { return m_fStartAngle; }
    float GetEndAngle() const { return m_fEndAngle; }

    int DrawScale(HDC dc) override;
    int DrawAxis(HDC dc) override;
    int DrawMarks(HDC dc) override;
    int DrawPointer(HDC dc, float value, DWORD flags) override;
    int DrawPointer(HDC dc, int32_t value, DWORD flags) override;
    int ErasePointer(HDC dc, float value, DWORD flags) override;
    int ErasePointer(HDC dc, int32_t value, DWORD flags) override;
    int DrawFill(HDC, float, DWORD) override { return 0; }
    int DrawFill(HDC, int32_t, DWORD) override { return 0; }
    int DrawRanges(HDC dc) override;
    int DrawFrame(HDC) override { return 0; }
    int DrawValueText(HDC, float) override { return 0; }
    int DrawValueText(HDC, int32_t) override { return 0; }
    // Draws the parts clipped to the meter rectangle; the context's clipping is put back afterwards. Nothing
    // is drawn (and the last value stays) for an empty rectangle or clip. Returns 0 for an empty rectangle,
    // else 1.
    int Draw(HDC dc, float value, DWORD flags) override;
    int Draw(HDC dc, int32_t value, DWORD flags) override;

protected:
    bool HasScale() const { return m_fStartAngle < m_fEndAngle; }
    // Labels stand at the first and last tick and at the major ticks, but a closed dial, whose end falls on
    // its start, gets no second label there.
    bool IsLabelledTick(uint32_t tick) const;
    // The angles where the low band ends and the high band begins, not clamped to the scale; mirrored when
    // reversed so that the low colour always marks the low values.
    void GetRangeAngles(float& low, float& high) const;
    // The three range bands as arcs of a radius and pen width.
    int DrawRangeBands(HDC dc, int32_t radius, int32_t width);
    // Writes the label of a tick and returns its width, as the context's current font measures it.
    int32_t LabelText(HDC dc, uint32_t tick, char* text, size_t size) const;
    // A pie meter's fill up to an angle from the scale start, after repainting in the empty colour what a
    // fallen value leaves uncovered (unless the meter was just repainted); a shown value of 0 draws no fill.
    int FillSector(HDC dc, int32_t radius, POINT centre, float angle, bool zero, DWORD flags, COLORREF fill,
                   COLORREF empty, int32_t draftStyle);
    // Keeps a label box inside the meter rectangle, left and top edges first.
    void ClampMarkToRect(int32_t& x, int32_t& y, int32_t w, int32_t h) const;
    POINT At(uint32_t radius, float angle) const {
        return AnglePoint(m_ptCentre.x, m_ptCentre.y, radius, angle);
    }

    RECT m_rcMeter = {0, 0, 0, 0};
    POINT m_ptCentre = {0, 0};
    COLORREF m_crBack = 0;
    COLORREF m_crScale = 0xAAAAAA;
    COLORREF m_crPointer = 0xAAAAAA;
    COLORREF m_crMark = 0xAAAAAA;
    COLORREF m_crRangeLow = 0;
    COLORREF m_crRangeHigh = 0;
    int32_t m_nRadius;
    float m_fStartAngle;
    float m_fEndAngle;
    int32_t m_nPinStyle = 0;
    int32_t m_nScaleStyle = 0;
    float m_fAngleOffset;

private:
    template <typename Value>
    int DrawClipped(HDC dc, Value value, DWORD flags);
    // The hub and the needle at an angle; 0 for an empty value range or a needle shorter than 4 pixels.
    int DrawNeedle(HDC dc, float angle);
};

// A device coordinate computed by a meter, kept within +-2^26 (as the views keep theirs): beyond that it has
// no meaning, and angles far outside a turn, which settings can produce, give the table sine none either.
int32_t MeterCoord(double value);
// The square of a half-size around a point (the bounding box of a circle), in meter coordinates.
RECT MeterBox(int32_t cx, int32_t cy, int64_t half);
// The whole degrees of an angle modulo 360, with the sign of the angle.
int32_t WholeDegreesMod360(float angle);
// The same made non-negative: 0..359.
int32_t WholeDegrees360(float angle);
// b - a in 32-bit arithmetic, as the meter settings are differenced.
inline int32_t Diff32(int32_t b, int32_t a) {
    return static_cast<int32_t>(static_cast<uint32_t>(b) - static_cast<uint32_t>(a));
}
