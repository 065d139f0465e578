// Attribute records of the document elements.
//
// A record is the one form in which an element's attributes leave the document: the engine hands it to the
// view element that draws the element, and callers of the library read and write it byte for byte. Every
// record is a fixed layout of little-endian 32-bit words; sizes and offsets are pinned below, since stored
// callers depend on them. Records with a size word refuse a wrong size in SetAttr.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The root element ("zek").
struct RootAttr {
    uint32_t size;      // 24
    uint32_t version;   // 0x10000
    int32_t type;       // kind of drawing, 0..2
    int32_t width;      // reference width in drawing units, 50 by default
    int32_t height;     // reference height, 50 by default
    int32_t lst_rotate; // stored with the drawing and returned; never applied
};

// "g", "frame" and "pattern": one reserved word, always 0.
struct ContainerAttr {
    uint32_t reserved;
};

// "status": the status value whose children this element shows; never negative. No size word.
struct StatusAttr {
    int32_t stx;
};

// "drawrgn".
struct DrawRgnAttr {
    uint32_t size; // 28
    int32_t style; // fill and border style, never negative
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    uint32_t flag; // which params the region takes
};

inline constexpr int kShapeGeometryWords = 33;
inline constexpr int kShapeTextSize = 256;
inline constexpr int kMaxPolyPoints = 16;

// The eleven shape kinds. The geometry block is laid out by kind; for "polygon" and "polyline" word 0 is
// the point count (2..16) and point i is at words 1 + 2i (x) and 2 + 2i (y).
struct ShapeAttr {
    uint32_t size;  // 424
    uint32_t style; // bits 0..15 nonzero: filled; bit 1 raised, bit 2 sunken border; bits 16..31 width
    int32_t dr;     // draft style 0..37 (hatch 0..9, gradients 10..37)
    uint32_t fg;    // colour words: COLORREF in bits 0..23, bit 31 marks a blinking colour
    uint32_t bg;
    uint32_t clr;    // line colour
    int32_t lnstyle; // pen style of the outline
    int32_t lnwid;   // pen width of the outline
    int32_t geometry[kShapeGeometryWords];
    char text[kShapeTextSize]; // NUL-terminated, zero bytes after the NUL
    uint32_t flag;             // bit 0 follows param 0, bit 7 params 1..3, bit 14 shift, 0xD9000 anchor mode
};

inline constexpr int kScaleCrdWords = 7;

// "scale".
struct ScaleAttr {
    uint32_t size; // 60
    uint32_t scid;
    int32_t hidesc;
    int32_t sctype; // 0 "vrtleft" .. 5 "Arc"
    uint32_t style;
    int32_t max;
    int32_t min;
    int32_t pin;
    int32_t crd[kScaleCrdWords];
};

inline constexpr int kMeterCrdWords = 9;

// "meter". Note that imax stands before imin here, unlike in the element and its XML attributes.
struct MeterAttr {
    uint32_t size; // 68 when written; at least 68 when read
    uint32_t mtid;
    int32_t usc;
    int32_t upin;
    int32_t mtype; // 0..10
    int32_t imax;
    int32_t imin;
    int32_t crd[kMeterCrdWords];
    uint32_t flag;
};

// The largest record of any element: the engine copies records through a buffer of this size.
inline constexpr size_t kMaxAttrSize = 520;

static_assert(sizeof(RootAttr) == 24);
static_assert(offsetof(RootAttr, version) == 4 && offsetof(RootAttr, type) == 8);
static_assert(offsetof(RootAttr, width) == 12 && offsetof(RootAttr, height) == 16);
static_assert(offsetof(RootAttr, lst_rotate) == 20);

static_assert(sizeof(ContainerAttr) == 4);
static_assert(sizeof(StatusAttr) == 4);

static_assert(sizeof(DrawRgnAttr) == 28);
static_assert(offsetof(DrawRgnAttr, style) == 4 && offsetof(DrawRgnAttr, left) == 8);
static_assert(offsetof(DrawRgnAttr, top) == 12 && offsetof(DrawRgnAttr, right) == 16);
static_assert(offsetof(DrawRgnAttr, bottom) == 20 && offsetof(DrawRgnAttr, flag) == 24);

static_assert(sizeof(ShapeAttr) == 424);
static_assert(offsetof(ShapeAttr, style) == 4 && offsetof(ShapeAttr, dr) == 8);
static_assert(offsetof(ShapeAttr, fg) == 12 && offsetof(ShapeAttr, bg) == 16);
static_assert(offsetof(ShapeAttr, clr) == 20 && offsetof(ShapeAttr, lnstyle) == 24);
static_assert(offsetof(ShapeAttr, lnwid) == 28 && offsetof(ShapeAttr, geometry) == 32);
static_assert(offsetof(ShapeAttr, text) == 164 && offsetof(ShapeAttr, flag) == 420);

static_assert(sizeof(ScaleAttr) == 60);
static_assert(offsetof(ScaleAttr, scid) == 4 && offsetof(ScaleAttr, hidesc) == 8);
static_assert(offsetof(ScaleAttr, sctype) == 12 && offsetof(ScaleAttr, style) == 16);
static_assert(offsetof(ScaleAttr, max) == 20 && offsetof(ScaleAttr, min) == 24);
static_assert(offsetof(ScaleAttr, pin) == 28 && offsetof(ScaleAttr, crd) == 32);

static_assert(sizeof(MeterAttr) == 68);
static_assert(offsetof(MeterAttr, mtid) == 4 && offsetof(MeterAttr, usc) == 8);
static_assert(offsetof(MeterAttr, upin) == 12 && offsetof(MeterAttr, mtype) == 16);
static_assert(offsetof(MeterAttr, imax) == 20 && offsetof(MeterAttr, imin) == 24);
static_assert(offsetof(MeterAttr, crd) == 28 && offsetof(MeterAttr, flag) == 64);

// Records cross the library's boundary in callers' buffers of any alignment: copy them in and out.
template <typename Record>
Record ReadRecord(const void* p) {
    Record r;
    std::memcpy(&r, p, sizeof r);
    return r;
}

template <typename Record>
void WriteRecord(void* p, const Record& r) {
    std::memcpy(p, &r, sizeof r);
}
