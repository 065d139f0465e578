/*
 * Builds the stock GDI objects once, on the first call to stock_object or stock_bitmap, and
 * registers each one with the HandleTable through add_stock. Every handle is stored in an array
 * indexed by the GetStockObject index. The array is value-initialised, so any index in range that
 * the constructor does not assign stays null. A 1 x 1 monochrome bitmap is made alongside and kept
 * in its own field.
 */
#include "gdi/objects/stock.h"

#include "gdi/objects/handle_table.h"

#include <array>
#include <cstring>

namespace mavo::gdi {

namespace {

std::shared_ptr<Object> solid_brush(COLORREF colour, UINT style = BS_SOLID) {
    auto brush = std::make_shared<BrushObject>();
    brush->style = style;
    brush->colour = colour;
    return brush;
}

std::shared_ptr<Object> pen(UINT style, COLORREF colour) {
    auto p = std::make_shared<PenObject>();
    p->style = style;
    p->colour = colour;
    return p;
}

// The stock fonts report the metrics of the fonts Windows has in their place; drawing uses the face found
// for their name (text/font_face.cpp).
std::shared_ptr<Object> font(LONG height, LONG width, LONG weight, BYTE charset, BYTE pitch,
                             const char* face) {
    auto f = std::make_shared<FontObject>();
    f->logfont.lfHeight = height;
    f->logfont.lfWidth = width;
    f->logfont.lfWeight = weight;
    f->logfont.lfCharSet = charset;
    f->logfont.lfPitchAndFamily = pitch;
    // Copies at most LF_FACESIZE - 1 bytes, so this call never writes the last byte of lfFaceName,
    // even for a longer name.
    std::strncpy(f->logfont.lfFaceName, face, LF_FACESIZE - 1);
    return f;
}

struct Stock {
    // Sized DC_PEN + 1 because DC_PEN is the highest index assigned here; stock_object checks its
    // index against the same bound.
    std::array<HGDIOBJ, DC_PEN + 1> objects{};
    HBITMAP bitmap = nullptr;

    Stock() {
        HandleTable& table = HandleTable::instance();
        objects[WHITE_BRUSH] = table.add_stock(solid_brush(RGB(255, 255, 255)));
        objects[LTGRAY_BRUSH] = table.add_stock(solid_brush(RGB(192, 192, 192)));
        objects[GRAY_BRUSH] = table.add_stock(solid_brush(RGB(128, 128, 128)));
        objects[DKGRAY_BRUSH] = table.add_stock(solid_brush(RGB(64, 64, 64)));
        objects[BLACK_BRUSH] = table.add_stock(solid_brush(RGB(0, 0, 0)));
        // The colour is passed only to fill the field; the BS_NULL style is what marks this brush.
        objects[NULL_BRUSH] = table.add_stock(solid_brush(0, BS_NULL));
        objects[WHITE_PEN] = table.add_stock(pen(PS_SOLID, RGB(255, 255, 255)));
        objects[BLACK_PEN] = table.add_stock(pen(PS_SOLID, RGB(0, 0, 0)));
        objects[NULL_PEN] = table.add_stock(pen(PS_NULL, 0));
        objects[OEM_FIXED_FONT] =
            table.add_stock(font(12, 8, FW_NORMAL, OEM_CHARSET, FIXED_PITCH | FF_MODERN, "Terminal"));
        objects[ANSI_FIXED_FONT] =
            table.add_stock(font(12, 9, FW_NORMAL, ANSI_CHARSET, FIXED_PITCH | FF_MODERN, "Courier"));
        objects[ANSI_VAR_FONT] =
            table.add_stock(font(12, 9, FW_NORMAL, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif"));
        // The system's own fonts are those of Chinese Windows: in the character set of its code page.
        objects[SYSTEM_FONT] =
            table.add_stock(font(16, 7, FW_BOLD, GB2312_CHARSET, VARIABLE_PITCH | FF_SWISS, "System"));
        // This has the same arguments as SYSTEM_FONT but is a separate object, so the two indices
        // return distinct handles.
        objects[DEVICE_DEFAULT_FONT] =
            table.add_stock(font(16, 7, FW_BOLD, GB2312_CHARSET, VARIABLE_PITCH | FF_SWISS, "System"));
        objects[SYSTEM_FIXED_FONT] =
            table.add_stock(font(16, 8, FW_NORMAL, GB2312_CHARSET, FIXED_PITCH | FF_MODERN, "Fixedsys"));
        objects[DEFAULT_GUI_FONT] = table.add_stock(
            font(-12, 0, FW_NORMAL, GB2312_CHARSET, VARIABLE_PITCH | FF_SWISS, "MS Shell Dlg"));
        // DC_BRUSH and DC_PEN start as a white solid brush and a black solid pen, like WHITE_BRUSH
        // and BLACK_PEN, but as objects of their own.
        objects[DC_BRUSH] = table.add_stock(solid_brush(RGB(255, 255, 255)));
        objects[DC_PEN] = table.add_stock(pen(PS_SOLID, RGB(0, 0, 0)));
        auto bmp = std::make_shared<BitmapObject>();
        bmp->width = 1;
        bmp->height = 1;
        bmp->bits_per_pixel = 1;
        // The single row of the single pixel is one byte holding 1.
        bmp->mono.assign(1, 1);
        bitmap = static_cast<HBITMAP>(table.add_stock(std::move(bmp)));
    }
};

const Stock& stock() {
    // A function-local static is built on the first call and guarded by the language, so
    // concurrent first calls build the objects only once.
    static const Stock s;
    return s;
}

} // namespace

HGDIOBJ stock_object(int index) {
    // Negative indices and indices above DC_PEN would fall outside the array, so they return null
    // instead.
    if (index < 0 || index > DC_PEN) {
        return nullptr;
    }
    return stock().objects[static_cast<size_t>(index)];
}

HBITMAP stock_bitmap() {
    return stock().bitmap;
}

} // namespace mavo::gdi
