// Hatch and gradient brushes: the pixels they paint.
#include "document/draft.h"
#include "gdi/gdi_ext.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using mavo::gdi::CreateBufferDC;
using mavo::gdi::LiveObjects;

// A device context over a BGRA buffer, white where nothing was drawn.
class Canvas {
public:
    Canvas(int width, int height)
        : m_width(width), m_pixels(static_cast<size_t>(width) * height, 0xFFFFFFFFu) {
        m_dc = CreateBufferDC(m_pixels.data(), width, height, width * 4);
    }
    ~Canvas() { DeleteDC(m_dc); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return m_dc; }
    // The pixel as a COLORREF (0x00BBGGRR).
    COLORREF At(int x, int y) const {
        const uint32_t p = m_pixels[static_cast<size_t>(y) * m_width + x];
        return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
    }

private:
    int m_width;
    std::vector<uint32_t> m_pixels;
    HDC m_dc;
};

// The red channel of the pattern pixel (i, j); pattern pixels are blue | green << 8 | red << 16.
int Red(const std::vector<uint32_t>& pixels, int width, int i, int j = 0) {
    return static_cast<int>((pixels[static_cast<size_t>(j) * width + i] >> 16) & 0xFF);
}

std::vector<uint32_t> Pattern(int left, int top, int width, int height, int type, COLORREF c1, COLORREF c2) {
    GradientDescriptor g = {left, top, width, height, type, c1, c2, nullptr};
    const PackedDib dib = GradientDib(g);
    return dib.words
               ? std::vector<uint32_t>(dib.words.get() + kGradientDibHeaderWords, dib.words.get() + dib.size)
               : std::vector<uint32_t>();
}

TEST(Hatch, PatternBitsShowTheBackgroundColourAndZerosTheTextColour) {
    // Row bytes of each pattern, top row first, most significant bit leftmost.
    const uint8_t rows[10][8] = {
        {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
        {0xAA, 0xFF, 0xAA, 0xFF, 0xAA, 0xFF, 0xAA, 0xFF}, {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
        {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}, {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00},
        {0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11}, {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88},
        {0xCC, 0xCC, 0x33, 0x33, 0xCC, 0xCC, 0x33, 0x33}, {0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F},
    };
    const COLORREF background = 0x0000FF; // colour2: the fill's foreground
    const COLORREF text = 0x00FF00;       // colour1: the fill's background
    for (int style = 0; style < 10; ++style) {
        Canvas canvas(16, 16);
        CZEKDraft draft(static_cast<tagDRAFTSTYLE>(style));
        HBRUSH brush = nullptr;
        RECT rc = {0, 0, 16, 16};
        ASSERT_TRUE(draft.GetDraftBrush(brush, &rc, text, background));
        SetBkColor(canvas.dc(), background);
        SetTextColor(canvas.dc(), text);
        FillRect(canvas.dc(), &rc, brush);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const bool bit = (rows[style][y % 8] >> (7 - x % 8)) & 1;
                ASSERT_EQ(canvas.At(x, y), bit ? background : text) << style << " " << x << "," << y;
            }
        }
    }
}

TEST(Hatch, BrushIsMadeOnceAndReleasedWithTheDraft) {
    const size_t brushes = LiveObjects(OBJ_BRUSH);
    const size_t bitmaps = LiveObjects(OBJ_BITMAP);
    {
        CZEKDraft draft(static_cast<tagDRAFTSTYLE>(3));
        HBRUSH first = nullptr, second = nullptr;
        ASSERT_TRUE(draft.GetDraftBrush(first, nullptr, 0, 0)); // a hatch needs no rectangle
        ASSERT_TRUE(draft.GetDraftBrush(second, nullptr, 1, 2));
        EXPECT_EQ(first, second);
        EXPECT_EQ(LiveObjects(OBJ_BRUSH), brushes + 1);
        EXPECT_EQ(LiveObjects(OBJ_BITMAP), bitmaps + 1);
        CZEKDraft copy(draft);
        CZEKDraft assigned;
        assigned = draft;
        HBRUSH copied = nullptr;
        ASSERT_TRUE(copy.GetDraftBrush(copied, nullptr, 0, 0));
        EXPECT_NE(copied, first); // a copy makes its own
    }
    EXPECT_EQ(LiveObjects(OBJ_BRUSH), brushes);
    EXPECT_EQ(LiveObjects(OBJ_BITMAP), bitmaps);
}

TEST(Hatch, StylesOutsideTheTablesGiveNoBrush) {
    RECT rc = {0, 0, 10, 10};
    RECT empty = {5, 5, 5, 10};
    for (int style : {-1, 38, 1000}) {
        CZEKDraft draft(static_cast<tagDRAFTSTYLE>(style));
        HBRUSH brush = reinterpret_cast<HBRUSH>(1);
        EXPECT_FALSE(draft.GetDraftBrush(brush, &rc, 0, 0)) << style;
        EXPECT_EQ(brush, nullptr);
    }
    CZEKDraft gradient(static_cast<tagDRAFTSTYLE>(12));
    HBRUSH brush = nullptr;
    EXPECT_FALSE(gradient.GetDraftBrush(brush, nullptr, 0, 0));
    EXPECT_FALSE(gradient.GetDraftBrush(brush, &empty, 0, 0));
}

TEST(Gradient, ExamplePixels) {
    const COLORREF red0 = 0x000000, red100 = 0x000064;
    std::vector<uint32_t> p = Pattern(0, 0, 4, 1, 0, red0, red100);
    EXPECT_EQ((std::vector<int>{Red(p, 4, 0), Red(p, 4, 1), Red(p, 4, 2), Red(p, 4, 3)}),
              (std::vector<int>{0, 25, 50, 75}));
    p = Pattern(2, 0, 4, 1, 0, red0, red100);
    EXPECT_EQ((std::vector<int>{Red(p, 4, 0), Red(p, 4, 1), Red(p, 4, 2), Red(p, 4, 3)}),
              (std::vector<int>{75, 100, 0, 25}));
    p = Pattern(0, 0, 5, 1, 4, red0, red100);
    EXPECT_EQ((std::vector<int>{Red(p, 5, 0), Red(p, 5, 1), Red(p, 5, 2), Red(p, 5, 3), Red(p, 5, 4)}),
              (std::vector<int>{0, 50, 100, 50, 0}));
    p = Pattern(0, 0, 1, 1, 4, 0x000010, red100);
    EXPECT_EQ(Red(p, 1, 0), 0x10);

    p = Pattern(0, 0, 5, 5, 13, red0, red100);
    for (int j = 0; j < 5; ++j) {
        for (int i = 0; i < 5; ++i) {
            const bool border = i == 0 || j == 0 || i == 4 || j == 4;
            const bool centre = i == 2 && j == 2;
            EXPECT_EQ(Red(p, 5, i, j), border ? 0 : centre ? 100 : 50) << i << "," << j;
        }
    }
    p = Pattern(0, 0, 5, 5, 6, red0, red100);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Red(p, 5, i, 0), (std::vector<int>{0, 20, 40, 60, 80})[i]);
        EXPECT_EQ(Red(p, 5, i, 4), (std::vector<int>{80, 100, 80, 60, 40})[i]);
    }
}

TEST(Gradient, ChannelsAndColourOrders) {
    // Channels are taken separately and stored in DIB order: blue, green, red.
    const std::vector<uint32_t> p = Pattern(0, 0, 2, 1, 0, 0x10203040 & 0xFFFFFF, 0x00506070);
    EXPECT_EQ(p[0], 0x00403020u);
    EXPECT_EQ(p[1], 0x00584838u); // red 0x40 + 0x30 / 2, green 0x30 + 0x30 / 2, blue 0x20 + 0x30 / 2
    for (int type = 0; type < kGradientTypes; ++type) {
        // Equal colours give a plain fill.
        for (uint32_t px : Pattern(3, -2, 7, 6, type, 0x123456, 0x123456)) {
            ASSERT_EQ(px, 0x00563412u) << type;
        }
        // The odd style of a type is the even one with the colours swapped.
        RECT rc = {-3, 4, 9, 13};
        CZEKDraft even(static_cast<tagDRAFTSTYLE>(10 + 2 * type));
        CZEKDraft odd(static_cast<tagDRAFTSTYLE>(11 + 2 * type));
        Canvas a(12, 14), b(12, 14);
        HBRUSH brushA = nullptr, brushB = nullptr;
        ASSERT_TRUE(even.GetDraftBrush(brushA, &rc, 0x0000FF, 0xFF8000));
        ASSERT_TRUE(odd.GetDraftBrush(brushB, &rc, 0xFF8000, 0x0000FF));
        FillRect(a.dc(), &rc, brushA);
        FillRect(b.dc(), &rc, brushB);
        for (int y = 4; y < 13; ++y) {
            for (int x = 0; x < 9; ++x) {
                ASSERT_EQ(a.At(x, y), b.At(x, y)) << type << " " << x << "," << y;
            }
        }
    }
}

TEST(Gradient, PatternStartsAtTheBoxEdgeOnTheDevice) {
    Canvas canvas(8, 3);
    RECT rc = {2, 0, 6, 1};
    GradientDescriptor* g = CreateGradientDescriptorFromRect(&rc, 0, 0x000000, 0x000064);
    ASSERT_NE(g, nullptr);
    // Without a pen the rectangle fills one pixel less to the right and bottom: columns 2..5, rows 0..1.
    ASSERT_EQ(FillRectWithGradient(canvas.dc(), g, GradientBox{2, 0, 5, 3}), 1);
    EXPECT_EQ(canvas.At(2, 0), 0u);
    EXPECT_EQ(canvas.At(3, 0), 25u);
    EXPECT_EQ(canvas.At(4, 0), 75u);
    EXPECT_EQ(canvas.At(5, 0), 100u);
    EXPECT_EQ(canvas.At(5, 1), 100u);
    EXPECT_EQ(canvas.At(1, 0), 0xFFFFFFu); // outside the box
    EXPECT_EQ(canvas.At(6, 0), 0xFFFFFFu);
    EXPECT_EQ(canvas.At(2, 2), 0xFFFFFFu);
    EXPECT_EQ(FillRectWithGradient(canvas.dc(), g, GradientBox{0, 0, 0, 5}), 1);
    EXPECT_EQ(FillRectWithGradient(nullptr, g, GradientBox{0, 0, 1, 1}), 0);
    EXPECT_EQ(FreeGradientDescriptor(g), 1);
    EXPECT_EQ(FreeGradientDescriptor(nullptr), 0);
    EXPECT_EQ(GetGradientBrush(nullptr), nullptr);
}

TEST(Gradient, DescriptorChecksAndCache) {
    RECT rc = {0, 0, 10, 10};
    RECT empty = {0, 0, 0, 10};
    EXPECT_EQ(CreateGradientDescriptorFromRect(nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(CreateGradientDescriptorFromRect(&rc, 14, 0, 0), nullptr);
    EXPECT_EQ(CreateGradientDescriptorFromRect(&rc, -1, 0, 0), nullptr);
    EXPECT_EQ(CreateGradientDescriptorFromRect(&empty, 0, 0, 0), nullptr);

    const size_t brushes = LiveObjects(OBJ_BRUSH);
    {
        CZEKDraft draft(static_cast<tagDRAFTSTYLE>(14));
        HBRUSH first = nullptr, again = nullptr, other = nullptr;
        ASSERT_TRUE(draft.GetDraftBrush(first, &rc, 0, 0xFFFFFF));
        ASSERT_TRUE(draft.GetDraftBrush(again, &rc, 0, 0xFFFFFF));
        EXPECT_EQ(first, again);
        RECT moved = {1, 0, 11, 10};
        ASSERT_TRUE(draft.GetDraftBrush(other, &moved, 0, 0xFFFFFF));
        EXPECT_EQ(LiveObjects(OBJ_BRUSH), brushes + 1); // the old descriptor and its brush are gone
    }
    EXPECT_EQ(LiveObjects(OBJ_BRUSH), brushes);
}

TEST(Gradient, HugeRectanglesGetNoBrushInsteadOfAHugeAllocation) {
    RECT huge = {-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647};
    EXPECT_EQ(CreateGradientDescriptorFromRect(&huge, 2, 0, 0xFFFFFF), nullptr); // wider than 32 bits
    RECT big = {0, 0, 100000, 100000};
    for (int style : {14, 16, 36}) {
        CZEKDraft draft(static_cast<tagDRAFTSTYLE>(style));
        HBRUSH brush = nullptr;
        EXPECT_FALSE(draft.GetDraftBrush(brush, &big, 0, 0xFFFFFF)) << style;
    }
    // A one-dimensional gradient needs one row or column only.
    for (int style : {10, 12, 18, 20}) {
        CZEKDraft ramp(static_cast<tagDRAFTSTYLE>(style));
        HBRUSH brush = nullptr;
        EXPECT_TRUE(ramp.GetDraftBrush(brush, &big, 0, 0xFFFFFF)) << style;
    }
}

// A gradient whose period is too large for one pattern is still painted where the device can show it: the
// colours are those of the whole box's gradient (the Part's ramp, a + i * d / w per axis, averaged for
// type 2), at every pixel of the clip box.
TEST(Gradient, ALargeGradientIsPaintedWhereItCanShow) {
    struct LargeCase {
        RECT box;
        int x, y;
        COLORREF red;
    };
    // Ramps from red 0 to 255 over 100000 pixels: floor(i * 255 / 100000) from the box's left or top edge.
    const LargeCase cases[] = {
        {{0, 0, 100000, 100000}, 0, 0, 0},
        {{0, 0, 100000, 100000}, 393, 393, 1},           // (1 + 1) / 2
        {{0, 0, 100000, 100000}, 392, 393, 0},           // (0 + 1) / 2
        {{0, 0, 100000, 100000}, 785, 0, 1},             // (2 + 0) / 2
        {{0, 0, 100000, 100000}, 785, 785, 2},           // (2 + 2) / 2
        {{-50000, -50000, 50000, 50000}, 0, 0, 127},     // 50000 * 255 / 100000 = 127.5
        {{-50000, -50000, 50000, 50000}, 392, 392, 128}, // 50392 * 255 / 100000 = 128.5
        {{-50000, -50000, 50000, 50000}, 392, 0, 127},   // (128 + 127) / 2
    };
    for (const LargeCase& c : cases) {
        Canvas canvas(800, 800);
        RECT visible;
        ASSERT_NE(GetClipBox(canvas.dc(), &visible), ERROR);
        CZEKDraft draft(static_cast<tagDRAFTSTYLE>(14));
        HBRUSH brush = nullptr;
        RECT box = c.box;
        ASSERT_TRUE(draft.GetDraftBrush(brush, &box, &visible, 0x000000, 0x0000FF));
        FillRect(canvas.dc(), &visible, brush);
        EXPECT_EQ(canvas.At(c.x, c.y), c.red) << c.box.left << " at " << c.x << "," << c.y;
    }
    // Without knowing where it can paint, or where even the visible part is too large, there is no brush.
    RECT big = {0, 0, 100000, 100000};
    RECT everywhere = {0, 0, 100000, 100000};
    CZEKDraft draft(static_cast<tagDRAFTSTYLE>(14));
    HBRUSH brush = nullptr;
    EXPECT_FALSE(draft.GetDraftBrush(brush, &big, nullptr, 0, 0xFF));
    EXPECT_FALSE(draft.GetDraftBrush(brush, &big, &everywhere, 0, 0xFF));
}

} // namespace
