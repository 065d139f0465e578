/*
 * Implements what all shape kinds share: small set-up objects that select a pen, brush and
 * background mode into a device context for one draw, copying of a shape, and reading and writing
 * its 424-byte record. Record fields pass through unchanged except the geometry words and the
 * text. Setters for frame colour, draft, fg and bg act only when the flag word and the fill style
 * allow them. The remaining helpers turn geometry words into rectangles and points mapped into the
 * target rectangle.
 */
#include "views/viewshape.h"

#include "document/records.h"
#include "views/viewgeom.h"
#include "views/viewshape_paint.h"

#include <algorithm>
#include <cstring>

namespace zek {

// A null pen is requested, or a zero pen width is set, and then no pen is created and the stock
// NULL_PEN is selected, so no outline is drawn. m_selection reads m_pen.get(), so m_pen must be
// declared before it.
ShapePen::ShapePen(HDC dc, const CZEKViewShape& shape, bool nullPen)
    : m_pen(nullPen || shape.GetPenWidth() == 0 ? nullptr
                                                : CreatePen(shape.GetPenStyle(), shape.GetPenWidth(),
                                                            shape.GetBlinkColor(shape.GetLineColor()))),
      m_selection(dc, nullPen || shape.GetPenWidth() == 0 ? GetStockObject(NULL_PEN) : m_pen.get()) {}

ClosedPaint::ClosedPaint(HDC dc, const CZEKViewShape& shape, const RECT& box, bool nullPen)
    : m_draft(static_cast<tagDRAFTSTYLE>(shape.GetDraft())), m_pen(dc, shape, nullPen), m_bkMode(dc, OPAQUE),
      m_brush(PrepareBrush(dc, shape, box)),
      m_brushSelection(dc, shape.IsFilled() ? m_brush : GetStockObject(NULL_BRUSH)) {}

// An unfilled shape gets no brush, and the constructor then selects NULL_BRUSH. The DC background
// is set to fg and the text colour to bg, crossed, before the draft brush is built.
HBRUSH ClosedPaint::PrepareBrush(HDC dc, const CZEKViewShape& shape, const RECT& box) {
    if (!shape.IsFilled()) {
        return nullptr;
    }
    const COLORREF fg = shape.GetBlinkColor(shape.GetFg());
    const COLORREF bg = shape.GetBlinkColor(shape.GetBg());
    SetBkColor(dc, fg);
    SetTextColor(dc, bg);
    HBRUSH brush = nullptr;
    RECT r = box;
    RECT clip;
    m_draft.GetDraftBrush(brush, &r, PaintableBox(dc, clip), bg, fg);
    return brush;
}

// For an unfilled shape m_bkColor stays empty, so the DC background colour is left as it was.
OpenPaint::OpenPaint(HDC dc, const CZEKViewShape& shape)
    : m_pen(dc, shape), m_bkMode(dc, shape.IsFilled() ? OPAQUE : TRANSPARENT) {
    if (shape.IsFilled()) {
        m_bkColor.emplace(dc, shape.GetBlinkColor(shape.GetBg()));
    }
}

} // namespace zek

// When DuplicateBase fails, *out is cleared and 0 is returned. Otherwise every record field is
// copied onto the new element.
int CZEKViewShape::Duplicate(CZEKViewElm* newParent, CZEKViewElm** out) const {
    CZEKViewElm* copy = nullptr;
    if (!DuplicateBase(newParent, &copy)) {
        if (out) {
            *out = nullptr;
        }
        return 0;
    }
    auto* shape = static_cast<CZEKViewShape*>(copy);
    shape->m_style = m_style;
    shape->m_dr = m_dr;
    shape->m_fg = m_fg;
    shape->m_bg = m_bg;
    shape->m_clr = m_clr;
    shape->m_lnstyle = m_lnstyle;
    shape->m_lnwid = m_lnwid;
    shape->m_geo = m_geo;
    shape->m_text = m_text;
    shape->m_flag = m_flag;
    if (out) {
        *out = copy;
    }
    return 1;
}

int CZEKViewShape::GetAttrSize(UINT* size) const {
    if (!size) {
        return 0;
    }
    *size = kRecordSize;
    return 1;
}

// The whole ShapeAttr is written, with all 256 text bytes including the NUL, so record must have
// room for it.
int CZEKViewShape::GetAttr(void* record) const {
    if (!record) {
        return 0;
    }
    ShapeAttr a{};
    a.size = kRecordSize;
    a.style = m_style;
    a.dr = m_dr;
    a.fg = m_fg;
    a.bg = m_bg;
    a.clr = m_clr;
    a.lnstyle = m_lnstyle;
    a.lnwid = m_lnwid;
    for (int i = 0; i < kGeometryWords; ++i) {
        a.geometry[i] = m_geo[static_cast<size_t>(i)];
    }
    std::memcpy(a.text, m_text.data(), m_text.size());
    a.flag = m_flag;
    std::memcpy(record, &a, sizeof a);
    return 1;
}

// A record is rejected, with the element left unchanged, when ReadRecord fails or its size field
// is not 424.
int CZEKViewShape::SetAttr(const void* record, size_t size) {
    ShapeAttr a;
    if (!zek::ReadRecord(record, size, a) || a.size != kRecordSize) {
        return 0;
    }
    m_style = a.style;
    m_dr = a.dr;
    m_fg = a.fg;
    m_bg = a.bg;
    m_clr = a.clr;
    m_lnwid = a.lnwid;
    m_lnstyle = a.lnstyle;
    for (int i = 0; i < kGeometryWords; ++i) {
        m_geo[static_cast<size_t>(i)] = zek::Sat(a.geometry[i]);
    }
    // A record text without its NUL within the field is cut to 255 characters.
    std::memcpy(m_text.data(), a.text, m_text.size());
    m_text.back() = '\0';
    m_flag = a.flag;
    return 1;
}

// An unfilled shape that is not text takes the frame colour as its outline colour. Filled shapes
// and text take it as foreground.
int CZEKViewShape::SetFrameColor(DWORD colour) {
    if (!(m_flag & zek::kTakesFrameColor)) {
        return 0;
    }
    if (!IsFilled() && GetType() != ELEM_TEXT) {
        m_clr = colour;
    } else {
        m_fg = colour;
    }
    return 1;
}

// Draft, fg and bg share the same check: without kTakesDraft, or on an unfilled shape, 0 is
// returned and the value is kept.
int CZEKViewShape::SetDraftStyle(DWORD style) {
    if (!(m_flag & zek::kTakesDraft) || !IsFilled()) {
        return 0;
    }
    m_dr = static_cast<LONG>(style);
    return 1;
}

int CZEKViewShape::SetFgColor(DWORD colour) {
    if (!(m_flag & zek::kTakesDraft) || !IsFilled()) {
        return 0;
    }
    m_fg = colour;
    return 1;
}

int CZEKViewShape::SetBgColor(DWORD colour) {
    if (!(m_flag & zek::kTakesDraft) || !IsFilled()) {
        return 0;
    }
    m_bg = colour;
    return 1;
}

// The three capability bits are passed through from m_flag, and any anchor bit adds kAnchored.
DWORD CZEKViewShape::GetParamsSupported() const {
    DWORD bits = m_flag & (zek::kTakesFrameColor | zek::kTakesDraft | zek::kShifts);
    if (m_flag & zek::kAnchorMask) {
        bits |= zek::kAnchored;
    }
    return bits;
}

// Style 0x00030001 gives width 3; style 0x00000001 gives 2.
int CZEKViewShape::BorderWidth() const {
    const int width = static_cast<int>(m_style >> 16);
    return width == 0 ? 2 : width;
}

bool CZEKViewShape::Shifts(DWORD drawFlags) const {
    return (m_flag & zek::kShiftFlag) && (drawFlags & zek::kDrawShift);
}

// Reads words first..first+3, so first may be at most 29 of the 33 words.
RECT CZEKViewShape::WordsRect(int first) const {
    const auto i = static_cast<size_t>(first);
    return RECT{m_geo[i], m_geo[i + 1], m_geo[i + 2], m_geo[i + 3]};
}

void CZEKViewShape::SetWordsRect(const RECT& r, int first) {
    const auto i = static_cast<size_t>(first);
    m_geo[i] = r.left;
    m_geo[i + 1] = r.top;
    m_geo[i + 2] = r.right;
    m_geo[i + 3] = r.bottom;
}

// The 2-pixel shift is applied only when MapElemRect succeeds and both the element's shift flag
// and this draw's flag are set.
RECT CZEKViewShape::GetDrawRect(const RECT& target, DWORD drawFlags) const {
    const RECT elem = WordsRect();
    RECT out;
    if (MapElemRect(&target, GetRefWidth(), GetRefHeight(), &elem, &out, m_flag) && Shifts(drawFlags)) {
        zek::ShiftRect(out, target);
    }
    return out;
}

// Each axis is mapped only when its reference extent is non-zero. Otherwise that coordinate is 0.
POINT CZEKViewShape::MapPoint(LONG x, LONG y, const RECT& target) const {
    const LONG w = target.right - target.left;
    const LONG h = target.bottom - target.top;
    return POINT{GetRefWidth() == 0 ? 0 : zek::MapCoord(x, w, GetRefWidth(), target.left),
                 GetRefHeight() == 0 ? 0 : zek::MapCoord(y, h, GetRefHeight(), target.top)};
}
