// The drawing objects behind GDI handles. Pens, brushes, fonts and bitmaps do not change once made, so a
// device context may keep a shared pointer to what it has selected and draw without looking it up again;
// regions change only through the region calls.
#pragma once

#include "gdi/raster/region.h"
#include "win32/wintypes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace mavo::gdi {

class Dc;
struct FontFace;

enum class Kind : uint32_t {
    Pen = OBJ_PEN,
    Brush = OBJ_BRUSH,
    Dc = OBJ_MEMDC,
    Font = OBJ_FONT,
    Bitmap = OBJ_BITMAP,
    Region = OBJ_REGION,
};

struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    const Kind kind;
};

struct PenObject final : Object {
    PenObject() : Object(Kind::Pen) {}
    UINT style = PS_SOLID; // PS_SOLID .. PS_INSIDEFRAME
    int32_t width = 0;     // as given; 0 draws one pixel wide
    COLORREF colour = 0;
};

// A brush pattern: pixels of the pattern, or for a monochrome pattern its bits (1 = background colour,
// 0 = text colour, resolved when drawing).
struct Pattern {
    int32_t width = 0;
    int32_t height = 0;
    bool monochrome = false;
    std::vector<uint32_t> pixels; // colour pattern: BGRA, rows top down
    std::vector<uint8_t> bits;    // monochrome pattern: one byte per pixel, 0 or 1, rows top down
};

struct BrushObject final : Object {
    BrushObject() : Object(Kind::Brush) {}
    UINT style = BS_SOLID; // BS_SOLID, BS_NULL, BS_PATTERN or BS_DIBPATTERNPT
    COLORREF colour = 0;
    Pattern pattern;
};

struct FontObject final : Object {
    FontObject() : Object(Kind::Font) {}
    LOGFONTA logfont{};
};

// A bitmap: 1 bit (kept as one byte a pixel, rows top down) or 32 bits a pixel. A DIB section's pixels
// are the memory handed out to its creator; the object owns them.
struct BitmapObject final : Object {
    BitmapObject() : Object(Kind::Bitmap) {}
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bits_per_pixel = 1;
    bool top_down = true;            // bottom-up DIB sections store the last row first
    std::vector<uint8_t> mono;       // 1 bpp: width * height bytes of 0 or 1
    std::unique_ptr<uint32_t[]> dib; // 32 bpp: width * height pixels as stored
};

struct RegionObject final : Object {
    RegionObject() : Object(Kind::Region) {}
    Region region;
};

} // namespace mavo::gdi
