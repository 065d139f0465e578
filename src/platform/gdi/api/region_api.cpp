// Regions and the clip region of a device context.
#include "gdi/api/context.h"
#include "gdi/api/impl.h"
#include "gdi/figures/polygon.h"
#include "gdi/figures/shapes.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace mavo::gdi;

namespace {

// Curved and polygonal regions are built row by row: taller ones are refused instead of allocated.
constexpr int64_t max_region_rows = 1 << 18;
// Larger point counts are refused before the point vector is allocated.
constexpr int64_t max_points = 1 << 20;

// Wraps the region in a new RegionObject in the shared object table and returns its handle as an
// HRGN.
HRGN add_region(Region r) {
    auto obj = std::make_shared<RegionObject>();
    obj->region = std::move(r);
    return static_cast<HRGN>(table().add(std::move(obj)));
}

// Callers treat a null result as a handle that is not a region in the table.
std::shared_ptr<RegionObject> region_of(HRGN handle) {
    return table().get<RegionObject>(handle, Kind::Region);
}

// Orders the corners, so (10, 20, 0, 5) becomes the box {0, 5, 10, 20}. Reversed corners give the
// same region.
Box normalised(int left, int top, int right, int bottom) {
    return Box{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

// The clip region of a device context as the clip calls combine with it: the surface when none is set.
Region current_clip(const Dc& dc) {
    // Returns a copy, so combining with it never changes the stored clip.
    return dc.state().clip ? *dc.state().clip : Region(dc.surface().box());
}

// Stores the clip, tells the device context that it changed, and returns the complexity of what
// stays visible. The result is raised to at least NULLREGION, so an empty result never reads as
// ERROR. Removing the clip always returns SIMPLEREGION.
int set_clip(Dc& dc, std::optional<Region> clip) {
    dc.state().clip = std::move(clip);
    dc.clip_changed();
    return dc.state().clip ? std::max(dc.visible().complexity(), int{NULLREGION}) : SIMPLEREGION;
}

} // namespace

extern "C" {

HRGN WINAPI impl_CreateRectRgn(int left, int top, int right, int bottom) {
    return add_region(Region(normalised(left, top, right, bottom)));
}

// Goes through the exported CreateRectRgn, not the impl, so the region is recorded and numbered
// while recording.
HRGN WINAPI CreateRectRgnIndirect(const RECT* rect) {
    return rect == nullptr ? nullptr : CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN WINAPI impl_CreateEllipticRgn(int left, int top, int right, int bottom) {
    const Box b = normalised(left, top, right, bottom);
    // Computed in 64 bits: top INT32_MIN and bottom INT32_MAX would overflow as int.
    if (int64_t{b.bottom} - b.top > max_region_rows) {
        return nullptr;
    }
    SpanList spans;
    // The region leaves out the box's right column and bottom row: it is the ellipse one pixel smaller.
    if (int64_t{b.right} - b.left > 1 && int64_t{b.bottom} - b.top > 1) {
        for (const RowExtent& r : ellipse_rows(b.left, b.top, b.right - 1, b.bottom - 1, b.top, b.bottom)) {
            // The row extent's x1 is inclusive and the span end is exclusive, hence the +1.
            spans.add(r.y, r.x0, r.x1 + 1);
        }
    }
    return add_region(Region::from_spans(std::move(spans.spans())));
}

HRGN WINAPI impl_CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height) {
    const Box b = normalised(left, top, right, bottom);
    if (int64_t{b.bottom} - b.top > max_region_rows) {
        return nullptr;
    }
    SpanList spans;
    // Like the elliptic region, one pixel smaller than the box, with corners to match.
    const int64_t w = int64_t{b.right} - b.left - 1;
    const int64_t h = int64_t{b.bottom} - b.top - 1;
    if (w >= 1 && h >= 1) {
        // Corner sizes take their absolute value and are clamped between 1 and the reduced box
        // size. On the box 0..12 wide, w is 11, so a width of -30 becomes a corner width of 11.
        const int64_t cw = std::clamp<int64_t>(std::llabs(int64_t{width}), 1, w);
        const int64_t ch = std::clamp<int64_t>(std::llabs(int64_t{height}), 1, h);
        for (const RowExtent& r :
             rounded_rows(b.left, b.top, b.right - 1, b.bottom - 1, cw, ch, b.top, b.bottom)) {
            spans.add(r.y, r.x0, r.x1 + 1);
        }
    }
    return add_region(Region::from_spans(std::move(spans.spans())));
}

HRGN WINAPI impl_CreatePolygonRgn(const POINT* points, int count, int fill_mode) {
    if (points == nullptr || count < 0 || count > max_points ||
        (fill_mode != ALTERNATE && fill_mode != WINDING)) {
        return nullptr;
    }
    // Only reached with 0 <= count <= max_points, so the allocation is bounded.
    std::vector<Point> pts(static_cast<size_t>(count));
    int32_t top = INT32_MAX;
    int32_t bottom = INT32_MIN;
    for (int i = 0; i < count; ++i) {
        pts[static_cast<size_t>(i)] = Point{points[i].x, points[i].y};
        top = std::min(top, points[i].y);
        bottom = std::max(bottom, points[i].y);
    }
    // With no points, top and bottom keep their start values, so the check is skipped.
    if (count > 0 && int64_t{bottom} - top > max_region_rows) {
        return nullptr;
    }
    SpanList spans;
    // Fewer than three points make an empty region that still gets a handle. fill_polygons takes a
    // list of per-polygon counts, here a single polygon of count points.
    if (count > 2) {
        fill_polygons(pts, std::span<const int>(&count, 1), fill_mode == WINDING, spans);
    }
    return add_region(Region::from_spans(std::move(spans.spans())));
}

int WINAPI impl_CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode) {
    auto d = region_of(dst);
    auto a = region_of(src1);
    if (d == nullptr || a == nullptr || mode < RGN_AND || mode > RGN_COPY) {
        return ERROR;
    }
    // A copy needs no second source, so src2 is not looked up and may be anything.
    if (mode == RGN_COPY) {
        d->region = a->region;
        return d->region.complexity();
    }
    auto b = region_of(src2);
    if (b == nullptr) {
        return ERROR;
    }
    // Indexed by mode - RGN_AND, which relies on RGN_AND, RGN_OR, RGN_XOR and RGN_DIFF being
    // consecutive. The result is computed before it is assigned, so dst may also be a source.
    static constexpr RegionOp ops[] = {RegionOp::And, RegionOp::Or, RegionOp::Xor, RegionOp::Diff};
    d->region = a->region.combine(b->region, ops[mode - RGN_AND]);
    return d->region.complexity();
}

int WINAPI GetRgnBox(HRGN region, LPRECT box) {
    auto r = region_of(region);
    if (r == nullptr || box == nullptr) {
        return ERROR;
    }
    const Box& b = r->region.bounds();
    *box = RECT{b.left, b.top, b.right, b.bottom};
    return r->region.complexity();
}

int WINAPI OffsetRgn(HRGN region, int dx, int dy) {
    auto r = region_of(region);
    if (r == nullptr) {
        return ERROR;
    }
    r->region.offset(dx, dy);
    return r->region.complexity();
}

BOOL WINAPI PtInRegion(HRGN region, int x, int y) {
    auto r = region_of(region);
    return r != nullptr && r->region.contains(x, y) ? TRUE : FALSE;
}

// A handle that is not a region gives ERROR, which has the value of FALSE.
BOOL WINAPI EqualRgn(HRGN a, HRGN b) {
    auto ra = region_of(a);
    auto rb = region_of(b);
    if (ra == nullptr || rb == nullptr) {
        return ERROR;
    }
    return ra->region == rb->region ? TRUE : FALSE;
}

// Returns -1 for a bad handle, or 0 when no clip is set, leaving the region as it was. Otherwise
// it copies the stored clip (not the visible area) into the region and returns 1.
int WINAPI impl_GetClipRgn(HDC dc, HRGN region) {
    auto d = dc_of(dc);
    auto r = region_of(region);
    if (d == nullptr || r == nullptr) {
        return -1;
    }
    if (!d->state().clip) {
        return 0;
    }
    r->region = *d->state().clip;
    return 1;
}

// Reports the visible area's bounds, which take the clip into account.
int WINAPI GetClipBox(HDC dc, LPRECT box) {
    auto d = dc_of(dc);
    if (d == nullptr || box == nullptr) {
        return ERROR;
    }
    const Box& b = d->visible().bounds();
    *box = RECT{b.left, b.top, b.right, b.bottom};
    return std::max(d->visible().complexity(), int{NULLREGION});
}

int WINAPI impl_ExtSelectClipRgn(HDC dc, HRGN region, int mode) {
    auto d = dc_of(dc);
    if (d == nullptr || mode < RGN_AND || mode > RGN_COPY) {
        return ERROR;
    }
    // Only a copy of "no region" is meaningful: it removes the clip.
    if (region == nullptr) {
        // Only a copy of "no region" is meaningful: it removes the clip.
        return mode == RGN_COPY ? set_clip(*d, std::nullopt) : ERROR;
    }
    auto r = region_of(region);
    if (r == nullptr) {
        return ERROR;
    }
    if (mode == RGN_COPY) {
        return set_clip(*d, r->region);
    }
    static constexpr RegionOp ops[] = {RegionOp::And, RegionOp::Or, RegionOp::Xor, RegionOp::Diff};
    // The other modes combine with the current clip, which is the whole surface when none is set.
    // For example, RGN_DIFF with no clip leaves the surface minus the region.
    return set_clip(*d, current_clip(*d).combine(r->region, ops[mode - RGN_AND]));
}

// Calls the impl, not the exported call, so a recorded SelectClipRgn writes one line, not two.
int WINAPI impl_SelectClipRgn(HDC dc, HRGN region) {
    return impl_ExtSelectClipRgn(dc, region, RGN_COPY);
}

int WINAPI impl_IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    auto d = dc_of(dc);
    if (d == nullptr) {
        return ERROR;
    }
    return set_clip(*d, current_clip(*d).intersect(Region(normalised(left, top, right, bottom))));
}

// Paints the region's boxes row by row, with rows limited to the span list's window. When
// brush_paint gives no paint, nothing is drawn but the call still succeeds.
BOOL WINAPI impl_FillRgn(HDC dc, HRGN region, HBRUSH brush) {
    auto d = dc_of(dc);
    auto r = region_of(region);
    auto b = table().get<BrushObject>(brush, Kind::Brush);
    if (d == nullptr || r == nullptr || b == nullptr) {
        return FALSE;
    }
    SpanList spans = spans_for(*d);
    const Box& w = spans.window();
    for (const Box& box : r->region.boxes()) {
        for (int32_t y = std::max(box.top, w.top); y < std::min(box.bottom, w.bottom); ++y) {
            spans.add(y, box.left, box.right);
        }
    }
    if (auto bp = brush_paint(d->state(), *b)) {
        paint(*d, spans, bp->paint);
    }
    return TRUE;
}

} // extern "C"
