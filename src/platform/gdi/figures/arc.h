// Pieces of the ellipse inscribed in a box, cut by two radials from its centre: the arc, the pie wedge and
// the chord segment. Radials pass through the given points; only their direction counts.
#pragma once

#include "gdi/figures/shapes.h"

#include <vector>

namespace mavo::gdi {

enum class ArcKind { Arc, Pie, Chord };

struct ArcGeometry {
    Box box;        // normalised, non-empty
    Point start;    // a point on the start radial
    Point end;      // a point on the end radial
    bool clockwise; // sweep direction as seen on the screen
};

// Whether the pixel (x, y) lies within the sweep from the start radial to the end radial.
bool in_sweep(const ArcGeometry& g, double x, double y);

// The points where the radials leave the ellipse, rounded to pixels.
Point radial_end(const ArcGeometry& g, Point through);

// Points along the ellipse from the start radial to the end radial in the sweep direction, close enough
// together for the strokes of wide pens.
std::vector<Point> arc_path(const ArcGeometry& g);

} // namespace mavo::gdi
