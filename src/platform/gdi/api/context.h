// Shared by the API files: finding the objects behind handles and painting with the selected ones.
#pragma once

#include "gdi/figures/line.h"
#include "gdi/objects/dc.h"
#include "gdi/objects/handle_table.h"
#include "win32/winapi.h"

#include <memory>
#include <optional>
#include <vector>

namespace mavo::gdi {

inline std::shared_ptr<Dc> dc_of(HDC dc) {
    return HandleTable::instance().get<Dc>(dc, Kind::Dc);
}

inline HandleTable& table() {
    return HandleTable::instance();
}

// A paint for the selected brush, with the storage a resolved monochrome pattern needs.
struct BrushPaint {
    Paint paint;
    std::vector<uint32_t> resolved;
};

// The paint of a brush in this device context; none for a null brush.
std::optional<BrushPaint> brush_paint(const DcState& state, const BrushObject& brush);

// Fills spans with the paint, clipped to what the device context may change.
void paint(const Dc& dc, const SpanList& spans, const Paint& paint);

// Fills spans with the selected brush; false when the brush is the null brush.
bool paint_with_brush(const Dc& dc, const SpanList& spans);

// A span list limited to the device context's visible box.
inline SpanList spans_for(const Dc& dc) {
    return SpanList(dc.visible().bounds());
}

// Strokes a path with the selected pen: the lines between consecutive points, back to the first one when
// `closed`. Returns the end point's dash state for chained calls.
void stroke(const Dc& dc, std::span<const Point> points, bool closed);

} // namespace mavo::gdi
