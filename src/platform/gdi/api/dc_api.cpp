// Device contexts and their state.
#include "gdi/api/context.h"
#include "gdi/api/impl.h"
#include "gdi/gdi_ext.h"
#include "gdi/objects/stock.h"

#include <cstring>
#include <new>
#include <utility>

using namespace mavo::gdi;

namespace {

// A DIB section larger than this many pixels is refused (256 MiB of pixels).
constexpr int64_t max_dib_pixels = int64_t{1} << 26;

// Looks up the handle and calls f on its Dc, or returns failure when the handle is not a live Dc.
// failure is typed as f's return type. The shared_ptr keeps the Dc alive while f runs.
template <class F>
auto with_dc(HDC handle, decltype(std::declval<F>()(std::declval<Dc&>())) failure, F&& f) {
    auto dc = dc_of(handle);
    return dc ? f(*dc) : failure;
}

} // namespace

namespace mavo::gdi {

HDC CreateBufferDC(void* bgra, int width, int height, int stride) {
    // The stride check is done in 64 bits. For example, width 1000 with stride 3999 is refused
    // because a row needs 4000 bytes. A negative stride is refused, so rows always run top-down
    // from bgra.
    if (bgra == nullptr || width < 1 || height < 1 || stride < 0 || int64_t{stride} < int64_t{width} * 4) {
        return nullptr;
    }
    auto dc = std::make_shared<Dc>(static_cast<uint8_t*>(bgra), width, height, stride);
    // The Dc gets a handle in the table; DeleteDC removes it again.
    return static_cast<HDC>(table().add(std::move(dc)));
}

// Pen, brush, font, bitmap and region codes are cast straight to Kind, so those Kind values must
// equal the OBJ_ codes. Both DC codes count Dc entries, and any other code counts 0.
size_t LiveObjects(UINT type) {
    switch (type) {
    case OBJ_PEN:
    case OBJ_BRUSH:
    case OBJ_FONT:
    case OBJ_BITMAP:
    case OBJ_REGION:
        return table().live(static_cast<Kind>(type));
    case OBJ_DC:
    case OBJ_MEMDC:
        return table().live(Kind::Dc);
    default:
        return 0;
    }
}

} // namespace mavo::gdi

extern "C" {

HDC WINAPI CreateCompatibleDC(HDC dc) {
    // A null dc is accepted; a handle that is not a live Dc is refused.
    if (dc != nullptr && dc_of(dc) == nullptr) {
        return nullptr;
    }
    return static_cast<HDC>(table().add(std::make_shared<Dc>()));
}

BOOL WINAPI DeleteDC(HDC dc) {
    // Checking the kind first keeps DeleteDC from removing a handle of another kind.
    if (dc_of(dc) == nullptr) {
        return FALSE;
    }
    return table().remove(dc) ? TRUE : FALSE;
}

int WINAPI impl_SaveDC(HDC dc) {
    return with_dc(dc, 0, [](Dc& d) { return d.save(); });
}

BOOL WINAPI impl_RestoreDC(HDC dc, int saved) {
    return with_dc(dc, FALSE, [saved](Dc& d) { return d.restore(saved) ? TRUE : FALSE; });
}

HBITMAP WINAPI CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                                DWORD offset) {
    // bits is cleared first, so every failure below leaves it null.
    if (bits != nullptr) {
        *bits = nullptr;
    }
    (void)dc;
    (void)offset;
    // Only 32-bit BI_RGB sections are drawn into; they are what the callers make.
    if (info == nullptr || section != nullptr || usage > DIB_PAL_COLORS) {
        // DIB_RGB_COLORS and DIB_PAL_COLORS are accepted; a file-mapping section is refused.
        return nullptr;
    }
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biBitCount != 32 || h.biCompression != BI_RGB ||
        h.biWidth < 1 || h.biHeight == 0 || h.biHeight == INT32_MIN || h.biPlanes != 1) {
        return nullptr;
    }
    // A negative biHeight marks top-down rows: -100 gives height 100 with top_down set.
    const int64_t height = h.biHeight < 0 ? -int64_t{h.biHeight} : h.biHeight;
    // A section of 8192 by 8192 is exactly 2^26 pixels and allowed; a width of 8193 at that height
    // is refused.
    if (int64_t{h.biWidth} * height > max_dib_pixels) {
        return nullptr;
    }
    auto bmp = std::make_shared<BitmapObject>();
    bmp->width = h.biWidth;
    bmp->height = static_cast<int32_t>(height);
    bmp->bits_per_pixel = 32;
    bmp->top_down = h.biHeight < 0;
    const size_t count = static_cast<size_t>(h.biWidth) * static_cast<size_t>(height);
    // The nothrow, zero-initialised allocation returns null instead of throwing when memory runs
    // out.
    bmp->dib.reset(new (std::nothrow) uint32_t[count]());
    if (bmp->dib == nullptr) {
        return nullptr;
    }
    void* memory = bmp->dib.get();
    HBITMAP handle = static_cast<HBITMAP>(table().add(std::move(bmp)));
    // bits is set only once the bitmap has a handle.
    if (handle != nullptr && bits != nullptr) {
        *bits = memory;
    }
    return handle;
}

BOOL WINAPI GdiFlush(void) {
    // Drawing is not batched, so there is nothing to flush.
    return TRUE;
}

int WINAPI impl_SetBkMode(HDC dc, int mode) {
    // An invalid mode returns 0 without touching the context.
    if (mode != OPAQUE && mode != TRANSPARENT) {
        return 0;
    }
    // std::exchange returns the previous mode, which is the function's result.
    return with_dc(dc, 0, [mode](Dc& d) { return std::exchange(d.state().bk_mode, mode); });
}

int WINAPI GetBkMode(HDC dc) {
    return with_dc(dc, 0, [](Dc& d) { return d.state().bk_mode; });
}

COLORREF WINAPI impl_SetBkColor(HDC dc, COLORREF colour) {
    // CLR_INVALID is returned for a handle that is not a live Dc.
    return with_dc(dc, COLORREF{CLR_INVALID},
                   [colour](Dc& d) { return std::exchange(d.state().bk_colour, colour); });
}

COLORREF WINAPI GetBkColor(HDC dc) {
    return with_dc(dc, COLORREF{CLR_INVALID}, [](Dc& d) { return d.state().bk_colour; });
}

COLORREF WINAPI impl_SetTextColor(HDC dc, COLORREF colour) {
    return with_dc(dc, COLORREF{CLR_INVALID},
                   [colour](Dc& d) { return std::exchange(d.state().text_colour, colour); });
}

COLORREF WINAPI GetTextColor(HDC dc) {
    return with_dc(dc, COLORREF{CLR_INVALID}, [](Dc& d) { return d.state().text_colour; });
}

int WINAPI impl_SetPolyFillMode(HDC dc, int mode) {
    if (mode != ALTERNATE && mode != WINDING) {
        return 0;
    }
    return with_dc(dc, 0, [mode](Dc& d) { return std::exchange(d.state().fill_mode, mode); });
}

int WINAPI GetPolyFillMode(HDC dc) {
    return with_dc(dc, 0, [](Dc& d) { return d.state().fill_mode; });
}

int WINAPI impl_SetArcDirection(HDC dc, int direction) {
    if (direction != AD_COUNTERCLOCKWISE && direction != AD_CLOCKWISE) {
        return 0;
    }
    return with_dc(dc, 0, [direction](Dc& d) { return std::exchange(d.state().arc_direction, direction); });
}

int WINAPI GetArcDirection(HDC dc) {
    return with_dc(dc, 0, [](Dc& d) { return d.state().arc_direction; });
}

BOOL WINAPI SetBrushOrgEx(HDC dc, int x, int y, LPPOINT previous) {
    return with_dc(dc, FALSE, [&](Dc& d) {
        // The old origin is copied out before the new one is stored.
        if (previous != nullptr) {
            *previous = d.state().brush_origin;
        }
        d.state().brush_origin = POINT{x, y};
        return TRUE;
    });
}

BOOL WINAPI GetBrushOrgEx(HDC dc, LPPOINT origin) {
    if (origin == nullptr) {
        return FALSE;
    }
    return with_dc(dc, FALSE, [origin](Dc& d) {
        *origin = d.state().brush_origin;
        return TRUE;
    });
}

BOOL WINAPI GetCurrentPositionEx(HDC dc, LPPOINT position) {
    if (position == nullptr) {
        return FALSE;
    }
    return with_dc(dc, FALSE, [position](Dc& d) {
        *position = d.state().position;
        return TRUE;
    });
}

COLORREF WINAPI GetPixel(HDC dc, int x, int y) {
    return with_dc(dc, COLORREF{CLR_INVALID}, [x, y](Dc& d) -> COLORREF {
        // A point outside the visible region returns CLR_INVALID. Surface pixels are 0x00RRGGBB,
        // so 0x00112233 reads as RGB(0x11, 0x22, 0x33).
        if (!d.visible().contains(x, y)) {
            return CLR_INVALID;
        }
        const uint32_t p = d.surface().row(y)[x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    });
}

COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF colour) {
    return with_dc(dc, COLORREF{CLR_INVALID}, [x, y, colour](Dc& d) -> COLORREF {
        if (!d.visible().contains(x, y)) {
            return CLR_INVALID;
        }
        // The single pixel is filled through the span path, so it is clipped like any other
        // drawing.
        SpanList one(d.visible().bounds());
        one.add_pixel(y, x);
        paint(d, one, Paint::solid(pixel_of(colour)));
        // The requested colour is returned without its top byte; the pixel is not read back.
        return colour & 0xFFFFFF;
    });
}

} // extern "C"
