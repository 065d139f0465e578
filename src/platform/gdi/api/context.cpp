/*
 * Fills spans of a device context with its selected brush and pen. brush_paint turns a brush into
 * a Paint, either a solid colour or a pattern tiled from the brush origin. paint clips spans to
 * the visible region and fills them on the surface. paint_with_brush joins those two steps, and
 * stroke rasterises a polyline with the pen, dashes included. A BrushPaint owns the pixels its
 * paint.pattern points into, so it has to outlive every use of that paint.
 */
#include "gdi/api/context.h"

#include "gdi/figures/stroke.h"

namespace mavo::gdi {

std::optional<BrushPaint> brush_paint(const DcState& state, const BrushObject& brush) {
    BrushPaint out;
    switch (brush.style) {
    case BS_SOLID:
        out.paint = Paint::solid(pixel_of(brush.colour));
        return out;
    case BS_PATTERN:
    case BS_DIBPATTERNPT: {
        const Pattern& p = brush.pattern;
        // A pattern with no width or height gets no paint, which callers treat as having no brush.
        if (p.width <= 0 || p.height <= 0) {
            return std::nullopt;
        }
        if (p.monochrome) {
            // Bits set show the background colour, clear bits the text colour.
            const uint32_t one = pixel_of(state.bk_colour);
            const uint32_t zero = pixel_of(state.text_colour);
            // The monochrome bits are resolved into colours in storage owned by the returned
            // BrushPaint.
            out.resolved.resize(p.bits.size());
            for (size_t i = 0; i < p.bits.size(); ++i) {
                out.resolved[i] = p.bits[i] != 0 ? one : zero;
            }
        } else {
            out.resolved = p.pixels;
        }
        out.paint.pattern = out.resolved.data();
        out.paint.pattern_width = p.width;
        out.paint.pattern_height = p.height;
        // The tiling is anchored at the context's brush origin, so SetBrushOrgEx shifts the
        // pattern.
        out.paint.origin_x = state.brush_origin.x;
        out.paint.origin_y = state.brush_origin.y;
        return out;
    }
    // Any other style, hatched or null for example, gets no paint, so nothing is filled.
    default:
        return std::nullopt;
    }
}

void paint(const Dc& dc, const SpanList& spans, const Paint& p) {
    // An empty span list never reaches fill_spans.
    if (!spans.empty()) {
        fill_spans(dc.surface(), dc.visible(), spans.spans(), p);
    }
}

bool paint_with_brush(const Dc& dc, const SpanList& spans) {
    const BrushObject* brush = dc.state().brush_object.get();
    if (brush == nullptr) {
        return false;
    }
    auto bp = brush_paint(dc.state(), *brush);
    if (!bp) {
        return false;
    }
    paint(dc, spans, bp->paint);
    return true;
}

void stroke(const Dc& dc, std::span<const Point> points, bool closed) {
    const PenObject* pen = dc.state().pen_object.get();
    // With no pen, a PS_NULL pen or no points, nothing is drawn.
    if (pen == nullptr || pen->style == PS_NULL || points.empty()) {
        return;
    }
    SpanList on = spans_for(dc);
    if (pen->width <= 1) {
        // The gaps of a dashed thin pen are painted only in OPAQUE background mode; a solid pen
        // has an empty dash pattern, so it never has gaps to paint.
        const bool opaque_gaps = dc.state().bk_mode == OPAQUE && !dash_pattern(pen->style).empty();
        SpanList off = spans_for(dc);
        stroke_thin(points, closed, pen->style, on, opaque_gaps ? &off : nullptr);
        if (opaque_gaps) {
            // The gaps are filled in the background colour before the dashes are filled in the pen
            // colour.
            paint(dc, off, Paint::solid(pixel_of(dc.state().bk_colour)));
        }
    } else {
        // Wide pens go through stroke_wide, which takes no pen style.
        stroke_wide(points, closed, pen->width, on);
    }
    paint(dc, on, Paint::solid(pixel_of(pen->colour)));
}

} // namespace mavo::gdi
