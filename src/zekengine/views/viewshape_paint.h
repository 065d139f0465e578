// The drawing set-up that every shape kind shares: its pen, its background mode and colours, and for the
// closed kinds its draft brush. Each is undone when the object goes out of scope; the closed kinds leave the
// background and text colours they set in the device context, as callers of the library expect.
#pragma once

#include "document/draft.h"
#include "views/gdiobj.h"
#include "views/viewshape.h"

#include <optional>

namespace zek {

// The shape's pen (style lnstyle, width lnwid, colour clr) or, for a pen width of 0 or when asked, the null
// pen. A pen that cannot be made leaves the device context's pen in place.
class ShapePen {
public:
    ShapePen(HDC dc, const CZEKViewShape& shape, bool nullPen = false);

private:
    Pen m_pen;
    Selection m_selection;
};

// Closed kinds (polygon, circle, ellipse, rndrect, pie, chord, rect): opaque background; when filled the
// background colour is fg and the text colour bg, and the draft brush over `box` is selected (the device
// context keeps its brush when none could be made); unfilled, the null brush.
class ClosedPaint {
public:
    ClosedPaint(HDC dc, const CZEKViewShape& shape, const RECT& box, bool nullPen = false);
    // The draft brush selected for a filled shape, or null.
    HBRUSH Brush() const { return m_brush; }

private:
    HBRUSH PrepareBrush(HDC dc, const CZEKViewShape& shape, const RECT& box);

    // The draft owns the brush and must outlive its selection.
    CZEKDraft m_draft;
    ShapePen m_pen;
    BkModeScope m_bkMode;
    HBRUSH m_brush = nullptr;
    Selection m_brushSelection;
};

// Open kinds (line, polyline, arc): no brush; filled, the gaps of a dashed pen are painted in bg.
class OpenPaint {
public:
    OpenPaint(HDC dc, const CZEKViewShape& shape);

private:
    ShapePen m_pen;
    BkModeScope m_bkMode;
    std::optional<BkColorScope> m_bkColor;
};

} // namespace zek
