// The meter element's view: the meter's face (its child shapes, painted on full redraws) and the meter object
// that draws scale, pointer, fill and texts over it; and the scale-parameter table (indices 0 to 33) through
// which callers set the meter's value, pointer values, colours and settings, addressed by the meter's id.
//
// The meter objects themselves belong to the meter module: the view builds one by meter type at a draw into
// a new target rectangle, sets its fields from the stored values, passes new values straight into it between
// builds, and drops it when the record or the full-circle setting changes.
#pragma once

#include "meters/meter.h"
#include "views/gdiobj.h"
#include "views/viewelm.h"

#include <array>
#include <memory>
#include <optional>

class CZEKViewMeter : public CZEKViewParam {
public:
    static constexpr UINT kRecordSize = 68;
    static constexpr DWORD kIndexCount = 34;
    static constexpr DWORD kPointerCount = 32;
    // Record flag bit: repaint the face on every draw.
    static constexpr DWORD kRedrawAlways = 0x1000000;

    // Where a meter of a family sits in the target rectangle.
    struct Geometry {
        LONG cx = 0;
        LONG cy = 0;
        DWORD radius = 0;
        RECT rect{0, 0, 0, 0};
        LONG startAngle = 0;
        LONG endAngle = 0;
    };
    enum class Family { Rect, Circle, Arc, None };

    CZEKViewMeter(LONG cx = 50, LONG cy = 50);
    CZEKViewElm* CreateInstance() const override;
    int Duplicate(CZEKViewElm* newParent, CZEKViewElm** out) const override;
    int Draw(HDC dc, const RECT* target, DWORD flags) override;
    // A meter and its face neither turn nor move with the drawing.
    int Rotate(const POINT*, int) override { return 0; }
    int OffsetX(int) override { return 0; }
    int OffsetY(int) override { return 0; }
    int GetAttrSize(UINT* size) const override;
    int GetAttr(void* record) const override;
    int SetAttr(const void* record, size_t size) override;
    int SetDraftStyle(DWORD style) override;
    int SetFgColor(DWORD colour) override;
    int SetBgColor(DWORD colour) override;
    DWORD GetParamsSupported() const override;

    DWORD GetMeterId() const { return m_mtid; }
    bool IsRedrawAlways() const { return (m_flag & kRedrawAlways) != 0; }
    LONG GetMeterType() const { return m_mtype; }

    // Scale parameters. `id` is the id the caller addressed: for index 6, 0 means the value and 1..32 a
    // pointer value; above 32 index 6 reaches nothing.
    int SetScaleParam(DWORD id, DWORD index, DWORD value);
    int GetScaleParam(DWORD id, DWORD index, DWORD* value) const;
    // Float forms: index 6 (value or pointer value) and index 24 (base value) only.
    int SetScaleParamf(DWORD id, DWORD index, float value);
    int GetScaleParamf(DWORD id, DWORD index, float* value) const;

    static Family FamilyOf(LONG meterType);
    // The meter's place in the target rectangle for its family; false for a meter type outside 0..10.
    bool GetGeometry(const RECT& target, Geometry& g) const;
    // The clip region a bar meter draws within: the union of the childless face shapes' regions for the
    // target, kept while the target stays the same; none for the other types or without face shapes.
    void BuildClipRegion(bool changed, const RECT& target);
    HRGN GetClipRegion() const { return m_clip.get(); }
    // The live meter object; null before the first draw and after a change that drops it.
    CMeter* GetMeter() const { return m_meter.get(); }

private:
    // Paints the childless shapes below the meter with its background colour and without draft (and unfilled
    // in fill-only mode).
    void DrawFace(HDC dc, const RECT& target, DWORD flags);
    // The meter object for the target; 0 when the meter type has none.
    int BuildMeter(bool changed, const RECT& target);
    // Drops the meter object and the clip region; both are rebuilt at the next draw.
    void DestroyMeter();
    // A new meter object of the meter type for a geometry, with the settings of its type.
    std::unique_ptr<CMeter> CreateMeter(const Geometry& g, const RECT& target) const;
    // Passes a scale parameter just stored into the live meter object, where its type takes it at once.
    void ApplyToMeter(DWORD index, DWORD value);
    // Passes params 1 to 3 into a live bar or pie meter.
    void ApplyParamsToMeter();

    // Record.
    DWORD m_mtid = 0;
    LONG m_usc = 1;
    LONG m_upin = 0;
    LONG m_mtype = 0;
    LONG m_imin = 1;
    LONG m_imax = 100;
    std::array<LONG, 9> m_crd{0, 0, 10, 10, 0, 0, 0, 0, 0};
    DWORD m_flag = 0;

    // The meter object is declared after the clip region it may point to, so that it goes first.
    zek::Region m_clip;
    std::unique_ptr<CMeter> m_meter;
    // Stored scale-parameter values by index (index 3 unused, index 26 held as a float below).
    std::array<DWORD, kIndexCount> m_index{};
    float m_angleOffset = 0.0f;
    DWORD m_draft = 0;
    DWORD m_fg = 0xFFFFFF;
    DWORD m_bg = 0x555555;
    RECT m_lastTarget{0, 0, 0, 0};
    std::optional<float> m_baseValuef;
    std::array<LONG, kPointerCount> m_pointers{};
    std::array<float, kPointerCount> m_pointersf{};
    DWORD m_lastPointer = 0;
    std::optional<float> m_valuef;
    int m_valueMode = 0;
};
