/*
 * Builds and caches the brush for a draft style. A hatch style turns its row table into an 8 x 8
 * monochrome bitmap and pattern brush. A gradient style builds a gradient descriptor for the given
 * rectangle and hands out that descriptor's brush. Nothing is made until the first GetDraftBrush
 * call, and Release frees whatever was made, on assignment and on destruction.
 */
#include "document/draft.h"

#include <new>

// Each row is a WORD because monochrome bitmap scan lines passed to CreateBitmap must be
// word-aligned.
const WORD CZEKDraft::m_byColorsBits[10][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, // no bit set
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, // every bit set
    {0xAA, 0xFF, 0xAA, 0xFF, 0xAA, 0xFF, 0xAA, 0xFF}, // full rows between every-other-pixel rows
    {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}, // one-pixel checkerboard
    {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}, // vertical lines
    {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00}, // horizontal lines
    {0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11}, // diagonals falling to the right
    {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88}, // diagonals rising to the right
    {0xCC, 0xCC, 0x33, 0x33, 0xCC, 0xCC, 0x33, 0x33}, // two-pixel checkerboard
    {0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F}, // four-pixel checkerboard
};

const tagDRAFTSTYLE CZEKDraft::m_nDefDraft = DRAFT_FIRST_HATCH;

CZEKDraft::CZEKDraft() : m_nDraft(m_nDefDraft) {}

// The member starts at the default style and is then overwritten through SetDraft.
CZEKDraft::CZEKDraft(tagDRAFTSTYLE style) : m_nDraft(m_nDefDraft) {
    SetDraft(style);
}

CZEKDraft::CZEKDraft(const CZEKDraft& other) : m_nDraft(other.m_nDraft) {}

CZEKDraft& CZEKDraft::operator=(const CZEKDraft& other) {
    if (this != &other) {
        // Cached objects belong to the old style, so they are freed here and rebuilt on the next
        // GetDraftBrush.
        Release();
        m_nDraft = other.m_nDraft;
    }
    return *this;
}

CZEKDraft::~CZEKDraft() {
    Release();
}

int CZEKDraft::SetDraft(tagDRAFTSTYLE style) {
    m_nDraft = style;
    return 1;
}

void CZEKDraft::Release() {
    // The brush is deleted before the bitmap it was made from.
    if (m_hPatternBrush != nullptr) {
        DeleteObject(m_hPatternBrush);
        m_hPatternBrush = nullptr;
    }
    if (m_hPatternBitmap != nullptr) {
        DeleteObject(m_hPatternBitmap);
        m_hPatternBitmap = nullptr;
    }
    FreeGradientDescriptor(m_pGradient);
    m_pGradient = nullptr;
    m_rcGradient = RECT{0, 0, 0, 0};
    m_rcVisible.reset();
}

int CZEKDraft::GetDraftBrush(HBRUSH& brush, RECT* rect, DWORD colour1, DWORD colour2) {
    return GetDraftBrush(brush, rect, nullptr, colour1, colour2);
}

int CZEKDraft::GetDraftBrush(HBRUSH& brush, RECT* rect, const RECT* visible, DWORD colour1, DWORD colour2) {
    brush = nullptr;
    const int32_t style = m_nDraft;
    // For a hatch, the cache is never keyed on rect, so any rectangle reuses the same brush.
    if (style >= DRAFT_FIRST_HATCH && style <= DRAFT_LAST_HATCH) {
        // Both are always valid to make: where the drawing layer cannot, memory (or its objects) ran out, and
        // the fill would be missing.
        if (m_hPatternBitmap == nullptr) {
            m_hPatternBitmap = CreateBitmap(8, 8, 1, 1, m_byColorsBits[style]);
            if (m_hPatternBitmap == nullptr) {
                throw std::bad_alloc();
            }
        }
        if (m_hPatternBrush == nullptr) {
            m_hPatternBrush = CreatePatternBrush(m_hPatternBitmap);
            if (m_hPatternBrush == nullptr) {
                throw std::bad_alloc();
            }
        }
        brush = m_hPatternBrush;
    } else if (style >= DRAFT_FIRST_GRADIENT && style <= DRAFT_LAST_GRADIENT && rect != nullptr) {
        // This is true only when both visible boxes are null, or both are set and equal.
        const bool sameVisible =
            visible == nullptr ? !m_rcVisible : m_rcVisible && EqualRect(visible, &*m_rcVisible);
        // The descriptor is rebuilt when there is none yet, when rect has moved, or when the
        // visible box has changed.
        if (m_pGradient == nullptr || !EqualRect(rect, &m_rcGradient) || !sameVisible) {
            FreeGradientDescriptor(m_pGradient);
            m_pGradient = nullptr;
            m_rcGradient = *rect;
            m_rcVisible = visible != nullptr ? std::optional<RECT>(*visible) : std::nullopt;
            // For example, style 13 gives t = 3, which is gradient type 1 with the colours
            // swapped.
            const int32_t t = style - DRAFT_FIRST_GRADIENT;
            const bool swap = (t & 1) != 0;
            m_pGradient = CreateGradientDescriptorFromRect(rect, t / 2, swap ? colour2 : colour1,
                                                           swap ? colour1 : colour2, visible);
        }
        brush = GetGradientBrush(m_pGradient);
    }
    // A gradient style with a null rect leaves brush null and returns 0.
    return brush != nullptr ? 1 : 0;
}
