// Filling polygons: the pixels whose sample point lies inside, under the alternate or winding rule.
#pragma once

#include "gdi/figures/line.h"

#include <span>

namespace mavo::gdi {

// Fills one or more closed polygons: `counts` splits `points` into polygons, each closed implicitly.
void fill_polygons(std::span<const Point> points, std::span<const int> counts, bool winding, SpanList& out);

} // namespace mavo::gdi
