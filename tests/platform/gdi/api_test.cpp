// The Windows calls of the drawing layer: defaults, object lifetime and refusal of bad input, as Windows
// documents them. Pixel coverage of figures is checked against Wine's GDI by the replay comparison.
#include "gdi/gdi_ext.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

class Canvas {
public:
    Canvas(int w, int h, uint32_t fill = 0x00102030) : w_(w), pixels_(static_cast<size_t>(w) * h, fill) {
        dc_ = mavo::gdi::CreateBufferDC(pixels_.data(), w, h, w * 4);
    }
    ~Canvas() { DeleteDC(dc_); }
    HDC dc() const { return dc_; }
    uint32_t at(int x, int y) const { return pixels_[static_cast<size_t>(y) * w_ + x]; }
    // The rows as text: '#' where the pixel has the given BGRA value, '.' elsewhere.
    std::string picture(uint32_t value) const {
        std::string s;
        for (size_t i = 0; i < pixels_.size(); ++i) {
            s += pixels_[i] == value ? '#' : '.';
            if ((i + 1) % w_ == 0) {
                s += '\n';
            }
        }
        return s;
    }

private:
    int w_;
    std::vector<uint32_t> pixels_;
    HDC dc_;
};

constexpr uint32_t black = 0xFF000000;
constexpr uint32_t white = 0xFFFFFFFF;

TEST(DeviceContext, StartsWithTheDocumentedDefaults) {
    Canvas c(4, 4);
    ASSERT_NE(c.dc(), nullptr);
    EXPECT_EQ(GetBkColor(c.dc()), RGB(255, 255, 255));
    EXPECT_EQ(GetTextColor(c.dc()), RGB(0, 0, 0));
    EXPECT_EQ(GetBkMode(c.dc()), OPAQUE);
    EXPECT_EQ(GetPolyFillMode(c.dc()), ALTERNATE);
    EXPECT_EQ(GetArcDirection(c.dc()), AD_COUNTERCLOCKWISE);
    EXPECT_EQ(GetCurrentObject(c.dc(), OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetCurrentObject(c.dc(), OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetCurrentObject(c.dc(), OBJ_FONT), GetStockObject(SYSTEM_FONT));
    POINT p{7, 7};
    EXPECT_TRUE(GetCurrentPositionEx(c.dc(), &p));
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    HRGN r = CreateRectRgn(0, 0, 1, 1);
    EXPECT_EQ(GetClipRgn(c.dc(), r), 0); // no clip region
    DeleteObject(r);
}

TEST(DeviceContext, RectangleLeavesOutRightAndBottomEdges) {
    Canvas c(7, 6);
    EXPECT_TRUE(Rectangle(c.dc(), 1, 1, 6, 5));
    EXPECT_EQ(c.picture(black), ".......\n"
                                ".#####.\n"
                                ".#...#.\n"
                                ".#...#.\n"
                                ".#####.\n"
                                "......."
                                "\n");
    EXPECT_EQ(c.at(2, 2), white);
    // Without a pen the fill stops one pixel short of the right and bottom edges.
    Canvas n(7, 6);
    SelectObject(n.dc(), GetStockObject(NULL_PEN));
    SelectObject(n.dc(), GetStockObject(BLACK_BRUSH));
    EXPECT_TRUE(Rectangle(n.dc(), 1, 1, 6, 5));
    EXPECT_EQ(n.picture(black), ".......\n"
                                ".####..\n"
                                ".####..\n"
                                ".####..\n"
                                ".......\n"
                                "......."
                                "\n");
}

// FillRect is a block transfer of the brush: an extent given backwards runs back from the start pixel, as
// Wine's GDI fills it: left > right covers right + 1 .. left, top > bottom covers bottom + 1 .. top.
TEST(DeviceContext, FillRectTakesAnInvertedRectangleAsABlockTransferDoes) {
    struct FillCase {
        RECT rect;
        const char* picture;
    };
    const FillCase cases[] = {
        {{1, 1, 4, 3}, ".......\n.###...\n.###...\n.......\n"},
        {{4, 1, 1, 3}, ".......\n..###..\n..###..\n.......\n"},
        {{1, 3, 4, 1}, ".......\n.......\n.###...\n.###...\n"},
        {{4, 3, 1, 1}, ".......\n.......\n..###..\n..###..\n"},
        {{3, 2, 3, 0}, ".......\n.......\n.......\n.......\n"},
    };
    for (const FillCase& f : cases) {
        Canvas c(7, 4);
        EXPECT_EQ(FillRect(c.dc(), &f.rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 1);
        EXPECT_EQ(c.picture(black), f.picture)
            << f.rect.left << "," << f.rect.top << "," << f.rect.right << "," << f.rect.bottom;
    }
}

TEST(DeviceContext, LineToLeavesOutTheEndPointAndMovesThere) {
    Canvas c(6, 3);
    MoveToEx(c.dc(), 0, 1, nullptr);
    EXPECT_TRUE(LineTo(c.dc(), 5, 1));
    EXPECT_EQ(c.picture(black), "......\n"
                                "#####.\n"
                                "......\n");
    POINT p;
    GetCurrentPositionEx(c.dc(), &p);
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 1);
}

TEST(DeviceContext, UntouchedPixelsKeepTheirAlpha) {
    Canvas c(3, 1, 0x00000000);
    SetPixel(c.dc(), 1, 0, RGB(1, 2, 3));
    EXPECT_EQ(c.at(0, 0), 0x00000000u);
    EXPECT_EQ(c.at(1, 0), 0xFF010203u);
}

// Pictures drawn by Wine's GDI (gdi-replay under wine) for a few figures whose pixels follow rules with
// sharp edges: a wide segment's rounded corners, the arc ends of a clockwise pie, a flattened curve.
struct FigureCase {
    const char* name;
    int width;
    int height;
    void (*draw)(HDC);
    const char* expected; // '#' where the figure drew
};

const FigureCase figure_cases[] = {
    {"a pen 3 pixels wide", 16, 12,
     [](HDC dc) {
         HPEN pen = CreatePen(PS_SOLID, 3, 0);
         HGDIOBJ old = SelectObject(dc, pen);
         MoveToEx(dc, 2, 2, nullptr);
         LineTo(dc, 13, 7);
         DeleteObject(SelectObject(dc, old));
     },
     "................\n"
     "..####..........\n"
     ".#######........\n"
     ".#########......\n"
     "....########....\n"
     "......########..\n"
     "........######..\n"
     "..........#####.\n"
     ".............#..\n"
     "................\n"
     "................\n"
     "................\n"},
    {"a clockwise pie", 14, 12,
     [](HDC dc) {
         SelectObject(dc, GetStockObject(NULL_BRUSH));
         SetArcDirection(dc, AD_CLOCKWISE);
         Pie(dc, 1, 1, 13, 11, 13, 1, 1, 11);
     },
     "..............\n"
     "..............\n"
     "..............\n"
     "...........#..\n"
     ".........##.#.\n"
     "........#...#.\n"
     ".......#....#.\n"
     ".....##.....#.\n"
     "....#......#..\n"
     "...##....##...\n"
     ".....####.....\n"
     "..............\n"},
    {"a Bezier curve", 14, 8,
     [](HDC dc) {
         const POINT pts[4] = {{1, 6}, {4, -2}, {9, 10}, {12, 1}};
         PolyBezier(dc, pts, 4);
     },
     "..............\n"
     "..............\n"
     "...........#..\n"
     "....##....#...\n"
     "...#..###.#...\n"
     "..#......#....\n"
     ".#............\n"
     "..............\n"},
    {"a 10 x 10 ellipse", 12, 12,
     [](HDC dc) {
         SelectObject(dc, GetStockObject(NULL_BRUSH));
         Ellipse(dc, 1, 1, 11, 11);
     },
     "............\n"
     "....####....\n"
     "...#....#...\n"
     "..#......#..\n"
     ".#........#.\n"
     ".#........#.\n"
     ".#........#.\n"
     ".#........#.\n"
     "..#......#..\n"
     "...#....#...\n"
     "....####....\n"
     "............\n"},
    // An inside-frame pen 6 wide leaves the pie a box of one pixel: each quarter of its outline is that
    // pixel. From the bottom radial to the top left one the arc holds one of them, and with the centre
    // the pen draws its dot; to the right radial it holds none, and nothing is drawn.
    {"a pie of one pixel's box with one quarter", 11, 11,
     [](HDC dc) {
         HPEN pen = CreatePen(PS_INSIDEFRAME, 6, 0);
         HGDIOBJ old = SelectObject(dc, pen);
         Pie(dc, 2, 2, 8, 8, 5, 9, 1, 1);
         DeleteObject(SelectObject(dc, old));
     },
     "...........\n"
     "...........\n"
     "....##.....\n"
     "...####....\n"
     "..######...\n"
     "..######...\n"
     "...####....\n"
     "....##.....\n"
     "...........\n"
     "...........\n"
     "...........\n"},
    {"a pie of one pixel's box with no quarter", 11, 11,
     [](HDC dc) {
         HPEN pen = CreatePen(PS_INSIDEFRAME, 6, 0);
         HGDIOBJ old = SelectObject(dc, pen);
         Pie(dc, 2, 2, 8, 8, 5, 9, 9, 5);
         DeleteObject(SelectObject(dc, old));
     },
     "...........\n"
     "...........\n"
     "...........\n"
     "...........\n"
     "...........\n"
     "...........\n"
     "...........\n"
     "...........\n"
     "...........\n"
     "...........\n"
     "...........\n"},
    // The whole outline of a 3 x 14 ellipse as an arc: the walk of each quarter ends on reaching the
    // middle column, so the tips the ellipse itself has are left out.
    {"an arc around a narrow ellipse", 7, 16, [](HDC dc) { Arc(dc, 2, 1, 5, 15, 5, 8, 5, 8); },
     ".......\n"
     ".......\n"
     "...#...\n"
     "..#.#..\n"
     "..#.#..\n"
     "..#.#..\n"
     "..#.#..\n"
     "..#.#..\n"
     "..#....\n"
     "..#.#..\n"
     "..#.#..\n"
     "..#.#..\n"
     "..#.#..\n"
     "...#...\n"
     ".......\n"
     ".......\n"},
};

TEST(Figures, DrawTheirPixelsAsGdiDoes) {
    for (const FigureCase& f : figure_cases) {
        Canvas c(f.width, f.height);
        f.draw(c.dc());
        EXPECT_EQ(c.picture(black), f.expected) << f.name;
    }
}

// What Wine's GDI returns where an inside-frame pen is as wide as the box or wider: an arc, pie or chord
// whose box the pen shrinks to less than nothing (both sides) fails, one shrunk to nothing draws nothing
// and succeeds, and the other figures draw their pen.
TEST(Figures, ArcsFailWhereAnInsideFramePenLeavesLessThanNothing) {
    struct Case {
        int size;
        BOOL result;
        bool drawn;
    };
    const Case pie_cases[] = {{7, FALSE, false}, {8, TRUE, false}, {9, TRUE, true}};
    for (const Case& k : pie_cases) {
        for (int figure = 0; figure < 3; ++figure) {
            Canvas c(16, 16, 0x00FFFFFF);
            HPEN pen = CreatePen(PS_INSIDEFRAME, 9, 0);
            HGDIOBJ old = SelectObject(c.dc(), pen);
            const int e = 2 + k.size;
            const BOOL result = figure == 0   ? Pie(c.dc(), 2, 2, e, e, e, 2, 2, 2)
                                : figure == 1 ? Chord(c.dc(), 2, 2, e, e, e, 2, 2, e)
                                              : Arc(c.dc(), 2, 2, e, e, e, e, e, e);
            DeleteObject(SelectObject(c.dc(), old));
            EXPECT_EQ(result, k.result) << "figure " << figure << " in a box of " << k.size;
            EXPECT_EQ(c.picture(black).find('#') != std::string::npos, k.drawn)
                << "figure " << figure << " in a box of " << k.size;
        }
    }
    Canvas c(16, 16, 0x00FFFFFF);
    HPEN pen = CreatePen(PS_INSIDEFRAME, 9, 0);
    HGDIOBJ old = SelectObject(c.dc(), pen);
    EXPECT_TRUE(Rectangle(c.dc(), 2, 2, 9, 9));
    EXPECT_TRUE(Ellipse(c.dc(), 2, 2, 9, 9));
    DeleteObject(SelectObject(c.dc(), old));
    EXPECT_NE(c.picture(black).find('#'), std::string::npos);
}

// Every figure of every box size up to 24 x 24, and some long thin ones, stays inside its box (a
// region inside the box less its right column and bottom row), and ellipses reach the top and bottom rows
// of their box however narrow they are. Under the sanitizers this also walks every size's outline.
TEST(Figures, StayInsideTheirBoxesAtEverySize) {
    std::vector<std::pair<int, int>> sizes = {{120, 8}, {8, 120}, {3, 40}, {40, 3},
                                              {4, 33},  {5, 60},  {6, 90}};
    for (int w = 1; w <= 24; ++w) {
        for (int h = 1; h <= 24; ++h) {
            sizes.emplace_back(w, h);
        }
    }
    constexpr int margin = 3;
    for (const auto& [w, h] : sizes) {
        for (int figure = 0; figure < 7; ++figure) {
            Canvas c(w + 2 * margin, h + 2 * margin, 0x00FFFFFF);
            const int l = margin;
            const int t = margin;
            const int r = margin + w;
            const int b = margin + h;
            SelectObject(c.dc(), GetStockObject(BLACK_BRUSH));
            bool region = false;
            switch (figure) {
            case 0:
                Ellipse(c.dc(), l, t, r, b);
                break;
            case 1:
                RoundRect(c.dc(), l, t, r, b, w / 2, h / 3);
                break;
            case 2:
                Arc(c.dc(), l, t, r, b, r, t, l, b);
                break;
            case 3:
                Pie(c.dc(), l, t, r, b, l, t, l, b);
                break;
            case 4:
                Chord(c.dc(), l, t, r, b, r, b, l, t);
                break;
            case 5:
            case 6: {
                HRGN rgn =
                    figure == 5 ? CreateEllipticRgn(l, t, r, b) : CreateRoundRectRgn(l, t, r, b, w, h / 2);
                ASSERT_NE(rgn, nullptr);
                FillRgn(c.dc(), rgn, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
                DeleteObject(rgn);
                region = true;
                break;
            }
            }
            const int right = region ? r - 1 : r;
            const int bottom = region ? b - 1 : b;
            for (int y = 0; y < h + 2 * margin; ++y) {
                for (int x = 0; x < w + 2 * margin; ++x) {
                    if (x < l || x >= right || y < t || y >= bottom) {
                        ASSERT_EQ(c.at(x, y), 0x00FFFFFFu) << "figure " << figure << " of " << w << " x " << h
                                                           << " drew at (" << x << ", " << y << ")";
                    }
                }
            }
            if (figure == 0 && !(w == 1 && h == 1)) {
                bool top = false;
                bool last = false;
                for (int x = l; x < r; ++x) {
                    top = top || c.at(x, t) == black;
                    last = last || c.at(x, b - 1) == black;
                }
                EXPECT_TRUE(top && last) << "the " << w << " x " << h << " ellipse misses an end row";
            }
        }
    }
}

TEST(Objects, SelectedObjectsCannotBeDeletedAndCountsFollowLifetimes) {
    Canvas c(2, 2);
    const size_t pens = mavo::gdi::LiveObjects(OBJ_PEN);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(mavo::gdi::LiveObjects(OBJ_PEN), pens + 1);
    HGDIOBJ old = SelectObject(c.dc(), pen);
    EXPECT_EQ(old, GetStockObject(BLACK_PEN));
    EXPECT_FALSE(DeleteObject(pen));
    SelectObject(c.dc(), old);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_EQ(mavo::gdi::LiveObjects(OBJ_PEN), pens);
    // A deleted handle is refused everywhere, also when its slot has been reused.
    HPEN other = CreatePen(PS_SOLID, 1, 0);
    EXPECT_EQ(SelectObject(c.dc(), pen), nullptr);
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_EQ(GetObjectType(pen), 0u);
    EXPECT_EQ(GetObjectType(other), static_cast<DWORD>(OBJ_PEN));
    EXPECT_TRUE(DeleteObject(other));
    // Stock objects survive deletion.
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));
    EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), static_cast<DWORD>(OBJ_PEN));
}

TEST(Objects, BadInputFailsAsDocumented) {
    Canvas c(2, 2);
    HDC bogus = reinterpret_cast<HDC>(static_cast<uintptr_t>(0x12345678));
    EXPECT_FALSE(Rectangle(bogus, 0, 0, 1, 1));
    EXPECT_FALSE(Rectangle(nullptr, 0, 0, 1, 1));
    EXPECT_EQ(SetBkColor(bogus, 0), CLR_INVALID);
    EXPECT_EQ(SetBkMode(c.dc(), 7), 0);
    EXPECT_EQ(SetPolyFillMode(c.dc(), 0), 0);
    EXPECT_EQ(SetArcDirection(c.dc(), 3), 0);
    EXPECT_FALSE(Polygon(c.dc(), nullptr, 3));
    POINT pts[2] = {{0, 0}, {1, 1}};
    EXPECT_FALSE(Polyline(c.dc(), pts, 0));
    EXPECT_FALSE(Polyline(c.dc(), pts, -1));
    EXPECT_FALSE(PolyBezier(c.dc(), pts, 2));
    EXPECT_EQ(CreateBitmap(-1, 8, 1, 1, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(100000, 100000, 1, 1, nullptr), nullptr);
    EXPECT_EQ(CreatePatternBrush(nullptr), nullptr);
    EXPECT_EQ(CreateFontIndirectA(nullptr), nullptr);
    EXPECT_EQ(GetObjectA(nullptr, 0, nullptr), 0);
    EXPECT_FALSE(RestoreDC(c.dc(), -1)); // nothing saved
    EXPECT_EQ(mavo::gdi::CreateBufferDC(nullptr, 4, 4, 16), nullptr);
    uint32_t px[4];
    EXPECT_EQ(mavo::gdi::CreateBufferDC(px, 4, 1, 8), nullptr); // stride shorter than a row
    // Huge coordinates are clipped, not walked.
    EXPECT_TRUE(Ellipse(c.dc(), -2000000000, -2000000000, 2000000000, 2000000000));
    EXPECT_TRUE(Rectangle(c.dc(), INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX));
}

TEST(Regions, CombineAndClip) {
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 5, 15, 15);
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    RECT box;
    EXPECT_EQ(GetRgnBox(r, &box), NULLREGION);
    EXPECT_EQ(CombineRgn(r, a, b, RGN_AND), SIMPLEREGION);
    GetRgnBox(r, &box);
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.bottom, 10);
    EXPECT_EQ(CombineRgn(r, a, b, RGN_OR), COMPLEXREGION);
    EXPECT_EQ(CombineRgn(r, a, b, RGN_DIFF), COMPLEXREGION);
    EXPECT_FALSE(PtInRegion(r, 7, 7));
    EXPECT_TRUE(PtInRegion(r, 7, 2));
    EXPECT_EQ(CombineRgn(r, a, a, RGN_XOR), NULLREGION);
    EXPECT_EQ(CombineRgn(r, a, nullptr, RGN_AND), ERROR);
    EXPECT_EQ(CombineRgn(r, a, nullptr, RGN_COPY), SIMPLEREGION);

    Canvas c(6, 2);
    EXPECT_EQ(IntersectClipRect(c.dc(), 2, 0, 4, 2), SIMPLEREGION);
    const int saved = SaveDC(c.dc());
    EXPECT_EQ(ExtSelectClipRgn(c.dc(), nullptr, RGN_COPY), SIMPLEREGION);
    RestoreDC(c.dc(), saved); // brings the clip back
    SelectObject(c.dc(), GetStockObject(BLACK_BRUSH));
    RECT all{0, 0, 6, 2};
    FillRect(c.dc(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(c.picture(black), "..##..\n..##..\n");
    EXPECT_EQ(GetClipRgn(c.dc(), r), 1);
    GetRgnBox(r, &box);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.right, 4);
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(r);
}

} // namespace

namespace {

TEST(Recording, WritesEachCallAsAScriptLine) {
    Canvas c(8, 8);
    HPEN before = CreatePen(PS_SOLID, 1, 0);
    const BYTE bits[2] = {0x55, 0};
    HBITMAP bitmap = CreateBitmap(1, 1, 1, 1, bits);
    HBRUSH pattern = CreatePatternBrush(bitmap);
    mavo::gdi::StartRecording();
    HPEN pen = CreatePen(PS_DASH, 1, RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(c.dc(), pen);
    Rectangle(c.dc(), 1, 2, 7, 6);
    const POINT pts[3] = {{0, 0}, {5, 1}, {2, 4}};
    Polygon(c.dc(), pts, 3);
    SelectObject(c.dc(), GetStockObject(NULL_BRUSH));
    TextOutA(c.dc(), 1, 1, "a\"b", 3);
    // Objects made before the recording are made by a line of their own where first used: a pen as it
    // is, the device context's first pen (BLACK_PEN) as the stock object it is; a pattern brush, which
    // the script cannot make so, stays -1.
    SelectObject(c.dc(), before);
    SelectObject(c.dc(), old);
    SelectObject(c.dc(), before);
    FillRect(c.dc(), nullptr, pattern);
    DeleteObject(pen);
    EXPECT_EQ(mavo::gdi::StopRecording(), "CreatePen 1 1 0x0000FF\n"
                                          "SelectObject 1\n"
                                          "Rectangle 1 2 7 6\n"
                                          "Polygon 3 0 0 5 1 2 4\n"
                                          "GetStockObject 5\n"
                                          "SelectObject 2\n"
                                          "TextOutA 1 1 \"a\\\"b\"\n"
                                          "CreatePen 0 1 0x000000\n"
                                          "SelectObject 3\n"
                                          "GetStockObject 7\n"
                                          "SelectObject 4\n"
                                          "SelectObject 3\n"
                                          "FillRect 0 0 0 0 -1\n"
                                          "DeleteObject 1\n");
    // Nothing is recorded once the recording has stopped.
    Rectangle(c.dc(), 0, 0, 1, 1);
    EXPECT_EQ(mavo::gdi::StopRecording(), "");
    SelectObject(c.dc(), old);
    DeleteObject(before);
    DeleteObject(pattern);
    DeleteObject(bitmap);
}

} // namespace
