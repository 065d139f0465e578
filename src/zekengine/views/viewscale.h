// The scale: a vertical or horizontal ruler, a full dial or an arc of a dial, with ticks, a fill up to the
// current value and a pointer at it. Values and settings arrive through scale parameters 0 to 6, addressed by
// the scale's id. A ruler also uses its child shapes as outlines, filled up to the value.
#pragma once

#include "views/viewelm.h"

#include <array>
#include <optional>

class CZEKViewScale : public CZEKViewParam {
public:
    static constexpr UINT kRecordSize = 60;
    // Layouts (sctype).
    enum Layout : LONG { kVrtLeft = 0, kVrtRight = 1, kHorizUp = 2, kHorizDn = 3, kRound = 4, kArc = 5 };

    CZEKViewScale(LONG cx = 50, LONG cy = 50) : CZEKViewParam(ELEM_SCALE, cx, cy) {}
    CZEKViewElm* CreateInstance() const override;
    int Duplicate(CZEKViewElm* newParent, CZEKViewElm** out) const override;
    int Draw(HDC dc, const RECT* target, DWORD flags) override;
    int Rotate(const POINT* centre, int degrees) override;
    int OffsetX(int d) override;
    int OffsetY(int d) override;
    int GetAttrSize(UINT* size) const override;
    int GetAttr(void* record) const override;
    int SetAttr(const void* record, size_t size) override;
    int SetDraftStyle(DWORD style) override;
    int SetFgColor(DWORD colour) override;
    int SetBgColor(DWORD colour) override;
    DWORD GetParamsSupported() const override;

    DWORD GetScaleId() const { return m_scid; }
    // Scale parameters 0 to 6; other indices are not the scale's (0).
    int SetScaleParam(DWORD index, DWORD value);
    int GetScaleParam(DWORD index, DWORD* value) const;
    // The float form of the value (index 6): stored and handed back, never drawn.
    int SetValuef(float value);
    int GetValuef(float* value) const;

private:
    // Device geometry of one draw: the scale rectangle of a ruler, or centre, outer, inner and centre-disc
    // radius (and the two angles of an arc) of a dial.
    using Geometry = std::array<LONG, 7>;
    struct Angles {
        int start;
        int value;
        bool clockwise;
    };

    bool IsLine() const { return m_sctype >= kVrtLeft && m_sctype <= kHorizDn; }
    bool IsDial() const { return m_sctype == kRound || m_sctype == kArc; }
    bool FillsDial() const { return (m_style & 0xFFFF) == 1; }
    bool GetGeometry(const RECT& target, Geometry& g) const;
    // An empty value range becomes 0..tick count.
    void FixValueRange();
    // The tick count clamped into the record's min..max, and stored.
    LONG ClampTickCount();
    Angles GetRoundAngles();
    // Arc: the pointer angle and the sweep of the fill (from, to).
    void GetArcAngles(const Geometry& g, int& pointer, int& from, int& to);
    // Ruler: the device coordinate of the value along the scale.
    LONG GetValuePos(const Geometry& g);
    void DrawTicks(HDC dc, const Geometry& g);
    void DrawFill(HDC dc, const Geometry& g, const RECT& target);
    void DrawPointer(HDC dc, const Geometry& g);
    void FillChildren(HDC dc, const RECT& r, const RECT& target);

    // Record fields.
    DWORD m_scid = 0;
    LONG m_hidesc = 0;
    LONG m_sctype = kVrtRight;
    DWORD m_style = 1;
    LONG m_max = 100;
    LONG m_min = 1;
    LONG m_pin = 0;
    std::array<LONG, 7> m_crd{0, 0, 10, 10, 0, 0, 0};
    // Scale parameters and params.
    LONG m_tickCount = 10;
    DWORD m_scaleColor = 0xAAAAAA;
    DWORD m_pointerColor = 0xAAAAAA;
    DWORD m_direction = 9;
    DWORD m_valueMax = 0;
    DWORD m_valueMin = 0;
    DWORD m_draft = 0;
    DWORD m_bg = 0;
    DWORD m_fg = 0xFFFFFF;
    DWORD m_value = 100;
    std::optional<float> m_valuef;
    int m_rotation = 0;
};
