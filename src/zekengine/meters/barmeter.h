// The base of the bar meters: a value shown as the filled length of a straight track. The track is not drawn
// by the meter: it is the union of the meter element's child shapes, which the meter view hands over as a
// clip region (owned by the view). Fills are placed in the fill box, which runs along the whole meter
// rectangle and across the region's extent; ticks, axis, labels, frame and value text are laid out in the
// meter rectangle.
#pragma once

#include "meters/meter.h"

#include <functional>

class CBarMeter : public CMeter {
public:
    void SetFillColor(COLORREF c) { m_crFill = c; }
    void SetFillBackColor(COLORREF c) { m_crFillBack = c; }
    void SetScaleColor(COLORREF c) { m_crScale = c; }
    void SetPointerColor(COLORREF c) { m_crPointer = c; }
    void SetMarkColor(COLORREF c) { m_crMark = c; }
    void SetDraftStyle(int32_t style) { m_nDraftStyle = style; }
    void SetEmptyColor(COLORREF c) { m_crEmpty = c; }
    const RECT& GetMeterRect() const { return m_rcMeter; }
    const RECT& GetFillBox() const { return m_rcFillBox; }

    // The coordinate of a value along the track, and of a tick.
    virtual int32_t ValueToPos(float value) const = 0;
    virtual int32_t TickToPos(uint32_t tick) const = 0;
    // The part of the fill box between two values (in either order); nonzero when it is not empty. Nothing
    // (0, `out` untouched) for an empty value range or fill box.
    virtual int GetFillRect(float from, float to, RECT* out) const = 0;

    int DrawPointer(HDC, float, DWORD) override { return 0; }
    int DrawPointer(HDC, int32_t, DWORD) override { return 0; }
    int ErasePointer(HDC, float, DWORD) override { return 0; }
    int ErasePointer(HDC, int32_t, DWORD) override { return 0; }
    int DrawRanges(HDC) override { return 0; }

protected:
    // The fill box takes the track's extent across the bar from the region's bounding box and the meter
    // rectangle's along it; an empty (or missing) region gives an empty fill box.
    CBarMeter(const RECT* rect, HRGN clip, bool horizontal);

    // The fill rectangle of a horizontal or vertical track by this meter's ValueToPos.
    int HorizontalFillRect(float from, float to, RECT* out) const;
    int VerticalFillRect(float from, float to, RECT* out) const;
    // Where a fill that is not mirrored starts: the minimum or the base value, or just below the value when
    // that lies at or below it.
    int32_t FillOrigin(int32_t value) const {
        const int32_t origin = m_bBaseOn ? m_nBaseValue : m_nMin;
        return value <= origin ? static_cast<int32_t>(static_cast<uint32_t>(value) - 1u) : origin;
    }
    float FillOrigin(float value) const {
        const float origin = m_bBaseOn ? m_fBaseValue : static_cast<float>(m_nMin);
        return value <= origin ? value - 1.0f : origin;
    }
    // The flat bars' fill: the empty parts of the track in the empty colour and the value part in the draft
    // style, from the minimum or the base value, mirrored when reversed.
    template <typename Value>
    int FillTrack(HDC dc, Value value);
    // Labels at the first and last tick and at the major ticks, in a font cell w x h; `place(tick, length)`
    // gives the top-left corner of a label of that many characters.
    int DrawLabels(HDC dc, int32_t w, int32_t h, const std::function<POINT(uint32_t, int32_t)>& place);
    bool IsLabelledTick(uint32_t tick) const {
        return tick == 0 || tick == m_nTickCount || IsMajorTick(tick);
    }

    HRGN m_hClipRgn;
    RECT m_rcMeter;
    RECT m_rcFillBox = {0, 0, 0, 0};
    COLORREF m_crFill = 0xFFFFFF;
    COLORREF m_crFillBack = 0;
    COLORREF m_crScale = 0xAAAAAA;
    COLORREF m_crPointer = 0xAAAAAA;
    COLORREF m_crMark = 0xAAAAAA;
    int32_t m_nDraftStyle = 0;
    COLORREF m_crEmpty = 0;
};

// Cell height of the horizontal bars' labels, from half the meter height.
int32_t HorizontalLabelHeight(int32_t meterHeight);
