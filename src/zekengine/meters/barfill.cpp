/*
 * Paints a bar's fill parts with a draft-style brush. CBarFill fills its rectangle where it meets
 * a clip region, and C3DBarFill draws an ellipse with the same brush. Both ask CZEKDraft for the
 * brush from the rectangle and the context's paintable box before setting the background and text
 * colours.
 */
#include "meters/barfill.h"

CBarFill::CBarFill(const RECT* rect, int32_t style, COLORREF colour2, COLORREF colour1)
    : m_draft(static_cast<tagDRAFTSTYLE>(style)), m_crColour2(colour2), m_crColour1(colour1),
      m_rect(rect ? *rect : RECT{0, 0, 0, 0}) {
    // An empty rectangle gets no region, so Draw returns 0 for it.
    if (!IsRectEmpty(&m_rect)) {
        m_region.reset(CreateRectRgnIndirect(&m_rect));
    }
}

int CBarFill::Draw(HDC dc, HRGN clip) {
    HBRUSH brush = nullptr;
    RECT visible;
    if (!m_draft.GetDraftBrush(brush, &m_rect, PaintableBox(dc, visible), m_crColour1, m_crColour2) ||
        !brush || !m_region) {
        return 0;
    }
    // The intersection goes into a new region, so the stored region and the caller's clip are not
    // changed; a failed combine skips the paint but still returns 1.
    zek::Region part(CreateRectRgn(0, 0, 0, 0));
    if (part && CombineRgn(part.get(), m_region.get(), clip, RGN_AND) != ERROR) {
        SetBkColor(dc, m_crColour2);
        SetTextColor(dc, m_crColour1);
        FillRgn(dc, part.get(), brush);
    }
    return 1;
}

int C3DBarFill::Draw(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    HBRUSH brush = nullptr;
    RECT visible;
    if (IsRectEmpty(&m_rect) ||
        !m_draft.GetDraftBrush(brush, &m_rect, PaintableBox(dc, visible), m_crColour1, m_crColour2) ||
        !brush) {
        return 0;
    }
    // The brush stays selected only for the ellipse; the Selection swaps the previous one back at
    // scope end.
    zek::Selection selected(dc, brush);
    SetBkColor(dc, m_crColour2);
    SetTextColor(dc, m_crColour1);
    Ellipse(dc, left, top, right, bottom);
    return 1;
}
