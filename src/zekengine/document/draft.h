// Draft styles: the hatch or gradient that fills every filled thing of a drawing. Styles 0..9 are 8 x 8
// two-colour hatch patterns; 10..37 are gradients of type (style - 10) / 2, from colour1 to colour2 for
// even styles and with the colours swapped for odd ones.
//
// Callers pass colour1 = their background and colour2 = their foreground colour and set the device
// context's text colour to colour1 and its background colour to colour2 before filling: a hatch brush is
// monochrome, so its bits 1 show colour2 and its bits 0 colour1, and gradients run from colour1 to colour2.
//
// The class is part of the library's exported interface.
#pragma once

#include "document/gradient.h"
#include "win32/winapi.h"

#include <optional>

#if defined(_WIN32)
#define ZEKDRAFT_API __declspec(dllexport)
#else
#define ZEKDRAFT_API __attribute__((visibility("default")))
#endif

enum tagDRAFTSTYLE : int32_t {
    DRAFT_FIRST_HATCH = 0,
    DRAFT_LAST_HATCH = 9,
    DRAFT_FIRST_GRADIENT = 10,
    DRAFT_LAST_GRADIENT = 37,
};

class ZEKDRAFT_API CZEKDraft {
public:
    CZEKDraft();
    explicit CZEKDraft(tagDRAFTSTYLE style);
    // A copy takes the style only; its brushes are made anew, so that none is owned twice.
    CZEKDraft(const CZEKDraft& other);
    CZEKDraft& operator=(const CZEKDraft& other);
    virtual ~CZEKDraft();

    // A brush for filling `rect` (device coordinates; needed by gradient styles, ignored by hatches).
    // The brush stays owned by this object: the caller selects it, puts its previous brush back before
    // this object is destroyed, and never deletes it. Nonzero when `brush` received one; `brush` is null
    // otherwise. The colours are not part of the gradient cache: one object serves one pair of colours.
    int GetDraftBrush(HBRUSH& brush, RECT* rect, DWORD colour1, DWORD colour2);
    // The same for a caller that knows where on the device the brush can paint (`visible`, the clip box, or
    // null): a gradient too large for one pattern is then patterned over the part of `rect` inside it.
    int GetDraftBrush(HBRUSH& brush, RECT* rect, const RECT* visible, DWORD colour1, DWORD colour2);

    // Ten hatch patterns of eight rows, each a 16-bit scan line whose low byte holds the eight pixels.
    static const WORD m_byColorsBits[10][8];
    static const tagDRAFTSTYLE m_nDefDraft;

private:
    int SetDraft(tagDRAFTSTYLE style);
    void Release();

    tagDRAFTSTYLE m_nDraft;
    HBITMAP m_hPatternBitmap = nullptr;
    HBRUSH m_hPatternBrush = nullptr;
    GradientDescriptor* m_pGradient = nullptr;
    RECT m_rcGradient = {0, 0, 0, 0};
    std::optional<RECT> m_rcVisible;
};

// Where on the device a brush can paint: the device context's clip box in `box`, or null when it has none.
inline const RECT* PaintableBox(HDC dc, RECT& box) {
    return GetClipBox(dc, &box) != ERROR ? &box : nullptr;
}
