// Bad input to the drawing layer: invalid and deleted handles, deleting a selected object, NULL pointers,
// negative and huge sizes, point counts of 0 or larger than any array. Each call must fail the way Windows
// documents it (0, NULL or ERROR) and return at once, never crash or allocate without bound (the sanitizer
// build turns a wild read or a huge allocation into a failure).
#include "gdi/gdi_ext.h"

#include <climits>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A small drawing set-up with one object of each kind, some of them deleted.
struct Fixture {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(16 * 16, 0x00FFFFFF);
    HDC dc = mavo::gdi::CreateBufferDC(pixels.data(), 16, 16, 16 * 4);
    HDC deleted_dc = mavo::gdi::CreateBufferDC(pixels.data(), 16, 16, 16 * 4);
    HDC bogus_dc = reinterpret_cast<HDC>(static_cast<uintptr_t>(0x7777));
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    HBRUSH brush = CreateSolidBrush(0);
    HRGN region = CreateRectRgn(0, 0, 4, 4);
    HRGN target = CreateRectRgn(0, 0, 0, 0);
    HPEN deleted_pen = CreatePen(PS_SOLID, 1, 0);
    HBRUSH deleted_brush = CreateSolidBrush(0);
    HRGN deleted_region = CreateRectRgn(0, 0, 4, 4);
    HBITMAP deleted_bitmap = CreateBitmap(8, 8, 1, 1, nullptr);
    HFONT deleted_font = nullptr;
    POINT points[4] = {{1, 1}, {8, 2}, {3, 9}, {12, 12}};
    RECT rect = {1, 1, 8, 8};
    SIZE size = {};

    Fixture() {
        LOGFONTA lf{};
        lf.lfHeight = 12;
        deleted_font = CreateFontIndirectA(&lf);
        DeleteObject(deleted_pen);
        DeleteObject(deleted_brush);
        DeleteObject(deleted_region);
        DeleteObject(deleted_bitmap);
        DeleteObject(deleted_font);
        DeleteDC(deleted_dc);
    }
    ~Fixture() {
        DeleteDC(dc);
        for (HGDIOBJ o : {HGDIOBJ(pen), HGDIOBJ(brush), HGDIOBJ(region), HGDIOBJ(target)}) {
            DeleteObject(o);
        }
    }
};

// A 32-bit DIB for CreateDIBPatternBrushPt with the given header fields and room for a 2 x 2 pattern.
std::vector<uint32_t> packed_dib(int32_t width, int32_t height, uint16_t bit_count) {
    std::vector<uint32_t> words(10 + 4, 0);
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = bit_count;
    h.biCompression = BI_RGB;
    std::memcpy(words.data(), &h, sizeof h);
    return words;
}

struct Case {
    const char* name;
    std::function<bool(Fixture&)> fails; // true when the call failed as documented
};

const Case cases[] = {
    // Invalid and deleted handles.
    {"SelectObject of a deleted pen",
     [](Fixture& f) { return SelectObject(f.dc, f.deleted_pen) == nullptr; }},
    {"SelectObject of a deleted font",
     [](Fixture& f) { return SelectObject(f.dc, f.deleted_font) == nullptr; }},
    {"SelectObject into an invalid DC",
     [](Fixture& f) { return SelectObject(f.bogus_dc, f.pen) == nullptr; }},
    {"SelectObject into a deleted DC",
     [](Fixture& f) { return SelectObject(f.deleted_dc, f.pen) == nullptr; }},
    {"SelectObject of NULL", [](Fixture& f) { return SelectObject(f.dc, nullptr) == nullptr; }},
    {"DeleteObject twice", [](Fixture& f) { return !DeleteObject(f.deleted_brush); }},
    {"DeleteObject of NULL", [](Fixture&) { return !DeleteObject(nullptr); }},
    {"DeleteObject of an invalid handle",
     [](Fixture&) { return !DeleteObject(reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(0x5555))); }},
    {"DeleteDC twice", [](Fixture& f) { return !DeleteDC(f.deleted_dc); }},
    {"GetObjectA of a deleted pen",
     [](Fixture& f) {
         LOGPEN lp;
         return GetObjectA(f.deleted_pen, sizeof lp, &lp) == 0;
     }},
    {"GetObjectType of a deleted region", [](Fixture& f) { return GetObjectType(f.deleted_region) == 0; }},
    {"GetCurrentObject of an invalid DC",
     [](Fixture& f) { return GetCurrentObject(f.bogus_dc, OBJ_PEN) == nullptr; }},
    {"drawing on a deleted DC", [](Fixture& f) { return !Ellipse(f.deleted_dc, 0, 0, 8, 8); }},
    {"SaveDC of an invalid DC", [](Fixture& f) { return SaveDC(f.bogus_dc) == 0; }},
    {"RestoreDC beyond the saved states", [](Fixture& f) { return !RestoreDC(f.dc, 5); }},
    {"FillRect with a deleted brush",
     [](Fixture& f) { return FillRect(f.dc, &f.rect, f.deleted_brush) == 0; }},
    {"FillRgn with a deleted region", [](Fixture& f) { return !FillRgn(f.dc, f.deleted_region, f.brush); }},
    {"FillRgn with a deleted brush", [](Fixture& f) { return !FillRgn(f.dc, f.region, f.deleted_brush); }},
    {"FillRgn with a pen for a brush",
     [](Fixture& f) { return !FillRgn(f.dc, f.region, reinterpret_cast<HBRUSH>(f.pen)); }},
    {"CombineRgn of a deleted region",
     [](Fixture& f) { return CombineRgn(f.target, f.deleted_region, f.region, RGN_OR) == ERROR; }},
    {"CombineRgn into a deleted region",
     [](Fixture& f) { return CombineRgn(f.deleted_region, f.region, f.region, RGN_OR) == ERROR; }},
    {"CombineRgn with an unknown mode",
     [](Fixture& f) { return CombineRgn(f.target, f.region, f.region, 99) == ERROR; }},
    {"GetRgnBox of a deleted region",
     [](Fixture& f) {
         RECT r;
         return GetRgnBox(f.deleted_region, &r) == 0;
     }},
    {"ExtSelectClipRgn of a deleted region",
     [](Fixture& f) { return ExtSelectClipRgn(f.dc, f.deleted_region, RGN_AND) == ERROR; }},
    {"ExtSelectClipRgn with an unknown mode",
     [](Fixture& f) { return ExtSelectClipRgn(f.dc, f.region, 0) == ERROR; }},
    {"ExtSelectClipRgn of NULL other than RGN_COPY",
     [](Fixture& f) { return ExtSelectClipRgn(f.dc, nullptr, RGN_AND) == ERROR; }},
    {"GetClipRgn into a deleted region", [](Fixture& f) { return GetClipRgn(f.dc, f.deleted_region) == -1; }},
    {"CreatePatternBrush of a deleted bitmap",
     [](Fixture& f) { return CreatePatternBrush(f.deleted_bitmap) == nullptr; }},
    {"CreatePatternBrush of a region",
     [](Fixture& f) { return CreatePatternBrush(reinterpret_cast<HBITMAP>(f.region)) == nullptr; }},
    {"SetBkColor of a deleted DC", [](Fixture& f) { return SetBkColor(f.deleted_dc, 0) == CLR_INVALID; }},
    {"SetTextColor of an invalid DC", [](Fixture& f) { return SetTextColor(f.bogus_dc, 0) == CLR_INVALID; }},
    // NULL pointers.
    {"Polyline of NULL", [](Fixture& f) { return !Polyline(f.dc, nullptr, 3); }},
    {"Polygon of NULL", [](Fixture& f) { return !Polygon(f.dc, nullptr, 3); }},
    {"PolyBezier of NULL", [](Fixture& f) { return !PolyBezier(f.dc, nullptr, 4); }},
    {"CreatePolygonRgn of NULL", [](Fixture&) { return CreatePolygonRgn(nullptr, 3, ALTERNATE) == nullptr; }},
    {"CreateRectRgnIndirect of NULL", [](Fixture&) { return CreateRectRgnIndirect(nullptr) == nullptr; }},
    {"FillRect of NULL", [](Fixture& f) { return FillRect(f.dc, nullptr, f.brush) == 0; }},
    {"GetRgnBox into NULL", [](Fixture& f) { return GetRgnBox(f.region, nullptr) == 0; }},
    {"TextOutA of NULL", [](Fixture& f) { return !TextOutA(f.dc, 0, 0, nullptr, 3); }},
    {"GetTextExtentPoint32A of NULL text",
     [](Fixture& f) { return !GetTextExtentPoint32A(f.dc, nullptr, 3, &f.size); }},
    {"GetTextExtentPoint32A into NULL",
     [](Fixture& f) { return !GetTextExtentPoint32A(f.dc, "abc", 3, nullptr); }},
    {"DrawTextA into NULL", [](Fixture& f) { return DrawTextA(f.dc, "abc", 3, nullptr, 0) == 0; }},
    {"DrawTextA of NULL text", [](Fixture& f) { return DrawTextA(f.dc, nullptr, 3, &f.rect, 0) == 0; }},
    {"CreateDIBPatternBrushPt of NULL",
     [](Fixture&) { return CreateDIBPatternBrushPt(nullptr, DIB_RGB_COLORS) == nullptr; }},
    {"CreateFontIndirectA of NULL", [](Fixture&) { return CreateFontIndirectA(nullptr) == nullptr; }},
    {"CreatePenIndirect of NULL", [](Fixture&) { return CreatePenIndirect(nullptr) == nullptr; }},
    // Negative and huge sizes.
    {"CreateBitmap of negative width",
     [](Fixture&) { return CreateBitmap(-8, 8, 1, 1, nullptr) == nullptr; }},
    {"CreateBitmap of 10^10 pixels",
     [](Fixture&) { return CreateBitmap(100000, 100000, 1, 1, nullptr) == nullptr; }},
    {"CreateBitmap of INT_MAX rows",
     [](Fixture&) { return CreateBitmap(8, INT_MAX, 1, 1, nullptr) == nullptr; }},
    {"CreateDIBPatternBrushPt of negative width",
     [](Fixture&) {
         return CreateDIBPatternBrushPt(packed_dib(-2, 2, 32).data(), DIB_RGB_COLORS) == nullptr;
     }},
    {"CreateDIBPatternBrushPt of a huge pattern",
     [](Fixture&) {
         return CreateDIBPatternBrushPt(packed_dib(1 << 30, 1 << 30, 32).data(), DIB_RGB_COLORS) == nullptr;
     }},
    {"CreateDIBPatternBrushPt of INT_MIN rows",
     [](Fixture&) {
         return CreateDIBPatternBrushPt(packed_dib(2, INT_MIN, 32).data(), DIB_RGB_COLORS) == nullptr;
     }},
    {"CreateDIBPatternBrushPt of 0 bits per pixel",
     [](Fixture&) { return CreateDIBPatternBrushPt(packed_dib(2, 2, 0).data(), DIB_RGB_COLORS) == nullptr; }},
    {"TextOutA of a negative length", [](Fixture& f) { return !TextOutA(f.dc, 0, 0, "abc", -1); }},
    {"GetTextExtentPoint32A of a negative length",
     [](Fixture& f) { return !GetTextExtentPoint32A(f.dc, "abc", -2, &f.size); }},
    // Point counts of 0, too few, or larger than any caller's array: refused before any point is read.
    {"Polyline of 0 points", [](Fixture& f) { return !Polyline(f.dc, f.points, 0); }},
    {"Polyline of 1 point", [](Fixture& f) { return !Polyline(f.dc, f.points, 1); }},
    {"Polyline of a negative count", [](Fixture& f) { return !Polyline(f.dc, f.points, -4); }},
    {"Polyline of INT_MAX points", [](Fixture& f) { return !Polyline(f.dc, f.points, INT_MAX); }},
    {"Polygon of 0 points", [](Fixture& f) { return !Polygon(f.dc, f.points, 0); }},
    {"Polygon of INT_MAX points", [](Fixture& f) { return !Polygon(f.dc, f.points, INT_MAX); }},
    {"PolyBezier of 0 points", [](Fixture& f) { return !PolyBezier(f.dc, f.points, 0); }},
    {"PolyBezier of 3 points", [](Fixture& f) { return !PolyBezier(f.dc, f.points, 3); }},
    {"PolyBezier of 0xFFFFFFFD points", [](Fixture& f) { return !PolyBezier(f.dc, f.points, 0xFFFFFFFDu); }},
    {"CreatePolygonRgn of INT_MAX points",
     [](Fixture& f) { return CreatePolygonRgn(f.points, INT_MAX, WINDING) == nullptr; }},
};

TEST(BadInput, FailsAsDocumented) {
    for (const Case& c : cases) {
        Fixture f;
        ASSERT_NE(f.dc, nullptr);
        EXPECT_TRUE(c.fails(f)) << c.name;
    }
}

// Deleting an object while a DC holds it fails and leaves it working; once deselected it goes.
TEST(BadInput, DeletingASelectedObjectFailsAndKeepsItUsable) {
    Fixture f;
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    HGDIOBJ old_pen = SelectObject(f.dc, red);
    HGDIOBJ old_brush = SelectObject(f.dc, green);
    EXPECT_FALSE(DeleteObject(red));
    EXPECT_FALSE(DeleteObject(green));
    EXPECT_TRUE(Rectangle(f.dc, 2, 2, 10, 10));
    EXPECT_EQ(f.pixels[2 * 16 + 2], 0xFFFF0000u); // outline in the pen's colour
    EXPECT_EQ(f.pixels[5 * 16 + 5], 0xFF00FF00u); // inside in the brush's colour
    SelectObject(f.dc, old_pen);
    SelectObject(f.dc, old_brush);
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_TRUE(DeleteObject(green));
}

// Sizes far beyond the device are legal: clipped to what can show, in bounded time and memory.
TEST(BadInput, HugeFiguresRegionsAndFontsAreClippedNotWalked) {
    Fixture f;
    EXPECT_TRUE(RoundRect(f.dc, INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, INT_MAX));
    EXPECT_TRUE(Pie(f.dc, -2000000000, -2000000000, 2000000000, 2000000000, 0, INT_MAX, INT_MIN, 0));
    HPEN wide = CreatePen(PS_SOLID, 1 << 30, 0);
    ASSERT_NE(wide, nullptr);
    HGDIOBJ old = SelectObject(f.dc, wide);
    const POINT far[3] = {{INT_MIN, 0}, {INT_MAX, 5}, {0, INT_MAX}};
    EXPECT_TRUE(Polyline(f.dc, far, 3));
    SelectObject(f.dc, old);
    DeleteObject(wide);
    for (HRGN rgn : {CreateEllipticRgn(-2000000000, -2000000000, 2000000000, 2000000000),
                     CreateRoundRectRgn(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 1000000, 1000000)}) {
        // Refusing a region beyond the coordinate range is documented too; one that is made covers the
        // whole device, which lies at its middle.
        if (rgn != nullptr) {
            EXPECT_NE(ExtSelectClipRgn(f.dc, rgn, RGN_COPY), ERROR);
            const RECT all = {0, 0, 16, 16};
            EXPECT_TRUE(FillRect(f.dc, &all, f.brush));
            EXPECT_EQ(f.pixels[15 * 16 + 15], 0xFF000000u);
            ExtSelectClipRgn(f.dc, nullptr, RGN_COPY);
            DeleteObject(rgn);
        }
    }
    LOGFONTA lf{};
    lf.lfHeight = -1000000;
    lf.lfWidth = 1000000;
    HFONT big = CreateFontIndirectA(&lf);
    ASSERT_NE(big, nullptr);
    old = SelectObject(f.dc, big);
    EXPECT_TRUE(TextOutA(f.dc, 0, 0, "W", 1));
    EXPECT_TRUE(GetTextExtentPoint32A(f.dc, "W", 1, &f.size));
    EXPECT_GT(f.size.cx, 0);
    SelectObject(f.dc, old);
    DeleteObject(big);
}

// One-pixel lines whose ends lie at the ends of the coordinate range: the part on the device is drawn, and
// nothing on the way overflows. The pixels on the device follow from the lines' equations: the first
// diagonal passes through every (i, i); the second keeps x + y = -1 and never reaches the device; the
// near-horizontal line rises by one row over 2^32 - 1 columns, so on the device it stands just past half a
// row below y = 8 (8 + 2^31 / (2^32 - 1)) and rounds to row 9; the polyline goes down the diagonal, back
// along y = 2000000000 and up x = -2000000000, both off the device.
TEST(BadInput, ThinLinesAtTheEndsOfTheRangeDrawTheirVisiblePart) {
    struct LineCase {
        const char* name;
        std::vector<POINT> points;
        std::function<bool(int, int)> drawn;
    };
    const LineCase cases[] = {
        {"INT_MIN,INT_MIN to INT_MAX,INT_MAX",
         {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}},
         [](int x, int y) { return x == y; }},
        {"INT_MAX,INT_MIN to INT_MIN,INT_MAX",
         {{INT_MAX, INT_MIN}, {INT_MIN, INT_MAX}},
         [](int, int) { return false; }},
        {"INT_MIN,8 to INT_MAX,9", {{INT_MIN, 8}, {INT_MAX, 9}}, [](int, int y) { return y == 9; }},
        {"polyline of +-2e9",
         {{-2000000000, -2000000000}, {2000000000, 2000000000}, {-2000000000, 2000000000}, {-2000000000, 0}},
         [](int x, int y) { return x == y; }},
    };
    for (const LineCase& c : cases) {
        Fixture f;
        SelectObject(f.dc, f.pen);
        EXPECT_TRUE(Polyline(f.dc, c.points.data(), static_cast<int>(c.points.size()))) << c.name;
        if (c.points.size() == 2) {
            // The same line as a move and a line to.
            EXPECT_TRUE(MoveToEx(f.dc, c.points[0].x, c.points[0].y, nullptr)) << c.name;
            EXPECT_TRUE(LineTo(f.dc, c.points[1].x, c.points[1].y)) << c.name;
        }
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                EXPECT_EQ(f.pixels[static_cast<size_t>(y) * 16 + x],
                          c.drawn(x, y) ? 0xFF000000u : 0x00FFFFFFu)
                    << c.name << " at " << x << "," << y;
            }
        }
        SelectObject(f.dc, GetStockObject(BLACK_PEN));
    }
}

} // namespace
