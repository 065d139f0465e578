// The eleven drawable shape kinds: text, rect, chord, pie, rndrect, arc, ellipse, circle, line, polyline and
// polygon. CZEKViewShape holds what they share (the 424-byte shape record's fields, the params they follow,
// the drawing set-up); each kind maps its geometry block into the target rectangle, draws its primitive,
// moves and turns its geometry inside the reference area, and yields the GDI region it covers.
#pragma once

#include "document/rotate.h"
#include "views/viewelm.h"
#include "views/viewgeom.h"

#include <array>

class CZEKViewShape : public CZEKViewElm {
public:
    static constexpr UINT kRecordSize = 424;
    static constexpr int kGeometryWords = 33;
    static constexpr int kMaxPoints = 16;

    using CZEKViewElm::CZEKViewElm;

    int Duplicate(CZEKViewElm* newParent, CZEKViewElm** out) const override;
    int GetAttrSize(UINT* size) const override;
    int GetAttr(void* record) const override;
    int SetAttr(const void* record, size_t size) override;
    int SetFrameColor(DWORD colour) override;
    int SetDraftStyle(DWORD style) override;
    int SetFgColor(DWORD colour) override;
    int SetBgColor(DWORD colour) override;
    DWORD GetParamsSupported() const override;
    // The region the shape covers when drawn into target, without the 2-pixel shift; owned by the caller.
    // Null for the kinds without a region (polyline, line, arc, text) or when it cannot be made.
    virtual HRGN CreateRgn(const RECT* target) const = 0;

    bool IsFilled() const { return (m_style & 0xFFFF) != 0; }
    DWORD GetStyle() const { return m_style; }
    void SetStyle(DWORD style) { m_style = style; }
    LONG GetDraft() const { return m_dr; }
    void SetDraft(LONG dr) { m_dr = dr; }
    DWORD GetFg() const { return m_fg; }
    DWORD GetBg() const { return m_bg; }
    void SetBg(DWORD bg) { m_bg = bg; }
    // A frame's or pattern's colour: the foreground, and the outline too when the shape is not filled.
    void TakeFrameColor(DWORD colour) {
        m_fg = colour;
        if (!IsFilled()) {
            m_clr = colour;
        }
    }
    DWORD GetLineColor() const { return m_clr; }
    LONG GetPenWidth() const { return m_lnwid; }
    LONG GetPenStyle() const { return m_lnstyle; }
    DWORD GetFlag() const { return m_flag; }
    LONG GetWord(int i) const { return m_geo[static_cast<size_t>(i)]; }
    const char* GetText() const { return m_text.data(); }
    int GetQuarterTurn() const { return m_quarter; }

protected:
    // 3D border width of the style word: bits 16..31, 0 meaning 2.
    int BorderWidth() const;
    bool HasBorder() const { return (m_style & 0x6) != 0; }
    // Whether this draw shifts the shape 2 pixels right and down.
    bool Shifts(DWORD drawFlags) const;
    // Geometry words 0..3 as a rectangle.
    RECT WordsRect(int first = 0) const;
    void SetWordsRect(const RECT& r, int first = 0);
    // Mapping of a kind whose geometry is one rectangle (text, rect, ellipse): the anchored rectangle, then
    // the shift when the mapping worked.
    RECT GetDrawRect(const RECT& target, DWORD drawFlags) const;
    // Mapping of single coordinates of the point kinds (0 when the reference extent is 0).
    POINT MapPoint(LONG x, LONG y, const RECT& target) const;
    // Common turn protocol: the CZEKRotate step for the difference to the requested quarter turn is applied
    // by `turn`, and the new quarter turn is stored when it succeeds.
    template <typename Turn>
    int TurnBy(const POINT* centre, int degrees, Turn turn);

    // Set-up shared by every kind's draw. A closed kind fills with its draft brush over `box`; an open kind
    // paints a dashed pen's gaps in bg when filled.
    class Paint;

    DWORD m_style = 0;
    LONG m_dr = 0;
    DWORD m_fg = 0xFFFFFF;
    DWORD m_bg = 0;
    DWORD m_clr = 0xFFFFFF;
    LONG m_lnwid = 1;
    LONG m_lnstyle = 0;
    std::array<LONG, kGeometryWords> m_geo{};
    std::array<char, 256> m_text{};
    DWORD m_flag = 0;
    int m_quarter = 0;
};

// Kinds whose geometry is one rectangle and that keep it inside the reference area with ClampRect.
class CZEKViewBoxShape : public CZEKViewShape {
public:
    using CZEKViewShape::CZEKViewShape;
    int Rotate(const POINT* centre, int degrees) override;
    int OffsetX(int d) override;
    int OffsetY(int d) override;
};

class CZEKViewText : public CZEKViewBoxShape {
public:
    CZEKViewText(LONG cx = 50, LONG cy = 50) : CZEKViewBoxShape(ELEM_TEXT, cx, cy) {}
    CZEKViewElm* CreateInstance() const override;
    int Draw(HDC dc, const RECT* target, DWORD flags) override;
    DWORD GetParamsSupported() const override;
    HRGN CreateRgn(const RECT*) const override { return nullptr; }
};

class CZEKViewRect : public CZEKViewBoxShape {
public:
    CZEKViewRect(LONG cx = 50, LONG cy = 50) : CZEKViewBoxShape(ELEM_RECT, cx, cy) {}
    CZEKViewElm* CreateInstance() const override;
    int Draw(HDC dc, const RECT* target, DWORD flags) override;
    HRGN CreateRgn(const RECT* target) const override;
};

class CZEKViewEllipse : public CZEKViewBoxShape {
public:
    CZEKViewEllipse(LONG cx = 50, LONG cy = 50) : CZEKViewBoxShape(ELEM_ELLIPSE, cx, cy) {}
    CZEKViewElm* CreateInstance() const override;
    int Draw(HDC dc, const RECT* target, DWORD flags) override;
    HRGN CreateRgn(const RECT* target) const override;
};

class CZEKViewRoundRect : public CZEKViewShape {
public:
    CZEKViewRoundRect(LONG cx = 50, LONG cy = 50) : CZEKViewShape(ELEM_RNDRECT, cx, cy) {}
    CZEKViewElm* CreateInstance() const override;
    int Draw(HDC dc, const RECT* target, DWORD flags) override;
    int Rotate(const POINT* centre, int degrees) override;
    int OffsetX(int d) override;
    int OffsetY(int d) override;
    HRGN CreateRgn(const RECT* target) const override;

private:
    // The mapped rectangle with the corner sizes unscaled; empty with zero corners when the mapping fails.
    RECT GetDrawRoundRect(const RECT& target, DWORD drawFlags, SIZE& corner) const;
};

class CZEKViewCircle : public CZEKViewShape {
public:
    CZEKViewCircle(LONG cx = 50, LONG cy = 50) : CZEKViewShape(ELEM_CIRCLE, cx, cy) {}
    CZEKViewElm* CreateInstance() const override;
    int Draw(HDC dc, const RECT* target, DWORD flags) override;
    int Rotate(const POINT* centre, int degrees) override;
    int OffsetX(int d) override;
    int OffsetY(int d) override;
    HRGN CreateRgn(const RECT* target) const override;

private:
    RECT GetDrawCircle(const RECT& target, DWORD drawFlags) const;
};

// line, polyline and polygon: geometry as points.
class CZEKViewLine : public CZEKViewShape {
public:
    CZEKViewLine(LONG cx = 50, LONG cy = 50) : CZEKViewShape(ELEM_LINE, cx, cy) {}
    CZEKViewElm* CreateInstance() const override;
    int Draw(HDC dc, const RECT* target, DWORD flags) override;
    int Rotate(const POINT* centre, int degrees) override;
    int OffsetX(int d) override;
    int OffsetY(int d) override;
    HRGN CreateRgn(const RECT*) const override { return nullptr; }
};

class CZEKViewPolyShape : public CZEKViewShape {
public:
    using CZEKViewShape::CZEKViewShape;
    int Rotate(const POINT* centre, int degrees) override;
    int OffsetX(int d) override;
    int OffsetY(int d) override;

protected:
    // A point count of 2..16.
    bool CheckPointCount() const;
    // The mapped points (with the shift); false for an invalid count.
    bool GetDrawPoints(const RECT& target, DWORD drawFlags, std::array<POINT, kMaxPoints>& out, int& n) const;
};

class CZEKViewPolyline : public CZEKViewPolyShape {
public:
    CZEKViewPolyline(LONG cx = 50, LONG cy = 50) : CZEKViewPolyShape(ELEM_POLYLINE, cx, cy) {}
    CZEKViewElm* CreateInstance() const override;
    int Draw(HDC dc, const RECT* target, DWORD flags) override;
    HRGN CreateRgn(const RECT*) const override { return nullptr; }
};

class CZEKViewPolygon : public CZEKViewPolyShape {
public:
    CZEKViewPolygon(LONG cx = 50, LONG cy = 50) : CZEKViewPolyShape(ELEM_POLYGON, cx, cy) {}
    CZEKViewElm* CreateInstance() const override;
    int Draw(HDC dc, const RECT* target, DWORD flags) override;
    HRGN CreateRgn(const RECT* target) const override;
};

// arc, pie and chord: the ellipse inscribed in words 0..3, cut by the rays from its centre through the start
// point (words 4, 5) and the end point (words 6, 7), swept counter-clockwise.
class CZEKViewArcShape : public CZEKViewShape {
public:
    using CZEKViewShape::CZEKViewShape;
    int Rotate(const POINT* centre, int degrees) override;
    int OffsetX(int d) override;
    int OffsetY(int d) override;

protected:
    struct ArcGeometry {
        RECT rect;
        POINT start;
        POINT end;
    };
    // The mapped rectangle and points; `shift` applies the 2-pixel shift of this draw.
    ArcGeometry GetDrawArc(const RECT& target, bool shift) const;
    // The region of a pie (withCentre) or chord: the ellipse cut by the outline between the two rays.
    HRGN CreateSliceRgn(const RECT* target, bool withCentre) const;
    // Pie and chord drawing.
    int DrawClosed(HDC dc, const RECT* target, DWORD flags, bool pie);
    void ClampEndPoints();
};

class CZEKViewArc : public CZEKViewArcShape {
public:
    CZEKViewArc(LONG cx = 50, LONG cy = 50) : CZEKViewArcShape(ELEM_ARC, cx, cy) {}
    CZEKViewElm* CreateInstance() const override;
    int Draw(HDC dc, const RECT* target, DWORD flags) override;
    HRGN CreateRgn(const RECT*) const override { return nullptr; }
};

class CZEKViewPie : public CZEKViewArcShape {
public:
    CZEKViewPie(LONG cx = 50, LONG cy = 50) : CZEKViewArcShape(ELEM_PIE, cx, cy) {}
    CZEKViewElm* CreateInstance() const override;
    int Draw(HDC dc, const RECT* target, DWORD flags) override { return DrawClosed(dc, target, flags, true); }
    HRGN CreateRgn(const RECT* target) const override { return CreateSliceRgn(target, true); }
};

class CZEKViewChord : public CZEKViewArcShape {
public:
    CZEKViewChord(LONG cx = 50, LONG cy = 50) : CZEKViewArcShape(ELEM_CHORD, cx, cy) {}
    CZEKViewElm* CreateInstance() const override;
    int Draw(HDC dc, const RECT* target, DWORD flags) override {
        return DrawClosed(dc, target, flags, false);
    }
    HRGN CreateRgn(const RECT* target) const override { return CreateSliceRgn(target, false); }
};

template <typename Turn>
int CZEKViewShape::TurnBy(const POINT* centre, int degrees, Turn turn) {
    if (!centre) {
        return 0;
    }
    const int q = zek::QuarterTurn(degrees);
    CZEKRotate rotate(*centre, q - m_quarter);
    if (!turn(rotate, q - m_quarter)) {
        return 0;
    }
    m_quarter = q;
    return 1;
}
