/*
 * Implements the draw-region view: a rectangle in reference coordinates, kept clamped to the
 * reference size, with a style word, a flag word, and the draft style and colours given by params
 * 1 to 3. Each geometry change (record, offsets, rotation) goes through SetRect, so the clamp
 * holds. Drawing maps the rectangle onto the target, fills it with the draft brush when the region
 * is filled, and then adds a two-tone border whose width comes from the style's high 16 bits.
 * GetDrawGraphRect returns the same mapped rectangle shrunk by that border.
 */
#include "views/viewdrawrgn.h"

#include "document/draft.h"
#include "document/records.h"
#include "document/rotate.h"
#include "views/gdiobj.h"
#include "views/viewgeom.h"

#include <memory>

CZEKViewElm* CZEKViewDrawRgn::CreateInstance() const {
    return new CZEKViewDrawRgn(GetRefWidth(), GetRefHeight());
}

int CZEKViewDrawRgn::Duplicate(CZEKViewElm* newParent, CZEKViewElm** out) const {
    CZEKViewElm* copy = nullptr;
    // After the base copy, every region field is copied, including rotation, draft and colours,
    // which the record does not carry.
    if (!DuplicateBase(newParent, &copy)) {
        if (out) {
            *out = nullptr;
        }
        return 0;
    }
    auto* region = static_cast<CZEKViewDrawRgn*>(copy);
    region->m_rect = m_rect;
    region->m_rotation = m_rotation;
    region->m_style = m_style;
    region->m_draft = m_draft;
    region->m_fg = m_fg;
    region->m_bg = m_bg;
    region->m_flag = m_flag;
    if (out) {
        *out = copy;
    }
    return 1;
}

int CZEKViewDrawRgn::GetAttrSize(UINT* size) const {
    if (!size) {
        return 0;
    }
    *size = kRecordSize;
    return 1;
}

int CZEKViewDrawRgn::GetAttr(void* record) const {
    if (!record) {
        return 0;
    }
    // Rotation, draft and colours are not part of the record; the fields not set here stay zero.
    DrawRgnAttr a{};
    a.size = kRecordSize;
    a.style = static_cast<int32_t>(m_style);
    a.left = m_rect.left;
    a.top = m_rect.top;
    a.right = m_rect.right;
    a.bottom = m_rect.bottom;
    a.flag = m_flag;
    std::memcpy(record, &a, sizeof a);
    return 1;
}

int CZEKViewDrawRgn::SetAttr(const void* record, size_t size) {
    DrawRgnAttr a;
    // A record whose size field differs from kRecordSize is refused whole, leaving the region
    // unchanged.
    if (!zek::ReadRecord(record, size, a) || a.size != kRecordSize) {
        return 0;
    }
    // Each coordinate is saturated by Sat, and SetRect then clamps the rectangle to the reference
    // size.
    SetRect(RECT{zek::Sat(a.left), zek::Sat(a.top), zek::Sat(a.right), zek::Sat(a.bottom)});
    m_style = static_cast<DWORD>(a.style);
    m_flag = a.flag;
    return 1;
}

DWORD CZEKViewDrawRgn::GetParamsSupported() const {
    DWORD bits = zek::kHasDrawRgn;
    // Only a filled region advertises the draft param; kAnchored is set when any anchor bit is
    // present in the flag.
    if (IsFilled()) {
        bits |= zek::kTakesDraft;
    }
    if (m_flag & zek::kAnchorMask) {
        bits |= zek::kAnchored;
    }
    return bits;
}

int CZEKViewDrawRgn::SetDraftParam(DWORD style) {
    // A style of 38 or more returns 0 and keeps the old draft.
    if (style >= 38) {
        return 0;
    }
    m_draft = style;
    return 1;
}

int CZEKViewDrawRgn::SetFgParam(DWORD colour) {
    m_fg = colour;
    return 1;
}

int CZEKViewDrawRgn::SetBgParam(DWORD colour) {
    m_bg = colour;
    return 1;
}

int CZEKViewDrawRgn::SetRect(const RECT& r) {
    RECT clamped = r;
    zek::ClampRect(clamped, GetRefWidth(), GetRefHeight());
    m_rect = clamped;
    return 1;
}

int CZEKViewDrawRgn::OffsetX(int d) {
    RECT r = m_rect;
    // The sums are made in 64 bits and then saturated, so a large offset cannot wrap before
    // SetRect clamps the result.
    r.left = zek::Sat(int64_t(r.left) + d);
    r.right = zek::Sat(int64_t(r.right) + d);
    return SetRect(r);
}

int CZEKViewDrawRgn::OffsetY(int d) {
    RECT r = m_rect;
    r.top = zek::Sat(int64_t(r.top) + d);
    r.bottom = zek::Sat(int64_t(r.bottom) + d);
    return SetRect(r);
}

int CZEKViewDrawRgn::Rotate(const POINT* centre, int degrees) {
    if (!centre) {
        return 0;
    }
    // m_rotation holds the last absolute angle, so only the difference is applied; if m_rotation
    // is 90 and the new angle is 180, the rectangle is turned by 90 about the centre.
    const int angle = zek::QuarterTurn(degrees);
    CZEKRotate rotate(*centre, angle - m_rotation);
    RECT r = m_rect;
    // If the rotation fails, both the rectangle and the stored angle stay unchanged.
    if (!rotate.RotateRect(r)) {
        return 0;
    }
    SetRect(r);
    m_rotation = angle;
    return 1;
}

int CZEKViewDrawRgn::BorderWidth() const {
    // For example, style 0x00050002 gives a raised border 5 wide; a zero high half means width 2.
    const int width = static_cast<int>(m_style >> 16);
    return width == 0 ? 2 : width;
}

int CZEKViewDrawRgn::MapDrawRect(const RECT* target, RECT* out) const {
    return MapElemRect(target, GetRefWidth(), GetRefHeight(), &m_rect, out, m_flag);
}

int CZEKViewDrawRgn::Draw(HDC dc, const RECT* target, DWORD flags) {
    CZEKDraft draft(static_cast<tagDRAFTSTYLE>(m_draft));
    // Without kDrawFull nothing is painted but success is still reported.
    if (!(flags & zek::kDrawFull)) {
        return 1;
    }
    RECT r;
    MapDrawRect(target, &r);
    HBRUSH brush = nullptr;
    if (IsFilled()) {
        const COLORREF fg = GetBlinkColor(m_fg);
        const COLORREF bg = GetBlinkColor(m_bg);
        // The DC's background colour is set to the foreground and its text colour to the
        // background, crossed against the bg, fg order given to GetDraftBrush.
        SetBkColor(dc, fg);
        SetTextColor(dc, bg);
        RECT box = r;
        RECT clip;
        draft.GetDraftBrush(brush, &box, PaintableBox(dc, clip), bg, fg);
    }
    // An unfilled region, or one with no draft brush, fills with the stock null brush.
    FillRect(dc, &r, brush ? brush : static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
    if (target) {
        // Bit 0x2 passes white then black, and bit 0x4 the reverse; when both bits are set, 0x2
        // wins.
        if (m_style & 0x2) {
            Draw3DBorder(dc, &r, 0xFFFFFF, 0, target, BorderWidth());
        } else if (m_style & 0x4) {
            Draw3DBorder(dc, &r, 0, 0xFFFFFF, target, BorderWidth());
        }
    }
    return 1;
}

int CZEKViewDrawRgn::GetDrawGraphRect(const RECT* target, RECT* out) const {
    if (!out || !MapDrawRect(target, out)) {
        return 0;
    }
    // Either border bit shrinks every side by the width; with width 2, a rectangle 100 wide
    // becomes 96.
    if (m_style & 0x6) {
        InflateRect(out, -BorderWidth(), -BorderWidth());
    }
    return 1;
}
