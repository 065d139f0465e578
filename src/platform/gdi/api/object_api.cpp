// Pens, brushes, bitmaps and fonts: creating, selecting, reading and deleting them.
#include "gdi/api/context.h"
#include "gdi/api/impl.h"
#include "gdi/objects/stock.h"

#include <algorithm>
#include <cstring>
#include <new>

using namespace mavo::gdi;

namespace {

// Bitmaps and brush patterns above this many pixels are refused rather than allocated: as many as the
// largest DIB section, so that a pattern can cover any picture this layer draws (256 MiB of 32-bit pixels).
constexpr int64_t max_bitmap_pixels = int64_t{1} << 26;

// Holds width × height pixels, one byte each in mono at 1 bit a pixel, else a zeroed uint32_t
// array in dib; null comes back only when that array cannot be allocated. Callers check the size
// against max_bitmap_pixels first.
std::shared_ptr<BitmapObject> make_bitmap(int width, int height, UINT bpp) {
    auto bmp = std::make_shared<BitmapObject>();
    bmp->width = width;
    bmp->height = height;
    bmp->bits_per_pixel = static_cast<uint16_t>(bpp);
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (bpp == 1) {
        bmp->mono.assign(count, 0);
    } else {
        bmp->dib.reset(new (std::nothrow) uint32_t[count]());
        if (bmp->dib == nullptr) {
            return nullptr;
        }
    }
    return bmp;
}

// The pixel (x, y) of a bitmap, counted from its top row.
uint32_t bitmap_pixel(const BitmapObject& bmp, int32_t x, int32_t y) {
    // A bottom-up bitmap stores its top row last, so in one 10 rows high row y is read from stored
    // row 9 - y; top_down ones are read as they stand.
    const int32_t row = bmp.top_down ? y : bmp.height - 1 - y;
    return bmp.dib[static_cast<size_t>(row) * static_cast<size_t>(bmp.width) + static_cast<size_t>(x)];
}

// Reads one pixel of a packed DIB row: a colour table index for up to 8 bits a pixel, else the colour.
uint32_t dib_pixel(const uint8_t* row, int32_t x, int bpp, const RGBQUAD* table, uint32_t table_size) {
    // An index at or past table_size reads as 0 instead of reading beyond the table; an entry's
    // red lands in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
    auto from_table = [&](uint32_t index) -> uint32_t {
        if (index >= table_size) {
            return 0;
        }
        const RGBQUAD& q = table[index];
        return (uint32_t{q.rgbRed} << 16) | (uint32_t{q.rgbGreen} << 8) | q.rgbBlue;
    };
    switch (bpp) {
    case 1:
        // At 1 bit the leftmost pixel is a byte's highest bit: x = 10 reads bit 5 of row[1].
        return from_table((row[x / 8] >> (7 - x % 8)) & 1u);
    case 4:
        // At 4 bits an even x is the high nibble: x = 3 reads the low nibble of row[1].
        return from_table((row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xFu);
    case 8:
        return from_table(row[x]);
    case 24:
        // 24-bit pixels lie blue, green, red in memory and are repacked with red in the high byte.
        return (uint32_t{row[x * 3 + 2]} << 16) | (uint32_t{row[x * 3 + 1]} << 8) | row[x * 3];
    default: {
        // CreateDIBPatternBrushPt sends only 32 bits a pixel here; memcpy reads the pixel at any
        // alignment, and the mask drops the top byte.
        uint32_t v;
        std::memcpy(&v, row + x * 4, 4);
        return v & 0xFFFFFF;
    }
    }
}

} // namespace

extern "C" {

HGDIOBJ WINAPI impl_GetStockObject(int index) {
    return stock_object(index);
}

HPEN WINAPI impl_CreatePen(int style, int width, COLORREF colour) {
    if (style < PS_SOLID || style > PS_INSIDEFRAME) {
        return nullptr;
    }
    auto pen = std::make_shared<PenObject>();
    pen->style = static_cast<UINT>(style);
    // Negative widths take their magnitude; INT32_MIN has none within int and is clamped to
    // INT32_MAX instead of being negated.
    pen->width = width < 0 ? (width == INT32_MIN ? INT32_MAX : -width) : width;
    // The COLORREF's top byte is dropped and only its low three bytes are kept.
    pen->colour = colour & 0xFFFFFF;
    return static_cast<HPEN>(table().add(std::move(pen)));
}

HPEN WINAPI CreatePenIndirect(const LOGPEN* pen) {
    if (pen == nullptr) {
        return nullptr;
    }
    // Only lopnWidth.x is used as the width; its y is ignored.
    return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

HBRUSH WINAPI impl_CreateSolidBrush(COLORREF colour) {
    auto brush = std::make_shared<BrushObject>();
    brush->style = BS_SOLID;
    brush->colour = colour & 0xFFFFFF;
    return static_cast<HBRUSH>(table().add(std::move(brush)));
}

HBITMAP WINAPI impl_CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits) {
    if (width < 0 || height < 0 || planes != 1 || (bits_per_pixel != 1 && bits_per_pixel != 32)) {
        return nullptr;
    }
    // An empty bitmap is the shared stock one, and no new table entry is made.
    if (width == 0 || height == 0) {
        return stock_bitmap();
    }
    // The product is taken in 64 bits, so 65536 × 65536 is refused instead of wrapping.
    if (int64_t{width} * height > max_bitmap_pixels) {
        return nullptr;
    }
    auto bmp = make_bitmap(width, height, bits_per_pixel);
    if (bmp == nullptr) {
        return nullptr;
    }
    if (bits != nullptr) {
        // Rows of a device-dependent bitmap are padded to 16 bits.
        const auto* src = static_cast<const uint8_t*>(bits);
        // Source rows are rounded up to whole 16-bit words: width 10 at 1 bit is 10 bits, (10 +
        // 15) / 16 = 1 word, 2 bytes; width 3 at 32 bits is 96 bits, 6 words, 12 bytes.
        const size_t stride = ((static_cast<size_t>(width) * bits_per_pixel + 15) / 16) * 2;
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* row = src + static_cast<size_t>(y) * stride;
            for (int32_t x = 0; x < width; ++x) {
                const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
                if (bits_per_pixel == 1) {
                    // Each source bit becomes one byte of mono, the leftmost pixel taken from the
                    // high bit.
                    bmp->mono[i] = (row[x / 8] >> (7 - x % 8)) & 1u;
                } else {
                    // Each 32-bit pixel is copied as its four bytes lie in the source, at any
                    // alignment.
                    std::memcpy(&bmp->dib[i], row + x * 4, 4);
                }
            }
        }
    }
    return static_cast<HBITMAP>(table().add(std::move(bmp)));
}

HBRUSH WINAPI impl_CreatePatternBrush(HBITMAP bitmap) {
    auto bmp = table().get<BitmapObject>(bitmap, Kind::Bitmap);
    if (bmp == nullptr) {
        return nullptr;
    }
    auto brush = std::make_shared<BrushObject>();
    brush->style = BS_PATTERN;
    Pattern& p = brush->pattern;
    p.width = bmp->width;
    p.height = bmp->height;
    // A mono pattern keeps the bitmap's byte-per-pixel bits with monochrome set; a colour one is
    // rewritten top row first through bitmap_pixel, whatever the bitmap's row order.
    if (bmp->bits_per_pixel == 1) {
        p.monochrome = true;
        p.bits = bmp->mono;
    } else {
        p.pixels.resize(static_cast<size_t>(p.width) * static_cast<size_t>(p.height));
        for (int32_t y = 0; y < p.height; ++y) {
            for (int32_t x = 0; x < p.width; ++x) {
                p.pixels[static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)] =
                    bitmap_pixel(*bmp, x, y);
            }
        }
    }
    return static_cast<HBRUSH>(table().add(std::move(brush)));
}

HBRUSH WINAPI impl_CreateDIBPatternBrushPt(const void* packed_dib, UINT usage) {
    // Only DIB_RGB_COLORS is handled, so colour table entries are always read as RGBQUADs.
    if (packed_dib == nullptr || usage != DIB_RGB_COLORS) {
        return nullptr;
    }
    BITMAPINFOHEADER h;
    // The header is copied out with memcpy, so packed_dib need not be aligned for
    // BITMAPINFOHEADER.
    std::memcpy(&h, packed_dib, sizeof h);
    const int bpp = h.biBitCount;
    // A biSize shorter than this header is refused, while a longer one is skipped whole, since the
    // colour table starts at biSize; INT32_MIN height is refused because it has no positive
    // counterpart.
    if (h.biSize < sizeof h || h.biCompression != BI_RGB || h.biPlanes != 1 || h.biWidth < 1 ||
        h.biHeight == 0 || h.biHeight == INT32_MIN ||
        (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)) {
        return nullptr;
    }
    const int32_t width = h.biWidth;
    const int32_t height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    if (int64_t{width} * height > max_bitmap_pixels) {
        return nullptr;
    }
    uint32_t table_size = 0;
    if (bpp <= 8) {
        // Up to 8 bits a pixel the table holds biClrUsed entries when that is nonzero and under
        // 2^bpp, else 2^bpp: at 8 bits, biClrUsed 16 gives 16 entries, while 0 or 300 gives 256.
        table_size = h.biClrUsed != 0 && h.biClrUsed < (1u << bpp) ? h.biClrUsed : (1u << bpp);
    }
    // The colour table follows the header, and the pixels follow the table; at 24 and 32 bits
    // table_size is 0, so the pixels start right after the header.
    const auto* base = static_cast<const uint8_t*>(packed_dib) + h.biSize;
    const auto* colours = reinterpret_cast<const RGBQUAD*>(base);
    const uint8_t* pixels = base + table_size * sizeof(RGBQUAD);
    // DIB rows are padded to 32 bits: width 5 at 24 bits is 120 bits, (120 + 31) / 32 = 4 dwords,
    // 16 bytes a row.
    const size_t stride = ((static_cast<size_t>(width) * static_cast<size_t>(bpp) + 31) / 32) * 4;

    auto brush = std::make_shared<BrushObject>();
    brush->style = BS_DIBPATTERNPT;
    Pattern& p = brush->pattern;
    p.width = width;
    p.height = height;
    p.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y) {
        // A positive height stores the bottom row first.
        const int32_t stored = h.biHeight > 0 ? height - 1 - y : y;
        const uint8_t* row = pixels + static_cast<size_t>(stored) * stride;
        for (int32_t x = 0; x < width; ++x) {
            p.pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                dib_pixel(row, x, bpp, colours, table_size);
        }
    }
    return static_cast<HBRUSH>(table().add(std::move(brush)));
}

HFONT WINAPI impl_CreateFontIndirectA(const LOGFONTA* font) {
    if (font == nullptr) {
        return nullptr;
    }
    auto f = std::make_shared<FontObject>();
    f->logfont = *font;
    // The face name is forced to end within LF_FACESIZE, so string reads of it stop inside the
    // array.
    f->logfont.lfFaceName[LF_FACESIZE - 1] = '\0';
    return static_cast<HFONT>(table().add(std::move(f)));
}

HGDIOBJ WINAPI impl_SelectObject(HDC dc, HGDIOBJ object) {
    auto d = dc_of(dc);
    auto obj = table().get(object);
    if (d == nullptr || obj == nullptr) {
        return nullptr;
    }
    DcState& s = d->state();
    switch (obj->kind) {
    case Kind::Pen: {
        // The old handle is read before select_pen replaces it and is returned, so the caller can
        // select it again later.
        HGDIOBJ old = s.pen;
        d->select_pen(static_cast<HPEN>(object), std::static_pointer_cast<const PenObject>(obj));
        return old;
    }
    case Kind::Brush: {
        HGDIOBJ old = s.brush;
        d->select_brush(static_cast<HBRUSH>(object), std::static_pointer_cast<const BrushObject>(obj));
        return old;
    }
    case Kind::Font: {
        HGDIOBJ old = s.font;
        d->select_font(static_cast<HFONT>(object), std::static_pointer_cast<const FontObject>(obj));
        return old;
    }
    case Kind::Bitmap: {
        // Only memory device contexts hold bitmaps, and a bitmap is in at most one of them.
        auto bmp = std::static_pointer_cast<BitmapObject>(obj);
        // Beyond the memory context rule, only 32-bit bitmaps or the stock bitmap can be selected;
        // a 1-bit bitmap fails.
        if (!d->is_memory() || (bmp->bits_per_pixel != 32 && object != stock_bitmap())) {
            return nullptr;
        }
        // Reselecting this context's own bitmap or the stock one skips the count; any other bitmap
        // with a selection count above zero is refused.
        if (object != s.bitmap && object != stock_bitmap() && table().selections(object) > 0) {
            return nullptr;
        }
        HGDIOBJ old = s.bitmap;
        d->select_bitmap(static_cast<HBITMAP>(object), std::move(bmp));
        return old;
    }
    case Kind::Region: {
        const int result = impl_SelectClipRgn(dc, static_cast<HRGN>(object));
        return result == ERROR ? HGDI_ERROR : reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(result));
    }
    // A device context handle cannot be selected, so it falls through to the null return.
    case Kind::Dc:
        break;
    }
    return nullptr;
}

BOOL WINAPI impl_DeleteObject(HGDIOBJ object) {
    auto obj = table().get(object);
    if (obj == nullptr || obj->kind == Kind::Dc) {
        return FALSE;
    }
    obj.reset();
    return table().remove(object) ? TRUE : FALSE;
}

HGDIOBJ WINAPI GetCurrentObject(HDC dc, UINT type) {
    auto d = dc_of(dc);
    if (d == nullptr) {
        return nullptr;
    }
    switch (type) {
    case OBJ_PEN:
        return d->state().pen;
    case OBJ_BRUSH:
        return d->state().brush;
    case OBJ_FONT:
        return d->state().font;
    case OBJ_BITMAP:
        return d->state().bitmap;
    default:
        return nullptr;
    }
}

DWORD WINAPI GetObjectType(HGDIOBJ object) {
    auto obj = table().get(object);
    if (obj == nullptr) {
        return 0;
    }
    if (obj->kind == Kind::Dc) {
        // Device contexts report OBJ_MEMDC or OBJ_DC by is_memory; every other kind's Kind value
        // is returned, cast, as the type.
        return static_cast<const Dc&>(*obj).is_memory() ? OBJ_MEMDC : OBJ_DC;
    }
    return static_cast<DWORD>(obj->kind);
}

int WINAPI GetObjectA(HGDIOBJ object, int size, LPVOID buffer) {
    auto obj = table().get(object);
    if (obj == nullptr || size < 0) {
        return 0;
    }
    // Copies a record whole; a buffer too small for it fails, except for fonts, whose record may be
    // read in part, as Windows allows.
    auto copy = [&](const auto& record, bool partial) -> int {
        // A null buffer asks for the size: the record's full size is returned and nothing is
        // copied.
        const int full = static_cast<int>(sizeof record);
        if (buffer == nullptr) {
            return full;
        }
        if (size < full && !partial) {
            return 0;
        }
        const int n = std::min(size, full);
        std::memcpy(buffer, &record, static_cast<size_t>(n));
        return n;
    };
    switch (obj->kind) {
    case Kind::Pen: {
        const auto& p = static_cast<const PenObject&>(*obj);
        return copy(LOGPEN{p.style, POINT{p.width, 0}, p.colour}, false);
    }
    case Kind::Brush: {
        const auto& b = static_cast<const BrushObject&>(*obj);
        // Only solid brushes report a colour; pattern brushes report 0 and hatch 0.
        return copy(LOGBRUSH{b.style, b.style == BS_SOLID ? b.colour : 0, 0}, false);
    }
    case Kind::Font:
        return copy(static_cast<const FontObject&>(*obj).logfont, true);
    case Kind::Bitmap: {
        const auto& b = static_cast<const BitmapObject&>(*obj);
        // A 1-bit bitmap's row is padded to 16-bit words as CreateBitmap's source rows are (width
        // 20 gives 4 bytes); a 32-bit one is width × 4.
        const LONG row_bytes = b.bits_per_pixel == 1 ? ((b.width + 15) / 16) * 2 : b.width * 4;
        // bmBits points at the dib pixels when there are any; mono bitmaps report null.
        return copy(BITMAP{0, b.width, b.height, row_bytes, 1, b.bits_per_pixel,
                           b.dib != nullptr ? static_cast<void*>(b.dib.get()) : nullptr},
                    false);
    }
    default:
        return 0;
    }
}

} // extern "C"
