// The view tree: container views, status selection, the params and their special elements, the fast path
// of a draw, the draw region, and the dispatch of scale parameters.
#include "canvas.h"
#include "records.h"
#include "views/view.h"
#include "views/viewcontainers.h"
#include "views/viewdrawrgn.h"
#include "views/viewmeter.h"
#include "views/viewscale.h"
#include "views/viewshape.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

using zektest::Canvas;

// A view with a root of 50 x 50 and helpers that build elements under it as the engine does.
class ViewTree : public testing::Test {
protected:
    // Every test starts from a 50 by 50 root. If Init fails, the test stops before any element is
    // made.
    void SetUp() override { ASSERT_EQ(view.Init(SIZE{50, 50}), 1); }

    CZEKViewElm* Add(CZEKViewElm* parent, int32_t type, const void* record = nullptr, size_t size = 0) {
        CZEKViewElm* e = nullptr;
        // A null parent means the root. A null sibling appends the new element as the last child,
        // as the "appended" step below shows.
        EXPECT_EQ(view.CreateElem(parent ? parent : view.GetRootElem(), nullptr, type, &e), 1);
        // Without a record, a single zero word is loaded. It is static so that its address stays
        // valid for SetElemAttr.
        static const uint32_t zero = 0;
        EXPECT_EQ(view.SetElemAttr(e, record ? record : &zero, record ? size : sizeof zero), 1);
        // After the record, the fixture registers status, scale and meter elements with the view,
        // and puts frame, pattern and draw-region elements in their slots. Status selection, param
        // dispatch and scale dispatch look through these.
        switch (type) {
        case ELEM_STATUS:
            view.AddStatus(e);
            break;
        case ELEM_SCALE:
            view.AddScale(e);
            break;
        case ELEM_METER:
            view.AddMeter(e);
            break;
        case ELEM_FRAME:
            view.SetSpecialElem(CZEKView::kFrameSlot, e);
            break;
        case ELEM_PATTERN:
            view.SetSpecialElem(CZEKView::kPatternSlot, e);
            break;
        case ELEM_DRAWRGN:
            view.SetSpecialElem(CZEKView::kDrawRgnSlot, e);
            break;
        default:
            break;
        }
        return e;
    }
    template <typename Record>
    CZEKViewElm* Add(CZEKViewElm* parent, int32_t type, const Record& r) {
        return Add(parent, type, &r, sizeof r);
    }
    CZEKViewShape* AddShape(CZEKViewElm* parent, int32_t type, const ShapeAttr& a) {
        // The cast holds only for shape element types, the only ones passed here.
        return static_cast<CZEKViewShape*>(Add(parent, type, a));
    }
    CZEKViewElm* AddStatus(int32_t value) {
        StatusAttr s{value};
        return Add(nullptr, ELEM_STATUS, s);
    }

    CZEKView view;
};

// ---- status
// ----------------------------------------------------------------------------------------------------

TEST_F(ViewTree, StatusShowsItsChildrenWhileTheCurrentStatusSelectsIt) {
    // A filled red rectangle under a status element with value 2.
    CZEKViewElm* two = AddStatus(2);
    ShapeAttr box = zektest::Shape({10, 10, 40, 40}, 1);
    box.dr = 1;
    box.fg = RGB(255, 0, 0);
    AddShape(two, ELEM_RECT, box);
    const RECT t{0, 0, 50, 50};
    struct {
        DWORD status;
        int result;
    } cases[] = {{0, 0}, {2, 1}, {3, 0}, {0xFFFFFFFF, 1}};
    for (auto c : cases) {
        Canvas canvas(50, 50);
        EXPECT_EQ(view.SetStatus(c.status), 1);
        EXPECT_EQ(two->Draw(canvas.dc(), &t, 0), c.result) << c.status;
        EXPECT_EQ(canvas.rgb(20, 20) == RGB(255, 0, 0), c.result == 1) << c.status;
    }
}

TEST_F(ViewTree, NegativeStatusValueNeverDraws) {
    // A negative value is refused even by the all-ones status, and the draw answers 0 although
    // flags 1 are passed.
    CZEKViewElm* never = AddStatus(-4);
    AddShape(never, ELEM_RECT, zektest::Shape({10, 10, 40, 40}, 1));
    view.SetStatus(0xFFFFFFFF);
    Canvas canvas(50, 50);
    const RECT t{0, 0, 50, 50};
    EXPECT_EQ(never->Draw(canvas.dc(), &t, 1), 0);
}

TEST_F(ViewTree, StatusWithoutStatusElementsIsRefused) {
    EXPECT_EQ(view.SetStatus(2), 0);
    // A failing GetStatus leaves its output as it found it, 77.
    DWORD status = 77;
    EXPECT_EQ(view.GetStatus(&status), 0);
    EXPECT_EQ(status, 77u);
}

// ---- frames and patterns
// ---------------------------------------------------------------------------------------

TEST_F(ViewTree, FrameColourReachesEveryShapeBelowTheFrame) {
    CZEKViewElm* frame = Add(nullptr, ELEM_FRAME);
    // The frame colour passes through two nested groups, so it reaches shapes at any depth below
    // the frame.
    CZEKViewElm* outer = Add(frame, ELEM_G);
    CZEKViewElm* inner = Add(outer, ELEM_G);
    CZEKViewShape* deep = AddShape(inner, ELEM_RECT, zektest::Shape({0, 0, 10, 10}, 1));
    // Under the same frame, an unfilled line takes the colour into both its foreground and its
    // outline.
    CZEKViewShape* after = AddShape(frame, ELEM_LINE, zektest::Shape({0, 0, 10, 10}));
    CZEKViewShape* outside = AddShape(nullptr, ELEM_RECT, zektest::Shape({0, 0, 10, 10}));
    // The call answers 1 because a frame took the colour. The view also keeps the value for
    // GetParam.
    EXPECT_EQ(view.SetParam(CZEKView::kFrameColor, 0x00AB12), 1);
    EXPECT_EQ(deep->GetFg(), 0x00AB12u);
    EXPECT_EQ(deep->GetLineColor(), 0xFFFFFFu); // filled: its outline keeps its colour
    EXPECT_EQ(after->GetFg(), 0x00AB12u);
    EXPECT_EQ(after->GetLineColor(), 0x00AB12u);
    EXPECT_EQ(outside->GetLineColor(), 0xFFFFFFu); // does not follow param 0 itself
    DWORD value = 0;
    EXPECT_EQ(view.GetParam(CZEKView::kFrameColor, &value), 1);
    EXPECT_EQ(value, 0x00AB12u);
}

TEST_F(ViewTree, WithoutAFrameParamZeroIsOnlyRemembered) {
    DWORD value = 0;
    // Before any SetParam, param 0 reads white.
    view.GetParam(CZEKView::kFrameColor, &value);
    EXPECT_EQ(value, 0xFFFFFFu);
    // With no frame to take the colour, the call answers 0, but the value is still stored and read
    // back.
    EXPECT_EQ(view.SetParam(CZEKView::kFrameColor, 0x123456), 0);
    view.GetParam(CZEKView::kFrameColor, &value);
    EXPECT_EQ(value, 0x123456u);
}

TEST_F(ViewTree, PatternPushesItsDraftIntoItsShapesAndKeepsItForARefusedStyle) {
    CZEKViewElm* pattern = Add(nullptr, ELEM_PATTERN);
    CZEKViewShape* shape = AddShape(pattern, ELEM_ELLIPSE, zektest::Shape({0, 0, 10, 10}, 1));
    EXPECT_EQ(view.SetParam(CZEKView::kDraftStyle, 12), 1);
    EXPECT_EQ(shape->GetDraft(), 12);
    // The shape's draft is overwritten directly, so that rewriting it from the pattern is visible.
    shape->SetDraft(3);
    // 38 is no style: the pattern answers 1, keeps 12 and writes it into its shapes again; the view keeps its
    // own param 1.
    EXPECT_EQ(view.SetParam(CZEKView::kDraftStyle, 38), 1);
    EXPECT_EQ(shape->GetDraft(), 12);
    // Fore and background colours also pass from the pattern into its shapes; the top bit of the
    // foreground survives.
    EXPECT_EQ(view.SetParam(CZEKView::kFgColor, 0x80FF0000), 1);
    EXPECT_EQ(view.SetParam(CZEKView::kBgColor, 0x00FF00), 1);
    EXPECT_EQ(shape->GetFg(), 0x80FF0000u);
    EXPECT_EQ(shape->GetBg(), 0x00FF00u);
}

TEST_F(ViewTree, DrawRegionAnswersTheDraftParamOverThePattern) {
    Add(nullptr, ELEM_PATTERN);
    Add(nullptr, ELEM_DRAWRGN, zektest::DrawRgn({0, 0, 10, 10}, 1));
    // With a draw region present, 38 is answered 0. The pattern alone would have answered 1, so
    // the draw region decides the answer.
    EXPECT_EQ(view.SetParam(CZEKView::kDraftStyle, 38), 0);
    EXPECT_EQ(view.SetParam(CZEKView::kDraftStyle, 20), 1);
    DWORD value = 0;
    view.GetParam(CZEKView::kDraftStyle, &value);
    EXPECT_EQ(value, 20u);
}

TEST_F(ViewTree, ParamsSupportedIsTheUnionOverTheTree) {
    CZEKViewElm* group = Add(nullptr, ELEM_G);
    Add(group, ELEM_FRAME);
    Add(group, ELEM_PATTERN);
    // The frame contributes 0x1 and the pattern 0x80, both found under a group, for 0x81.
    EXPECT_EQ(view.ParamsSupported(), 0x81u);
    CZEKViewElm* frame = Add(nullptr, ELEM_FRAME);
    AddShape(frame, ELEM_RECT, zektest::Shape({0, 0, 5, 5}, 1, 0x4080));
    // The shape under the frame follows 0x4080, yet the frame still reports only 0x1, so a frame's
    // own bits do not take in its children's.
    EXPECT_EQ(frame->GetParamsSupported(), 0x1u);
}

TEST_F(ViewTree, ParamsReachShapesThatFollowThemByTheirFlags) {
    CZEKViewShape* follows =
        AddShape(nullptr, ELEM_POLYGON, zektest::Points({{0, 0}, {9, 9}, {0, 9}}, 1, 0x81));
    CZEKViewShape* ignores = AddShape(nullptr, ELEM_POLYGON, zektest::Points({{0, 0}, {9, 9}, {0, 9}}, 1, 0));
    // The foreground is set before param 0. For a filled shape that follows both, the later frame
    // colour overwrites the foreground.
    view.SetParam(CZEKView::kDraftStyle, 15);
    view.SetParam(CZEKView::kFgColor, 0x010203);
    view.SetParam(CZEKView::kFrameColor, 0x040506);
    EXPECT_EQ(follows->GetDraft(), 15);
    EXPECT_EQ(follows->GetFg(), 0x040506u); // filled: param 0 is its fill foreground too
    // Without flags the second polygon keeps draft 0 and a white foreground.
    EXPECT_EQ(ignores->GetDraft(), 0);
    EXPECT_EQ(ignores->GetFg(), 0xFFFFFFu);
}

// ---- tree links
// ------------------------------------------------------------------------------------------------

TEST_F(ViewTree, MoveWithoutASiblingPutsTheElementFirst) {
    CZEKViewElm* group = Add(nullptr, ELEM_G);
    CZEKViewElm* a = Add(group, ELEM_G);
    Add(group, ELEM_G);
    CZEKViewElm* moved = Add(nullptr, ELEM_G);
    // Unlike CreateElem, a null sibling here moves the element to the front of the new parent.
    // Both the next and previous links are relinked.
    EXPECT_EQ(view.MoveElem(moved, group, nullptr), 1);
    EXPECT_EQ(group->GetFirstChild(), moved);
    EXPECT_EQ(moved->GetNextSibling(), a);
    EXPECT_EQ(a->GetPrevSibling(), moved);
}

TEST_F(ViewTree, CreateBehindASiblingKeepsTheOrder) {
    CZEKViewElm* a = Add(nullptr, ELEM_G);
    CZEKViewElm* b = Add(nullptr, ELEM_G);
    CZEKViewElm* between = nullptr;
    // Created behind a, the new element lands between a and b.
    EXPECT_EQ(view.CreateElem(view.GetRootElem(), a, ELEM_G, &between), 1);
    EXPECT_EQ(a->GetNextSibling(), between);
    EXPECT_EQ(between->GetNextSibling(), b);
    // ELEM_ZEK and type 13 are refused for creation under the root.
    EXPECT_EQ(view.CreateElem(view.GetRootElem(), nullptr, ELEM_ZEK, &between), 0);
    EXPECT_EQ(view.CreateElem(view.GetRootElem(), nullptr, 13, &between), 0);
}

// The children of `parent` read forward from the first child; read backward from the last child they must
// be the same, each linked to its parent.
std::vector<const CZEKViewElm*> ChildrenBothWays(const CZEKViewElm* parent) {
    std::vector<const CZEKViewElm*> forward;
    for (const CZEKViewElm* e = parent->GetFirstChild(); e; e = e->GetNextSibling()) {
        EXPECT_EQ(e->GetParent(), parent);
        forward.push_back(e);
    }
    std::vector<const CZEKViewElm*> backward;
    // The bound lets the backward walk take one element more than the forward one and then stop. A
    // looping previous link ends in a failed comparison, not an endless loop.
    for (const CZEKViewElm* e = parent->GetLastChild(); e && backward.size() <= forward.size();
         e = e->GetPrevSibling()) {
        backward.insert(backward.begin(), e);
    }
    EXPECT_EQ(backward, forward);
    return forward;
}

TEST_F(ViewTree, EveryEditKeepsTheLastChild) {
    CZEKViewElm* group = Add(nullptr, ELEM_G);
    CZEKViewElm* other = Add(nullptr, ELEM_G);
    CZEKViewElm* a = Add(group, ELEM_G);
    CZEKViewElm* b = Add(group, ELEM_G);
    CZEKViewElm* c = Add(group, ELEM_G);
    CZEKViewElm* d = nullptr;
    CZEKViewElm* e = nullptr;
    CZEKViewElm* copy = nullptr;
    CZEKViewElm* groupCopy = nullptr;
    using List = std::vector<CZEKViewElm**>;
    struct Step {
        const char* what;
        std::function<void()> edit;
        List group;
        // Each step's edit runs in order on the same two groups. After it, both groups must read
        // the same forward and backward, which checks the first and last child links together.
        List other;
    } const steps[] = {
        {"appended", [] {}, {&a, &b, &c}, {}},
        {"created behind the last",
         [&] { EXPECT_EQ(view.CreateElem(group, c, ELEM_G, &d), 1); },
         {&a, &b, &c, &d},
         {}},
        {"the last moved first",
         [&] { EXPECT_EQ(view.MoveElem(d, group, nullptr), 1); },
         {&d, &a, &b, &c},
         {}},
        {"the first moved behind the last",
         [&] { EXPECT_EQ(view.MoveElem(d, group, c), 1); },
         {&a, &b, &c, &d},
         {}},
        {"the last moved into an empty group",
         [&] { EXPECT_EQ(view.MoveElem(d, other, nullptr), 1); },
         {&a, &b, &c},
         {&d}},
        {"the last destroyed", [&] { EXPECT_EQ(view.DestroyElem(c), 1); }, {&a, &b}, {&d}},
        {"appended after that", [&] { e = Add(group, ELEM_G); }, {&a, &b, &e}, {&d}},
        {"the middle destroyed", [&] { EXPECT_EQ(view.DestroyElem(b), 1); }, {&a, &e}, {&d}},
        {"the first duplicated behind itself",
         [&] { EXPECT_EQ(a->Duplicate(group, &copy), 1); },
         {&a, &copy, &e},
         {&d}},
        {"the group duplicated into the other",
         [&] { EXPECT_EQ(group->Duplicate(other, &groupCopy), 1); },
         {&a, &copy, &e},
         {&d, &groupCopy}},
        {"the last moved behind the first of another group",
         [&] { EXPECT_EQ(view.MoveElem(e, other, d), 1); },
         {&a, &copy},
         {&d, &e, &groupCopy}},
        {"all destroyed",
         [&] {
             EXPECT_EQ(view.DestroyElem(a), 1);
             EXPECT_EQ(view.DestroyElem(copy), 1);
         },
         {},
         {&d, &e, &groupCopy}},
        {"appended to the emptied group", [&] { b = Add(group, ELEM_G); }, {&b}, {&d, &e, &groupCopy}},
    };
    // Dereferences each address at check time, so elements made by earlier edits are seen.
    const auto expected = [](const List& list) {
        std::vector<const CZEKViewElm*> elements;
        for (CZEKViewElm** e : list) {
            elements.push_back(*e);
        }
        return elements;
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.edit();
        EXPECT_EQ(ChildrenBothWays(group), expected(step.group));
        EXPECT_EQ(ChildrenBothWays(other), expected(step.other));
    }
    // The copy of the group holds copies of its three children of the time.
    EXPECT_EQ(ChildrenBothWays(groupCopy).size(), 3u);
}

TEST_F(ViewTree, RootRecordGivesTheTreeItsReferenceSize) {
    CZEKViewShape* shape = AddShape(nullptr, ELEM_RECT, zektest::Shape({0, 0, 10, 10}));
    // This root record sets type 2 and a 100 by 40 reference area. Shapes made before it take the
    // new size as well.
    RootAttr root{24, 0x10000, 2, 100, 40, 0};
    EXPECT_EQ(view.SetElemAttr(view.GetRootElem(), &root, sizeof root), 1);
    EXPECT_EQ(shape->GetRefWidth(), 100);
    EXPECT_EQ(shape->GetRefHeight(), 40);
    EXPECT_EQ(view.GetRefSize().cx, 100);
    DWORD type = 0;
    EXPECT_EQ(view.GetType(&type), 1);
    EXPECT_EQ(type, 2u);
}

// ---- drawing
// ---------------------------------------------------------------------------------------------------

TEST_F(ViewTree, DrawWithoutFullRedrawRepaintsOnlyTheDynamicElements) {
    ShapeAttr red = zektest::Shape({0, 0, 20, 20}, 1);
    red.dr = 1;
    red.fg = RGB(255, 0, 0);
    ShapeAttr blue = zektest::Shape({30, 30, 50, 50}, 1);
    blue.dr = 1;
    blue.fg = RGB(0, 0, 255);
    // A static rectangle straight under the root, and a blue one under a status element with value
    // 0.
    AddShape(nullptr, ELEM_RECT, red); // static
    AddShape(AddStatus(0), ELEM_RECT, blue);
    const RECT t{0, 0, 50, 50};
    Canvas fast(50, 50);
    // Flags 0 paint only the shape under the status element; the static red corner stays blank.
    EXPECT_EQ(view.Draw(nullptr, fast.dc(), &t, 0), 1);
    EXPECT_NE(fast.rgb(5, 5), RGB(255, 0, 0));
    EXPECT_EQ(fast.rgb(40, 40), RGB(0, 0, 255));
    Canvas full(50, 50);
    EXPECT_EQ(view.Draw(nullptr, full.dc(), &t, 1), 1);
    EXPECT_EQ(full.rgb(5, 5), RGB(255, 0, 0));

    // A scale makes every draw a full one.
    Add(nullptr, ELEM_SCALE, zektest::Scale(1, {45, 0, 50, 5}, 0));
    Canvas scaled(50, 50);
    EXPECT_EQ(view.Draw(nullptr, scaled.dc(), &t, 0), 1);
    EXPECT_EQ(scaled.rgb(5, 5), RGB(255, 0, 0));
}

TEST_F(ViewTree, BlinkStateReachesEveryElement) {
    CZEKViewElm* group = Add(nullptr, ELEM_G);
    CZEKViewShape* shape = AddShape(group, ELEM_RECT, zektest::Shape({0, 0, 5, 5}));
    // A null element sends the blink state to the whole tree, including the rectangle inside a
    // group.
    view.SetBlinkState(nullptr, 1);
    // While blinking is on, a colour with the top bit reads black. Without the top bit it reads
    // unchanged. With blinking off, the top bit is dropped and 0xFF remains.
    EXPECT_EQ(shape->GetBlinkColor(0x800000FF), 0u);
    EXPECT_EQ(shape->GetBlinkColor(0x000000FF), 0xFFu);
    view.SetBlinkState(nullptr, 0);
    EXPECT_EQ(shape->GetBlinkColor(0x800000FF), 0xFFu);
}

// ---- draw region
// -----------------------------------------------------------------------------------------------

TEST(DrawRgn, RectangleIsMovedOrCutIntoTheReferenceArea) {
    struct {
        RECT in, out;
    } cases[] = {{{-5, 0, 20, 10}, {0, 0, 25, 10}},
                 {{40, 0, 60, 10}, {30, 0, 50, 10}},
                 {{-10, 0, 70, 10}, {0, 0, 50, 10}}};
    // A draw region is moved and cut like a shape rectangle. {-5..20} moves to {0..25}, {40..60}
    // to {30..50}, and {-10..70}, 80 wide, is cut to {0..50}.
    for (auto c : cases) {
        CZEKViewDrawRgn region(50, 50);
        const DrawRgnAttr a = zektest::DrawRgn(c.in);
        EXPECT_EQ(region.SetAttr(&a, sizeof a), 1);
        DrawRgnAttr b;
        EXPECT_EQ(region.GetAttr(&b), 1);
        EXPECT_EQ(b.left, c.out.left);
        EXPECT_EQ(b.right, c.out.right);
    }
    CZEKViewDrawRgn region(50, 50);
    DrawRgnAttr wrong = zektest::DrawRgn({0, 0, 5, 5});
    // A size word of 27 is refused.
    wrong.size = 27;
    EXPECT_EQ(region.SetAttr(&wrong, sizeof wrong), 0);
}

TEST(DrawRgn, GraphRectLiesInsideTheBorder) {
    const RECT target{0, 0, 100, 100};
    struct {
        uint32_t style;
        RECT expected;
    } cases[] = {
        {0x00030003, {23, 23, 77, 77}}, {0x00000005, {22, 22, 78, 78}}, {0x00010000, {20, 20, 80, 80}}};
    for (auto c : cases) {
        CZEKViewDrawRgn region(50, 50);
        const DrawRgnAttr a = zektest::DrawRgn({10, 10, 40, 40}, c.style);
        region.SetAttr(&a, sizeof a);
        RECT r;
        EXPECT_EQ(region.GetDrawGraphRect(&target, &r), 1);
        EXPECT_EQ(r.left, c.expected.left) << c.style;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.style;
    }
    CZEKViewDrawRgn region(50, 50);
    const RECT empty{0, 0, 0, 0};
    RECT r;
    // An empty target gives no graph rectangle, and the call answers 0.
    EXPECT_EQ(region.GetDrawGraphRect(&empty, &r), 0);
}

TEST(DrawRgn, FillsWithTheParamBrushAndDrawsItsBorder) {
    CZEKViewDrawRgn region(50, 50);
    const DrawRgnAttr a = zektest::DrawRgn({10, 10, 40, 40}, 0x00030003);
    region.SetAttr(&a, sizeof a);
    region.SetDraftParam(1);
    region.SetFgParam(0x80FF0000);
    const RECT t{0, 0, 50, 50};
    Canvas idle(50, 50);
    // Flags 0 paint the interior with RGB(0xFE, 1, 0xFE) rather than the param colour.
    EXPECT_EQ(region.Draw(idle.dc(), &t, 0), 1);
    EXPECT_EQ(idle.rgb(20, 20), RGB(0xFE, 1, 0xFE));
    Canvas c(50, 50);
    EXPECT_EQ(region.Draw(c.dc(), &t, 1), 1);
    // The fill is the foreground param 0x80FF0000. Its low bits read as blue, with a light left
    // edge and a dark right edge from the border.
    EXPECT_EQ(c.rgb(20, 20), RGB(0, 0, 255));
    EXPECT_EQ(c.rgb(10, 20), RGB(255, 255, 255));
    EXPECT_EQ(c.rgb(39, 20), RGB(0, 0, 0));
    region.SetBlinkState(1);
    // The top bit marks the foreground as blinking, so blink state 1 paints the interior black.
    EXPECT_EQ(region.Draw(c.dc(), &t, 1), 1);
    EXPECT_EQ(c.rgb(20, 20), RGB(0, 0, 0));
    EXPECT_EQ(region.GetParamsSupported(), 0x180u);
    const DrawRgnAttr anchored = zektest::DrawRgn({10, 10, 40, 40}, 1, 0x1000);
    region.SetAttr(&anchored, sizeof anchored);
    // Flag 0x1000 in the record adds 0x1000 to the supported bits.
    EXPECT_EQ(region.GetParamsSupported(), 0x1180u);
    // 38 is refused, and the draft stays at the 1 set earlier.
    EXPECT_EQ(region.SetDraftParam(38), 0);
    EXPECT_EQ(region.GetDraftParam(), 1u);
}

// ---- scale parameter dispatch
// ----------------------------------------------------------------------------------

TEST_F(ViewTree, PointerIdsReachTheMeterWithIdZero) {
    auto* meter =
        static_cast<CZEKViewMeter*>(Add(nullptr, ELEM_METER, zektest::Meter(10, {25, 25, 20, 0, 0, 50, 50})));
    // The value for id 5, index 6 is read back through the meter with the same id and index, and
    // through the view.
    EXPECT_EQ(view.SetScaleParam(5, 6, 77), 1);
    DWORD value = 0;
    EXPECT_EQ(meter->GetScaleParam(5, 6, &value), 1);
    EXPECT_EQ(value, 77u);
    EXPECT_EQ(view.GetScaleParam(5, 6, &value), 1);
    EXPECT_EQ(value, 77u);
    // Id 0 at index 6 reads 0, so the value stays with id 5.
    EXPECT_EQ(view.GetScaleParam(0, 6, &value), 1);
    EXPECT_EQ(value, 0u);
}

TEST_F(ViewTree, ValueOfAMeterAboveId32IsNotAddressable) {
    Add(nullptr, ELEM_METER, zektest::Meter(0, {0, 0, 10, 10}, 40));
    // For this meter, index 6 is refused and index 34 is too, while index 4 is stored and read
    // back.
    EXPECT_EQ(view.SetScaleParam(40, 6, 5), 0);
    EXPECT_EQ(view.SetScaleParam(40, 4, 50), 1);
    DWORD value = 0;
    EXPECT_EQ(view.GetScaleParam(40, 4, &value), 1);
    EXPECT_EQ(value, 50u);
    EXPECT_EQ(view.SetScaleParam(40, 34, 1), 0);
}

TEST_F(ViewTree, ScaleAndMeterWithOneIdShareTheIndicesTheyBothHave) {
    ScaleAttr s = zektest::Scale(1, {0, 0, 10, 10});
    s.scid = 0;
    auto* scale = static_cast<CZEKViewScale*>(Add(nullptr, ELEM_SCALE, s));
    auto* meter = static_cast<CZEKViewMeter*>(Add(nullptr, ELEM_METER, zektest::Meter(0, {0, 0, 10, 10})));
    // With the scale and the meter both on id 0, index 0 is written into both of them.
    EXPECT_EQ(view.SetScaleParam(0, 0, 0x112233), 1);
    DWORD value = 0;
    scale->GetScaleParam(0, &value);
    EXPECT_EQ(value, 0x112233u);
    meter->GetScaleParam(0, 0, &value);
    EXPECT_EQ(value, 0x112233u);
    // Index 3 is the scale's alone; 7 and above the meter's alone.
    EXPECT_EQ(view.SetScaleParam(0, 3, 4), 1);
    EXPECT_EQ(view.GetScaleParam(0, 3, &value), 1);
    EXPECT_EQ(value, 4u);
    EXPECT_EQ(view.SetScaleParam(0, 11, 0x445566), 1);
    EXPECT_EQ(view.GetScaleParam(0, 11, &value), 1);
    EXPECT_EQ(value, 0x445566u);
    // The scale's value answers index 6 before the meter's.
    view.SetScaleParam(0, 6, 9);
    EXPECT_EQ(view.GetScaleParam(0, 6, &value), 1);
    EXPECT_EQ(value, 9u);
    float f = 0;
    EXPECT_EQ(view.SetScaleParamf(0, 6, 2.5f), 1);
    EXPECT_EQ(view.GetScaleParamf(0, 6, &f), 1);
    EXPECT_EQ(f, 2.5f);
    // The float setter takes index 6 but refuses index 5.
    EXPECT_EQ(view.SetScaleParamf(0, 5, 2.5f), 0);
}

} // namespace
