// Attribute records written by hand for the view tests.
#pragma once

#include "document/records.h"

#include <cstring>
#include <initializer_list>
#include <string_view>

namespace zektest {

// A shape record with the document's defaults and the given geometry words.
inline ShapeAttr Shape(std::initializer_list<int32_t> geometry, uint32_t style = 0, uint32_t flag = 0) {
    // Value-initialised, so every field the helper does not set below starts at zero.
    ShapeAttr a{};
    // The record carries its own byte count in size, which the views' SetAttr checks.
    a.size = sizeof(ShapeAttr);
    a.style = style;
    a.fg = 0xFFFFFF;
    a.clr = 0xFFFFFF;
    a.lnwid = 1;
    a.flag = flag;
    int i = 0;
    // Words are copied from index 0 in the order given; any geometry word not given stays zero.
    for (int32_t w : geometry) {
        a.geometry[i++] = w;
    }
    return a;
}

// A polygon or polyline record with its point count first.
inline ShapeAttr Points(std::initializer_list<POINT> points, uint32_t style = 0, uint32_t flag = 0) {
    // For two points {1,2} and {3,4}, geometry becomes 2, 1, 2, 3, 4, with every later word zero.
    ShapeAttr a = Shape({}, style, flag);
    a.geometry[0] = static_cast<int32_t>(points.size());
    int i = 1;
    for (POINT p : points) {
        a.geometry[i++] = p.x;
        a.geometry[i++] = p.y;
    }
    return a;
}

inline void SetText(ShapeAttr& a, std::string_view text) {
    // The whole buffer is cleared first, so no byte of an earlier text stays behind a shorter new
    // one.
    std::memset(a.text, 0, sizeof a.text);
    std::memcpy(a.text, text.data(), text.size());
}

// Coordinates are copied into crd like Shape's geometry; pin defaults to 1.
inline ScaleAttr Scale(int32_t sctype, std::initializer_list<int32_t> crd, int32_t pin = 1) {
    ScaleAttr a{};
    a.size = sizeof(ScaleAttr);
    a.sctype = sctype;
    a.style = 1;
    a.max = 100;
    a.min = 1;
    a.pin = pin;
    int i = 0;
    for (int32_t w : crd) {
        a.crd[i++] = w;
    }
    return a;
}

// The value range defaults to imin 1 and imax 100.
inline MeterAttr Meter(int32_t mtype, std::initializer_list<int32_t> crd, uint32_t mtid = 0) {
    MeterAttr a{};
    a.size = sizeof(MeterAttr);
    a.mtid = mtid;
    a.usc = 1;
    a.mtype = mtype;
    a.imin = 1;
    a.imax = 100;
    int i = 0;
    for (int32_t w : crd) {
        a.crd[i++] = w;
    }
    return a;
}

inline DrawRgnAttr DrawRgn(RECT r, uint32_t style = 0, uint32_t flag = 0) {
    // Fields are filled in declaration order: size, style, the four rectangle edges, then flag.
    return DrawRgnAttr{
        sizeof(DrawRgnAttr), static_cast<int32_t>(style), r.left, r.top, r.right, r.bottom, flag};
}

} // namespace zektest
