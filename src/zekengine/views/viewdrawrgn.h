// The draw region: a rectangle filled with the param brush (params 1 to 3) with an optional raised or sunken
// border, and the one element that tells a caller where its inner drawing area lies in device pixels.
#pragma once

#include "views/viewelm.h"

class CZEKViewDrawRgn : public CZEKViewParam {
public:
    static constexpr UINT kRecordSize = 28;

    CZEKViewDrawRgn(LONG cx = 50, LONG cy = 50) : CZEKViewParam(ELEM_DRAWRGN, cx, cy) {}
    CZEKViewElm* CreateInstance() const override;
    int Duplicate(CZEKViewElm* newParent, CZEKViewElm** out) const override;
    // Static content: painted on full redraws only.
    int Draw(HDC dc, const RECT* target, DWORD flags) override;
    int Rotate(const POINT* centre, int degrees) override;
    int OffsetX(int d) override;
    int OffsetY(int d) override;
    int GetAttrSize(UINT* size) const override;
    int GetAttr(void* record) const override;
    int SetAttr(const void* record, size_t size) override;
    DWORD GetParamsSupported() const override;

    // Params 1 to 3, taken only as the drawing's registered draw region.
    int SetDraftParam(DWORD style);
    int SetFgParam(DWORD colour);
    int SetBgParam(DWORD colour);
    DWORD GetDraftParam() const { return m_draft; }
    DWORD GetFgParam() const { return m_fg; }
    DWORD GetBgParam() const { return m_bg; }
    DWORD GetStyle() const { return m_style; }
    void SetStyle(DWORD style) { m_style = style; }
    DWORD GetFlag() const { return m_flag; }
    void SetFlag(DWORD flag) { m_flag = flag; }
    const RECT& GetRect() const { return m_rect; }
    // Stores the rectangle moved (or cut) into the reference area.
    int SetRect(const RECT& r);
    // The region mapped into the target rectangle by the anchor mode of the flag word.
    int MapDrawRect(const RECT* target, RECT* out) const;
    // The inner area: the mapped region, inside the border when there is one.
    int GetDrawGraphRect(const RECT* target, RECT* out) const;

private:
    bool IsFilled() const { return (m_style & 0xFFFF) != 0; }
    int BorderWidth() const;

    RECT m_rect{0, 0, 10, 10};
    int m_rotation = 0;
    DWORD m_style = 0;
    DWORD m_draft = 0;
    DWORD m_fg = 0xFFFFFF;
    DWORD m_bg = 0;
    DWORD m_flag = 0;
};
