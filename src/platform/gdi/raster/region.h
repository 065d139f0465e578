// A region: a set of pixels kept as y-x bands of boxes, the representation the GDI region calls work on.
// Boxes of one band share top and bottom, are sorted by x and neither overlap nor touch; bands are sorted
// by y, do not overlap, and two touching bands never hold the same runs (they are coalesced). So equal
// pixel sets have equal representations, and a large rectangle costs one box however many rows it spans.
#pragma once

#include "gdi/raster/span.h"

#include <span>
#include <vector>

namespace mavo::gdi {

enum class RegionOp { And, Or, Xor, Diff };

class Region {
public:
    Region() = default;
    explicit Region(const Box& box);

    // Builds the region of the given spans (any order, overlaps allowed).
    static Region from_spans(std::vector<Span> spans);

    bool empty() const { return boxes_.empty(); }
    // The bounding box; an empty region has the empty box {0,0,0,0}.
    const Box& bounds() const { return bounds_; }
    const std::vector<Box>& boxes() const { return boxes_; }
    // NULLREGION, SIMPLEREGION or COMPLEXREGION.
    int complexity() const;

    bool contains(int32_t x, int32_t y) const;
    void offset(int32_t dx, int32_t dy);

    Region combine(const Region& other, RegionOp op) const;
    Region intersect(const Region& other) const { return combine(other, RegionOp::And); }

    // The runs of row y, as a slice of boxes(); empty when no band covers y.
    std::span<const Box> row(int32_t y) const;

    friend bool operator==(const Region& a, const Region& b) { return a.boxes_ == b.boxes_; }

private:
    void finish();

    std::vector<Box> boxes_;
    Box bounds_{};
};

} // namespace mavo::gdi
