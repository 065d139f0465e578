// The shape views: their record, the params they follow, moves and turns inside the reference area, what
// they draw (compared with the GDI calls they are expected to make) and the regions they yield.
#include "canvas.h"
#include "records.h"
#include "views/gdiobj.h"
#include "views/viewshape.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using zektest::Canvas;

// Builds a view for a reference area of cx by cy (50 by 50 unless given) and loads the record into
// it. A refused record only fails the expectation, so the view is still returned with whatever
// state the constructor gave it.
template <typename View>
std::unique_ptr<View> Make(const ShapeAttr& a, LONG cx = 50, LONG cy = 50) {
    auto v = std::make_unique<View>(cx, cy);
    EXPECT_EQ(v->SetAttr(&a, sizeof a), 1);
    return v;
}

// Reads the record back through GetAttr, which must answer 1 for the copy to count.
ShapeAttr RecordOf(const CZEKViewShape& v) {
    ShapeAttr a;
    EXPECT_EQ(v.GetAttr(&a), 1);
    return a;
}

// ---- record
// ----------------------------------------------------------------------------------------------------

TEST(ShapeRecord, RefusesAWrongSizeWordOrAShortBuffer) {
    // A freshly constructed view starts with zero words, so word 2 reads 0 until a record is
    // accepted.
    CZEKViewRect rect;
    ShapeAttr a = zektest::Shape({1, 2, 3, 4});
    // Size words one below and one above 424, and zero, are each refused, even when the buffer
    // itself is full size.
    for (uint32_t size : {423u, 425u, 0u}) {
        a.size = size;
        EXPECT_EQ(rect.SetAttr(&a, sizeof a), 0) << size;
    }
    a.size = 424;
    // Now the size word is right, but a buffer one byte short and a null record are refused as
    // well.
    EXPECT_EQ(rect.SetAttr(&a, sizeof a - 1), 0);
    EXPECT_EQ(rect.SetAttr(nullptr, sizeof a), 0);
    EXPECT_EQ(rect.GetWord(2), 0); // unchanged
    // Only now is the record taken, and word 2 becomes the third geometry value, 3.
    EXPECT_EQ(rect.SetAttr(&a, sizeof a), 1);
    EXPECT_EQ(rect.GetWord(2), 3);
}

TEST(ShapeRecord, GivesBackWhatItTook) {
    // Every field is set away from its default, including a foreground with its top bit set, a
    // line style, a width and a text. The whole record must then come back byte for byte.
    ShapeAttr a = zektest::Points({{1, 2}, {3, 4}, {5, 6}}, 0x00020003, 0x4081);
    a.dr = 99;
    a.fg = 0x80123456;
    a.bg = 0x654321;
    a.clr = 0xABCDEF;
    a.lnstyle = 2;
    a.lnwid = 3;
    zektest::SetText(a, "abc");
    auto v = Make<CZEKViewPolygon>(a);
    const ShapeAttr b = RecordOf(*v);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
}

TEST(ShapeRecord, CutsATextWithoutItsNulInsideTheField) {
    ShapeAttr a = zektest::Shape({0, 0, 10, 10});
    // The text field holds no terminator at all. The view still gives back a terminated string,
    // cut at 255 characters.
    std::memset(a.text, 'x', sizeof a.text);
    auto v = Make<CZEKViewText>(a);
    EXPECT_EQ(std::strlen(v->GetText()), 255u);
}

// ---- params
// ----------------------------------------------------------------------------------------------------

TEST(ShapeParams, FrameColourGoesToTheOutlineOrTheFill) {
    // Style 1 means filled and flag bit 0x1 means the shape follows param 0. The frame colour
    // lands in the outline of an unfilled rectangle and in the fill foreground of a filled one. A
    // text always takes it as its foreground. Without the flag the call answers 0 and neither
    // colour changes.
    struct Case {
        bool text;
        uint32_t style, flag;
        int result;
        bool toFg, toClr;
    } cases[] = {
        {false, 0, 0x1, 1, false, true}, // unfilled: outline
        {false, 1, 0x1, 1, true, false}, // filled: fill foreground
        {true, 0, 0x1, 1, true, false},  // text: always its colour
        {false, 1, 0x0, 0, false, false} // does not follow param 0
    };
    for (const Case& c : cases) {
        const ShapeAttr a = zektest::Shape({0, 0, 10, 10}, c.style, c.flag);
        std::unique_ptr<CZEKViewShape> v;
        if (c.text) {
            v = Make<CZEKViewText>(a);
        } else {
            v = Make<CZEKViewRect>(a);
        }
        EXPECT_EQ(v->SetFrameColor(0x123456), c.result);
        EXPECT_EQ(v->GetFg() == 0x123456, c.toFg);
        EXPECT_EQ(v->GetLineColor() == 0x123456, c.toClr);
    }
}

TEST(ShapeParams, DraftAndColoursNeedTheFlagAndAFill) {
    // With flag 0x80 but style 0, all three setters answer 0. GetParamsSupported still reports
    // 0x80, so the supported bits come from the flag word alone, not from the fill.
    auto unfilled = Make<CZEKViewEllipse>(zektest::Shape({0, 0, 10, 10}, 0, 0x80));
    EXPECT_EQ(unfilled->SetDraftStyle(12), 0);
    EXPECT_EQ(unfilled->SetFgColor(0x11), 0);
    EXPECT_EQ(unfilled->SetBgColor(0x22), 0);
    EXPECT_EQ(unfilled->GetParamsSupported(), 0x80u);
    // The same flag on a filled ellipse accepts all three values, and each one reads back
    // unchanged.
    auto filled = Make<CZEKViewEllipse>(zektest::Shape({0, 0, 10, 10}, 1, 0x80));
    EXPECT_EQ(filled->SetDraftStyle(12), 1);
    EXPECT_EQ(filled->SetFgColor(0x11), 1);
    EXPECT_EQ(filled->SetBgColor(0x22), 1);
    EXPECT_EQ(filled->GetDraft(), 12);
    EXPECT_EQ(filled->GetFg(), 0x11u);
    EXPECT_EQ(filled->GetBg(), 0x22u);
}

TEST(ShapeParams, SupportedBitsFollowTheFlagWord) {
    // 0x4081 is reported as it stands. 0x40000 is reported as 0x1000, 0x20000 adds nothing, and a
    // text with flag 0x1 reports 0x2001 rather than 0x1.
    EXPECT_EQ(Make<CZEKViewRect>(zektest::Shape({}, 0, 0x4081))->GetParamsSupported(), 0x4081u);
    EXPECT_EQ(Make<CZEKViewRect>(zektest::Shape({}, 0, 0x40000))->GetParamsSupported(), 0x1000u);
    EXPECT_EQ(Make<CZEKViewRect>(zektest::Shape({}, 0, 0x20000))->GetParamsSupported(), 0u);
    EXPECT_EQ(Make<CZEKViewText>(zektest::Shape({}, 0, 0x1))->GetParamsSupported(), 0x2001u);
}

// ---- moves and turns
// -------------------------------------------------------------------------------------------

TEST(ShapeMoves, RectanglesStayInsideTheReferenceArea) {
    struct {
        RECT in, out;
    } cases[] = {{{40, 10, 60, 20}, {30, 10, 50, 20}},
                 {{-5, 0, 10, 10}, {0, 0, 15, 10}},
                 {{-10, 0, 70, 10}, {0, 0, 50, 10}}};
    // OffsetX(0) still clamps and answers 1. {40..60} runs 10 past the right edge at 50 and is
    // moved back to {30..50}. {-5..10} moves right to {0..15}. {-10..70} is 80 wide, wider than
    // the area, so it is cut to {0..50} instead.
    for (auto c : cases) {
        auto v = Make<CZEKViewEllipse>(zektest::Shape({c.in.left, c.in.top, c.in.right, c.in.bottom}));
        EXPECT_EQ(v->OffsetX(0), 1);
        EXPECT_EQ(v->GetWord(0), c.out.left);
        EXPECT_EQ(v->GetWord(1), c.out.top);
        EXPECT_EQ(v->GetWord(2), c.out.right);
        EXPECT_EQ(v->GetWord(3), c.out.bottom);
    }
}

TEST(ShapeMoves, CirclesKeepTheirWholeDiscInside) {
    // Circle words are centre x, centre y and radius. 20 - 15 = 5 would let the disc cross the
    // edge, so the centre stops at the radius, 10, on both axes.
    auto v = Make<CZEKViewCircle>(zektest::Shape({20, 20, 10}));
    v->OffsetX(-15);
    v->OffsetY(-15);
    EXPECT_EQ(v->GetWord(0), 10);
    EXPECT_EQ(v->GetWord(1), 10);
    // 10 + 38 = 48 is clamped to 50 - 10 = 40, keeping the far side of the disc on the edge.
    v->OffsetX(38);
    EXPECT_EQ(v->GetWord(0), 40);
}

TEST(ShapeMoves, ArcEndPointsAreClampedButNotTheEllipse) {
    // Words 0 to 3 are the ellipse, 4 and 5 the start point, 6 and 7 the end point. After a move
    // of 30 the ellipse is 30..50. The start x, 40 + 30 = 70, is clamped to 50, and the end x, 10
    // + 30 = 40, stays as it is.
    auto v = Make<CZEKViewArc>(zektest::Shape({0, 0, 20, 20, 40, 10, 10, 0}));
    EXPECT_EQ(v->OffsetX(30), 1);
    EXPECT_EQ(v->GetWord(0), 30);
    EXPECT_EQ(v->GetWord(2), 50);
    EXPECT_EQ(v->GetWord(4), 50);
    EXPECT_EQ(v->GetWord(6), 40);
}

TEST(ShapeTurns, QuarterTurnsAboutTheCentre) {
    const POINT centre{25, 25};
    auto circle = Make<CZEKViewCircle>(zektest::Shape({10, 20, 5}));
    // A quarter turn about (25, 25) takes the centre's offset (-15, -5) to (-5, 15), so (10, 20)
    // becomes (20, 40). The radius stays 5.
    EXPECT_EQ(circle->Rotate(&centre, 90), 1);
    EXPECT_EQ(circle->GetWord(0), 20);
    EXPECT_EQ(circle->GetWord(1), 40);
    EXPECT_EQ(circle->GetWord(2), 5);

    auto pie = Make<CZEKViewPie>(zektest::Shape({0, 0, 50, 50, 50, 25, 25, 0}));
    // The start point's offset (25, 0) becomes (0, -25), giving (25, 0). The end point's offset
    // (0, -25) becomes (-25, 0), giving (0, 25).
    EXPECT_EQ(pie->Rotate(&centre, 90), 1);
    EXPECT_EQ(pie->GetWord(4), 25);
    EXPECT_EQ(pie->GetWord(5), 0);
    EXPECT_EQ(pie->GetWord(6), 0);
    EXPECT_EQ(pie->GetWord(7), 25);

    // The turn is absolute: asking for the same orientation again changes nothing, 0 turns back.
    auto line = Make<CZEKViewLine>(zektest::Shape({30, 20, 40, 25}));
    // 450 degrees is taken as 90, one full turn fewer.
    line->Rotate(&centre, 450);
    EXPECT_EQ(line->GetQuarterTurn(), 90);
    const ShapeAttr turned = RecordOf(*line);
    line->Rotate(&centre, 90);
    const ShapeAttr again = RecordOf(*line);
    EXPECT_EQ(std::memcmp(&turned, &again, sizeof turned), 0);
    line->Rotate(&centre, 0);
    EXPECT_EQ(line->GetWord(0), 30);
    EXPECT_EQ(line->GetWord(1), 20);
    EXPECT_EQ(line->GetWord(2), 40);
    EXPECT_EQ(line->GetWord(3), 25);
}

// Words 4 and 5 are the corner sizes 8 and 4. On 90 and on 270 they read 4 and 8. They are not
// swapped a second time, because each turn starts from the unturned record. On 0 they are back to
// 8 and 4.
TEST(ShapeTurns, RoundRectCornersSwapOnOddQuarterTurns) {
    const POINT centre{25, 25};
    auto v = Make<CZEKViewRoundRect>(zektest::Shape({10, 10, 30, 20, 8, 4}));
    v->Rotate(&centre, 90);
    EXPECT_EQ(v->GetWord(4), 4);
    EXPECT_EQ(v->GetWord(5), 8);
    v->Rotate(&centre, 270);
    EXPECT_EQ(v->GetWord(4), 4);
    EXPECT_EQ(v->GetWord(5), 8);
    v->Rotate(&centre, 0);
    EXPECT_EQ(v->GetWord(4), 8);
    EXPECT_EQ(v->GetWord(5), 4);
}

TEST(ShapePoints, AnInvalidPointCountDrawsMovesAndTurnsNothing) {
    const POINT centre{25, 25};
    // Word 0 of a point shape is its point count. The records are still accepted with a count of
    // 1, 17 or 20. Then drawing answers 0 and leaves every pixel as it was, moving and turning
    // answer 0 and leave word 1 (the first x, 1) untouched, and no region is made.
    for (int count : {1, 17, 20}) {
        ShapeAttr a = zektest::Points({{1, 2}, {3, 4}});
        a.geometry[0] = count;
        auto polyline = Make<CZEKViewPolyline>(a);
        auto polygon = Make<CZEKViewPolygon>(a);
        Canvas c(50, 50);
        const std::vector<uint32_t> before = c.pixels();
        const RECT t = c.rect();
        EXPECT_EQ(polyline->Draw(c.dc(), &t, 1), 0);
        EXPECT_EQ(polygon->Draw(c.dc(), &t, 1), 0);
        EXPECT_EQ(c.pixels(), before);
        EXPECT_EQ(polyline->OffsetX(5), 0);
        EXPECT_EQ(polygon->Rotate(&centre, 90), 0);
        EXPECT_EQ(polyline->GetWord(1), 1);
        EXPECT_EQ(polygon->GetWord(1), 1);
        EXPECT_EQ(polygon->CreateRgn(&t), nullptr);
    }
}

// ---- drawing
// ---------------------------------------------------------------------------------------------------

// Draws the view with flags into a fresh canvas.
void DrawInto(CZEKViewShape& v, Canvas& c, RECT target, DWORD flags = 1) {
    // A drawing call must answer 1; the helper does not look at the pixels itself.
    EXPECT_EQ(v.Draw(c.dc(), &target, flags), 1);
}

// The reference set-up of an unfilled closed shape: a solid pen, no brush.
class Reference {
public:
    // The previous pen and brush are kept, so the destructor can select them back.
    Reference(Canvas& c, COLORREF pen, int width = 1) : m_dc(c.dc()), m_pen(CreatePen(PS_SOLID, width, pen)) {
        m_oldPen = SelectObject(m_dc, m_pen);
        m_oldBrush = SelectObject(m_dc, GetStockObject(NULL_BRUSH));
    }
    ~Reference() {
        // The old objects go back in before the pen is deleted, since GDI does not delete a pen
        // while it is still selected into a device context.
        SelectObject(m_dc, m_oldPen);
        SelectObject(m_dc, m_oldBrush);
        DeleteObject(m_pen);
    }

private:
    HDC m_dc;
    HPEN m_pen;
    HGDIOBJ m_oldPen;
    HGDIOBJ m_oldBrush;
};

TEST(ShapeDraw, PolygonPointsScaleIntoTheTarget) {
    // In a 50 by 50 area drawn into a 100 by 200 target at (10, 10), x scales by 2 and y by 4. So
    // (50, 50) maps to (10 + 100, 10 + 200) = (110, 210). The outline colour comes from clr.
    ShapeAttr a = zektest::Points({{0, 0}, {50, 0}, {50, 50}});
    a.clr = 0x0000FF;
    auto v = Make<CZEKViewPolygon>(a);
    Canvas got(120, 220), want(120, 220);
    DrawInto(*v, got, RECT{10, 10, 110, 210});
    {
        Reference ref(want, 0x0000FF);
        const POINT p[] = {{10, 10}, {110, 10}, {110, 210}};
        Polygon(want.dc(), p, 3);
    }
    EXPECT_EQ(got.differences(want), 0u);
}

TEST(ShapeDraw, PressedShiftMovesPointsTwoPixelsInsideTheTarget) {
    ShapeAttr a = zektest::Points({{99, 50}, {10, 98}, {10, 99}}, 0, 0x4000);
    // The area and the target are both 100 by 100, so the scale is 1. The only difference between
    // the two draws is flags 3 instead of 1.
    auto v = Make<CZEKViewPolygon>(a, 100, 100);
    Canvas pressed(104, 104), shifted(104, 104), plain(104, 104), want(104, 104);
    DrawInto(*v, pressed, RECT{0, 0, 100, 100}, 3);
    DrawInto(*v, plain, RECT{0, 0, 100, 100}, 1);
    {
        Reference ref(want, 0xFFFFFF);
        // A coordinate moves by 2 only where the result stays within the target's edge at 100. 50
        // becomes 52 and 98 becomes 100, but 99 would pass the edge and stays 99. The white pen
        // matches the outline colour of a record that sets none.
        const POINT p[] = {{99, 52}, {12, 100}, {12, 99}};
        Polygon(want.dc(), p, 3);
    }
    EXPECT_EQ(pressed.differences(want), 0u);
    EXPECT_NE(plain.differences(want), 0u);
}

TEST(ShapeDraw, CircleIsSquaredAroundItsMappedCentre) {
    auto v = Make<CZEKViewCircle>(zektest::Shape({25, 25, 10}));
    Canvas got(200, 100), want(200, 100);
    DrawInto(*v, got, RECT{0, 0, 200, 100});
    {
        Reference ref(want, 0xFFFFFF);
        // The centre (25, 25) maps to (100, 50). The x scale is 4 and the y scale is 2, and the
        // radius takes the smaller of the two: 10 × 2 = 20, giving a square from 80..120 by
        // 30..70.
        Ellipse(want.dc(), 80, 30, 120, 70);
    }
    EXPECT_EQ(got.differences(want), 0u);
}

TEST(ShapeDraw, BlinkingColoursDrawBlackWhileTheBlinkStateIsOn) {
    // Hatch 1 sets every pattern bit: the fill is the foreground colour.
    ShapeAttr a = zektest::Shape({10, 10, 40, 40}, 1);
    a.dr = 1;
    // The top bit marks a blinking colour. The low bits 0x0000FF, read as a COLORREF, are pure
    // red.
    a.fg = 0x800000FF;
    auto v = Make<CZEKViewEllipse>(a);
    Canvas on(50, 50), off(50, 50);
    v->SetBlinkState(1);
    DrawInto(*v, on, RECT{0, 0, 50, 50});
    v->SetBlinkState(0);
    DrawInto(*v, off, RECT{0, 0, 50, 50});
    EXPECT_EQ(on.rgb(25, 25), RGB(0, 0, 0));
    EXPECT_EQ(off.rgb(25, 25), RGB(255, 0, 0));
}

// With a pen width of 0 the fill covers pixels 10 through 39 and stops before 40. Pixel 10 is
// already fill colour, so no outline is drawn over it.
TEST(ShapeDraw, RectWithoutPenIsFilledWithoutOutline) {
    ShapeAttr a = zektest::Shape({10, 10, 40, 40}, 1);
    a.lnwid = 0;
    a.dr = 1;
    a.fg = RGB(0, 255, 0);
    auto v = Make<CZEKViewRect>(a);
    Canvas c(50, 50);
    DrawInto(*v, c, RECT{0, 0, 50, 50});
    EXPECT_EQ(c.rgb(10, 10), RGB(0, 255, 0));
    EXPECT_EQ(c.rgb(39, 39), RGB(0, 255, 0));
    EXPECT_NE(c.rgb(40, 40), RGB(0, 255, 0));
}

TEST(ShapeDraw, RaisedBorderIsNestedFramesInsideTheRectangle) {
    // This style word gives a border three pixels deep, light on the left and dark on the right
    // and bottom. The fill foreground shows only inside it.
    ShapeAttr a = zektest::Shape({10, 10, 40, 40}, 0x00030003);
    a.dr = 1;
    a.fg = RGB(0, 0, 255);
    auto v = Make<CZEKViewRect>(a);
    Canvas c(50, 50);
    DrawInto(*v, c, RECT{0, 0, 50, 50});
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(c.rgb(10 + i, 20), RGB(255, 255, 255)) << i; // left columns light
        EXPECT_EQ(c.rgb(39 - i, 20), RGB(0, 0, 0)) << i;       // right columns dark
        EXPECT_EQ(c.rgb(20, 39 - i), RGB(0, 0, 0)) << i;       // bottom rows dark
    }
    EXPECT_EQ(c.rgb(20, 20), RGB(0, 0, 255));
}

TEST(ShapeDraw, TextFontIsSizedToACharacterCell) {
    ShapeAttr a = zektest::Shape({0, 0, 100, 30});
    zektest::SetText(a, "ABCD");
    a.fg = RGB(255, 0, 0);
    auto v = Make<CZEKViewText>(a, 100, 30);
    Canvas got(100, 30), want(100, 30);
    DrawInto(*v, got, RECT{0, 0, 100, 30});
    // The cell is 25 x 30: a font 24 wide and 24 high of the selected face, drawn transparently.
    LOGFONTA lf{};
    // The expected font starts from the canvas's current font. Only its size and character set are
    // overridden, so it matches whichever face the view selects.
    GetObjectA(GetCurrentObject(want.dc(), OBJ_FONT), sizeof lf, &lf);
    lf.lfWidth = 24;
    lf.lfHeight = 24;
    lf.lfCharSet = OEM_CHARSET;
    HFONT font = CreateFontIndirectA(&lf);
    HGDIOBJ old = SelectObject(want.dc(), font);
    SetBkMode(want.dc(), TRANSPARENT);
    SetTextColor(want.dc(), RGB(255, 0, 0));
    RECT r{0, 0, 100, 30};
    DrawTextA(want.dc(), "ABCD", 4, &r, 0);
    SelectObject(want.dc(), old);
    DeleteObject(font);
    EXPECT_EQ(got.differences(want), 0u);
    // Both canvases must really hold red pixels; two blank pictures would also show no
    // differences.
    EXPECT_NE(got.picture(RGB(255, 0, 0)).find('#'), std::string::npos);
}

// Every kind, filled and not, leaves the device context's objects, modes and position as they were, and
// frees what it made.
TEST(ShapeDraw, LeavesTheDeviceContextAsItFoundIt) {
    std::vector<std::unique_ptr<CZEKViewShape>> shapes;
    // Each kind is built with three style words: unfilled, filled, and one with a further style.
    for (uint32_t style : {0u, 1u, 0x00020003u}) {
        ShapeAttr box = zektest::Shape({5, 5, 40, 30, 6, 6}, style);
        ShapeAttr arc = zektest::Shape({5, 5, 40, 30, 40, 10, 5, 20}, style);
        box.dr = arc.dr = 14; // a gradient
        box.lnstyle = arc.lnstyle = PS_DASH;
        zektest::SetText(box, "Hi");
        shapes.push_back(Make<CZEKViewText>(box));
        shapes.push_back(Make<CZEKViewRect>(box));
        shapes.push_back(Make<CZEKViewRoundRect>(box));
        shapes.push_back(Make<CZEKViewEllipse>(box));
        // The circle takes a record of its own, because its words are centre and radius.
        shapes.push_back(Make<CZEKViewCircle>(zektest::Shape({20, 20, 10}, style)));
        shapes.push_back(Make<CZEKViewLine>(box));
        shapes.push_back(Make<CZEKViewPolyline>(zektest::Points({{1, 1}, {30, 5}, {10, 40}}, style)));
        shapes.push_back(Make<CZEKViewPolygon>(zektest::Points({{1, 1}, {30, 5}, {10, 40}}, style)));
        shapes.push_back(Make<CZEKViewArc>(arc));
        shapes.push_back(Make<CZEKViewPie>(arc));
        shapes.push_back(Make<CZEKViewChord>(arc));
    }
    Canvas c(60, 60);
    HDC dc = c.dc();
    // A set current position lets the check see any MoveToEx or LineTo the view leaves behind.
    MoveToEx(dc, 3, 4, nullptr);
    const HGDIOBJ pen = GetCurrentObject(dc, OBJ_PEN);
    const HGDIOBJ brush = GetCurrentObject(dc, OBJ_BRUSH);
    const HGDIOBJ font = GetCurrentObject(dc, OBJ_FONT);
    // The count of live GDI objects taken before any drawing. After each draw it must be the same,
    // so every pen, brush, font or region the view makes must also be deleted.
    const size_t live = zektest::LiveGdiObjects();
    const RECT target{0, 0, 60, 60};
    for (auto& v : shapes) {
        SCOPED_TRACE(v->GetType());
        EXPECT_EQ(v->Draw(dc, &target, 1), 1);
        EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);
        EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush);
        EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font);
        EXPECT_EQ(GetBkMode(dc), OPAQUE);
        EXPECT_EQ(GetArcDirection(dc), AD_COUNTERCLOCKWISE);
        POINT p;
        GetCurrentPositionEx(dc, &p);
        EXPECT_EQ(p.x, 3);
        EXPECT_EQ(p.y, 4);
        EXPECT_EQ(zektest::LiveGdiObjects(), live);
        // A second draw in transparent mode must leave the mode transparent, so the view puts back
        // the mode it found rather than forcing OPAQUE.
        SetBkMode(dc, TRANSPARENT);
        EXPECT_EQ(v->Draw(dc, &target, 1), 1);
        EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
        SetBkMode(dc, OPAQUE);
    }
}

TEST(ShapeDraw, NothingWithoutTheFullRedrawFlag) {
    auto v = Make<CZEKViewRect>(zektest::Shape({5, 5, 40, 40}, 1));
    Canvas c(50, 50);
    const std::vector<uint32_t> before = c.pixels();
    const RECT t = c.rect();
    // Flags 0 and 2 both lack bit 1. The call still answers 1 but paints nothing.
    EXPECT_EQ(v->Draw(c.dc(), &t, 0), 1);
    EXPECT_EQ(v->Draw(c.dc(), &t, 2), 1);
    EXPECT_EQ(c.pixels(), before);
}

// ---- regions
// ---------------------------------------------------------------------------------------------------

zek::Region Outline(std::initializer_list<POINT> points, RECT ellipse) {
    // The expected region is the ellipse cut to the polygon, combined in place into r.
    std::vector<POINT> p(points);
    zek::Region r(CreateEllipticRgn(ellipse.left, ellipse.top, ellipse.right, ellipse.bottom));
    zek::Region poly(CreatePolygonRgn(p.data(), static_cast<int>(p.size()), ALTERNATE));
    CombineRgn(r.get(), r.get(), poly.get(), RGN_AND);
    return r;
}

TEST(ShapeRegions, PieAndChordFollowTheBorderBetweenTheRays) {
    const RECT t{0, 0, 100, 100};
    // A 100 by 100 target over a 100 by 100 area, so region coordinates equal record coordinates.
    const RECT R{0, 0, 100, 100};
    struct {
        bool pie;
        std::initializer_list<int32_t> geometry;
        std::initializer_list<POINT> outline;
    } cases[] = {
        {true, {0, 0, 100, 100, 100, 50, 50, 0}, {{50, 50}, {100, 50}, {100, 0}, {50, 0}}},
        {false, {0, 0, 100, 100, 100, 50, 50, 0}, {{100, 50}, {100, 0}, {50, 0}}},
        {true, {0, 0, 100, 100, 100, 30, 100, 10}, {{50, 50}, {100, 30}, {100, 10}}},
        {true,
         {0, 0, 100, 100, 100, 10, 100, 30},
         {{50, 50}, {100, 10}, {100, 0}, {0, 0}, {0, 100}, {100, 100}, {100, 30}}},
    };
    // The third and fourth cases swap the same two end points. From (100, 30) to (100, 10) the
    // region is a thin wedge. From (100, 10) to (100, 30) it runs the long way round through every
    // corner. So the region goes counterclockwise from the start ray to the end ray.
    for (const auto& c : cases) {
        const ShapeAttr a = zektest::Shape(c.geometry);
        std::unique_ptr<CZEKViewShape> v;
        if (c.pie) {
            v = Make<CZEKViewPie>(a, 100, 100);
        } else {
            v = Make<CZEKViewChord>(a, 100, 100);
        }
        zek::Region got(v->CreateRgn(&t));
        // Without a region, EqualRgn would be handed a null handle, so the loop stops here.
        ASSERT_TRUE(got);
        const zek::Region want = Outline(c.outline, R);
        EXPECT_TRUE(EqualRgn(got.get(), want.get()));
    }
}

TEST(ShapeRegions, StartPointOnTheCentreGivesTheWholeEllipse) {
    const RECT t{0, 0, 100, 100};
    // The start point lies exactly on the centre (50, 50), so there is no ray to cut along.
    auto v = Make<CZEKViewPie>(zektest::Shape({0, 0, 100, 100, 50, 50, 50, 0}), 100, 100);
    zek::Region got(v->CreateRgn(&t));
    zek::Region ellipse(CreateEllipticRgn(0, 0, 100, 100));
    EXPECT_TRUE(EqualRgn(got.get(), ellipse.get()));
}

TEST(ShapeRegions, RectRegionLiesInsideItsBorderOrHalfItsPen) {
    const RECT t{0, 0, 50, 50};
    RECT box;
    // The three-pixel border is left out of the region: 10 + 3 = 13 on the left and 40 - 3 = 37 at
    // the bottom.
    zek::Region bordered(Make<CZEKViewRect>(zektest::Shape({10, 10, 40, 40}, 0x00030003))->CreateRgn(&t));
    GetRgnBox(bordered.get(), &box);
    EXPECT_EQ(box.left, 13);
    EXPECT_EQ(box.bottom, 37);
    ShapeAttr wide = zektest::Shape({10, 10, 40, 40}, 1);
    // A filled rectangle with a pen 3 wide loses half the pen, rounded up to 2, on each side: 12
    // and 38.
    wide.lnwid = 3;
    zek::Region pen(Make<CZEKViewRect>(wide)->CreateRgn(&t));
    GetRgnBox(pen.get(), &box);
    EXPECT_EQ(box.left, 12);
    EXPECT_EQ(box.right, 38);
}

TEST(ShapeRegions, OpenKindsAndTextHaveNone) {
    const RECT t{0, 0, 50, 50};
    // Lines, polylines, arcs and texts enclose no area, and each answers null.
    EXPECT_EQ(Make<CZEKViewLine>(zektest::Shape({0, 0, 10, 10}))->CreateRgn(&t), nullptr);
    EXPECT_EQ(Make<CZEKViewPolyline>(zektest::Points({{0, 0}, {9, 9}}))->CreateRgn(&t), nullptr);
    EXPECT_EQ(Make<CZEKViewArc>(zektest::Shape({0, 0, 10, 10, 0, 5, 5, 0}))->CreateRgn(&t), nullptr);
    EXPECT_EQ(Make<CZEKViewText>(zektest::Shape({0, 0, 10, 10}))->CreateRgn(&t), nullptr);
}

} // namespace
