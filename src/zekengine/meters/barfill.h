// The fill parts of the bar meters: a rectangle painted in a draft style (hatch or gradient) within the
// track's clip region, and for the 3D bars also an ellipse in the same brush. Each lives on the stack for one
// fill step.
#pragma once

#include "document/draft.h"
#include "views/gdiobj.h"
#include "win32/winapi.h"

#include <cstdint>

class CBarFill {
public:
    // colour2 is the fill colour (hatch bits 1, gradient end), colour1 its background.
    CBarFill(const RECT* rect, int32_t style, COLORREF colour2, COLORREF colour1);
    virtual ~CBarFill() = default;
    // Paints the rectangle where it meets `clip`; 0 without a brush or for an empty rectangle. The context's
    // background colour is left at colour2 and its text colour at colour1.
    int Draw(HDC dc, HRGN clip);

protected:
    CZEKDraft m_draft;
    COLORREF m_crColour2;
    COLORREF m_crColour1;
    zek::Region m_region;
    RECT m_rect;
};

class C3DBarFill : public CBarFill {
public:
    using CBarFill::CBarFill;
    using CBarFill::Draw;
    // An ellipse in the fill's brush (made for the fill's own rectangle), outlined with the context's pen.
    int Draw(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
};
