// The exported interface, through the shared library alone: failure values, the engine's geometry, editing
// that keeps the document and the views in step, show-only sharing, and hostile input.
#include "canvas.h"
#include "zekengine.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using zektest::Canvas;

std::string Fixture(const char* name) {
    return std::string(MAVO_SOURCE_DIR "/tests/zekengine/views/fixtures/") + name;
}
std::string Drawing(const char* name) {
    return std::string(MAVO_SOURCE_DIR "/tests/zekengine/drawings/") + name;
}

// An engine handle, destroyed at scope end.
class Engine {
public:
    Engine() : m_h(CreateZEKEngine()) {}
    explicit Engine(const std::string& path) : Engine() {
        EXPECT_EQ(ZEKOpenFile(m_h, path.c_str()), 1) << path;
    }
    ~Engine() { DestroyZEKEngine(m_h); }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    operator HZEKENGINE() const { return m_h; }

private:
    HZEKENGINE m_h;
};

RECT Rect(HZEKENGINE h) {
    RECT r{-1, -1, -1, -1};
    EXPECT_EQ(ZEKGetZEKRect(h, &r), 1);
    return r;
}

SIZE RefSize(HZEKENGINE h) {
    SIZE s{-1, -1};
    EXPECT_EQ(ZEKGetRefSize(h, &s), 1);
    return s;
}

// Draws the whole drawing into a canvas of the target's size.
void Draw(HZEKENGINE h, Canvas& c, DWORD flags = 1) {
    const RECT t = c.rect();
    ZEKSetZEKRect(h, &t);
    EXPECT_EQ(ZEKDraw(h, c.dc(), &t, flags), 1);
}

HZEKELEM FindById(HZEKENGINE h, HZEKELEM from, const char* id) {
    for (HZEKELEM e = ZEKGetFirstChild(h, from); e; e = ZEKGetNextElem(h, e)) {
        if (std::strcmp(ZEKGetElemId(h, e), id) == 0) {
            return e;
        }
        if (HZEKELEM found = FindById(h, e, id)) {
            return found;
        }
    }
    return nullptr;
}

class TempDir : public testing::Test {
protected:
    // A folder of its own, so that test runs side by side never share files.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zekengine-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    // The engine's drawing, saved and opened again, draws exactly as the engine does in every state: the
    // views show what the document holds.
    void ExpectViewsFollowTheDocument(HZEKENGINE h, const char* stem) {
        const std::string saved = (dir / (std::string(stem) + ".zek")).string();
        ASSERT_EQ(ZEKSaveFile(h, saved.c_str()), 1);
        Engine fresh(saved);
        for (DWORD status : {0u, 1u, 2u, 0xFFFFFFFFu}) {
            ZEKSetStatus(h, status);
            ZEKSetStatus(fresh, status);
            Canvas mine(80, 60), theirs(80, 60);
            Draw(h, mine);
            Draw(fresh, theirs);
            EXPECT_EQ(mine.differences(theirs), 0u) << stem << " status " << status;
        }
    }

    fs::path dir;
};

// ---- failure values
// --------------------------------------------------------------------------------------------

TEST(Exports, NullHandleGivesEveryFunctionsFailureValue) {
    RECT r{0, 0, 10, 10};
    SIZE s{10, 10};
    DWORD v = 0;
    float f = 0;
    Canvas c(4, 4);
    EXPECT_EQ(DestroyZEKEngine(nullptr), 0);
    EXPECT_EQ(ZEKNewFile(nullptr), 0);
    EXPECT_EQ(ZEKOpenFile(nullptr, nullptr), 0);
    EXPECT_EQ(ZEKOpenFileU(nullptr, L"x.zek"), 0);
    EXPECT_EQ(ZEKSaveFile(nullptr, "x.zek"), 0);
    EXPECT_EQ(ZEKCloseFile(nullptr), 0);
    EXPECT_EQ(ZEKGetRootElem(nullptr), nullptr);
    EXPECT_EQ(ZEKGetParentElem(nullptr, nullptr), nullptr);
    EXPECT_EQ(ZEKGetFirstChild(nullptr, nullptr), nullptr);
    EXPECT_EQ(ZEKGetLastChild(nullptr, nullptr), nullptr);
    EXPECT_EQ(ZEKGetNextElem(nullptr, nullptr), nullptr);
    EXPECT_EQ(ZEKGetPrevElem(nullptr, nullptr), nullptr);
    EXPECT_EQ(ZEKGetElemType(nullptr, nullptr), 22u);
    EXPECT_EQ(ZEKGetElemId(nullptr, nullptr), nullptr);
    EXPECT_EQ(ZEKSetElemId(nullptr, nullptr, "a"), 0);
    EXPECT_EQ(ZEKCreateElem(nullptr, 2, nullptr, nullptr), nullptr);
    EXPECT_EQ(ZEKDeleteElem(nullptr, nullptr), 0);
    EXPECT_EQ(ZEKMoveElem(nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(ZEKGetElemAttr(nullptr, nullptr, nullptr, &v), 0);
    EXPECT_EQ(ZEKSetElemAttr(nullptr, nullptr, &r, sizeof r), 0);
    EXPECT_EQ(ZEKGetElemRect(nullptr, nullptr, &r), 0);
    EXPECT_EQ(ZEKSetElemRect(nullptr, nullptr, &r), 0);
    EXPECT_EQ(ZEKGetRefSize(nullptr, &s), 0);
    EXPECT_EQ(ZEKSetRefSize(nullptr, &s), 0);
    EXPECT_EQ(ZEKGetZEKRect(nullptr, &r), 0);
    EXPECT_EQ(ZEKSetZEKRect(nullptr, &r), 0);
    EXPECT_EQ(ZEKRotate(nullptr, 90), 0);
    EXPECT_EQ(ZEKGetDrawGraphRect(nullptr, &r), 0);
    EXPECT_EQ(ZEKGetParam(nullptr, 0, &v), 0);
    EXPECT_EQ(ZEKSetParam(nullptr, 0, 1), 0);
    EXPECT_EQ(ZEKGetStatus(nullptr, &v), 0);
    EXPECT_EQ(ZEKSetStatus(nullptr, 1), 0);
    EXPECT_EQ(ZEKSetBlinkState(nullptr, 1), 0);
    EXPECT_EQ(ZEKParamsSupported(nullptr), 0u);
    EXPECT_EQ(ZEKGetName(nullptr), nullptr);
    EXPECT_EQ(ZEKGetType(nullptr), -1);
    EXPECT_EQ(ZEKGetScaleParam(nullptr, 0, 0, &v), 0);
    EXPECT_EQ(ZEKSetScaleParam(nullptr, 0, 0, 1), 0);
    EXPECT_EQ(ZEKGetScaleStatus(nullptr, 0, &v), 0);
    EXPECT_EQ(ZEKSetScaleStatus(nullptr, 0, 1), 0);
    EXPECT_EQ(ZEKGetScaleParamf(nullptr, 0, 6, &f), 0);
    EXPECT_EQ(ZEKSetScaleParamf(nullptr, 0, 6, 1.0f), 0);
    EXPECT_EQ(ZEKGetScaleStatusf(nullptr, 0, &f), 0);
    EXPECT_EQ(ZEKSetScaleStatusf(nullptr, 0, 1.0f), 0);
    EXPECT_EQ(ZEKDraw(nullptr, c.dc(), &r, 1), 0);
}

TEST(Exports, GradientDescriptorRefusesWhatIsNoGradient) {
    const RECT r{0, 0, 10, 10};
    const RECT empty{5, 5, 5, 10};
    EXPECT_EQ(ZEKCreateGradientDescriptor(nullptr, 0, 0, 0xFF), nullptr);
    EXPECT_EQ(ZEKCreateGradientDescriptor(&r, 14, 0, 0xFF), nullptr);
    EXPECT_EQ(ZEKCreateGradientDescriptor(&r, -1, 0, 0xFF), nullptr);
    EXPECT_EQ(ZEKCreateGradientDescriptor(&empty, 0, 0, 0xFF), nullptr);
    EXPECT_EQ(ZEKCloseGradientDescriptor(nullptr), 0);
    EXPECT_EQ(ZEKGetGradientBrush(nullptr), nullptr);
}

// ---- engine geometry
// -------------------------------------------------------------------------------------------

TEST(Engine, NewEngineHasNoDrawing) {
    Engine h;
    ASSERT_NE(static_cast<HZEKENGINE>(h), nullptr);
    EXPECT_EQ(ZEKGetType(h), 3);
    EXPECT_EQ(RefSize(h).cx, 50);
    EXPECT_EQ(Rect(h).right, 50);
    const RECT odd{5, 6, 1, 2};
    EXPECT_EQ(ZEKSetZEKRect(h, &odd), 1);
    EXPECT_EQ(Rect(h).left, 5);
    EXPECT_EQ(Rect(h).right, 1);
    EXPECT_EQ(ZEKGetName(h), nullptr);
    EXPECT_EQ(ZEKRotate(h, 90), 0);
    EXPECT_EQ(ZEKSetBlinkState(h, 1), 0);
    Canvas c(10, 10);
    const RECT t = c.rect();
    EXPECT_EQ(ZEKDraw(h, c.dc(), &t, 1), 0);
}

TEST(Engine, OpenTakesTheDrawingsSizeAndKeepsTheTargetOrigin) {
    Engine h;
    const RECT before{10, 20, 30, 40};
    ZEKSetZEKRect(h, &before);
    ASSERT_EQ(ZEKOpenFile(h, Fixture("wide.zek").c_str()), 1);
    EXPECT_EQ(RefSize(h).cx, 100);
    EXPECT_EQ(RefSize(h).cy, 40);
    const RECT r = Rect(h);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 110);
    EXPECT_EQ(r.bottom, 60);
    EXPECT_EQ(ZEKGetType(h), 2);
    ASSERT_NE(ZEKGetName(h), nullptr);
    EXPECT_STREQ(ZEKGetName(h), "wide");
    EXPECT_EQ(ZEKCloseFile(h), 1);
    EXPECT_EQ(RefSize(h).cx, 50);
    EXPECT_EQ(Rect(h).right, 60);
    EXPECT_EQ(ZEKGetType(h), 3);
}

TEST(Engine, NewFileIsAnEmptyDrawingOfFiftyUnits) {
    Engine h;
    EXPECT_EQ(ZEKNewFile(h), 1);
    EXPECT_EQ(RefSize(h).cx, 50);
    EXPECT_EQ(RefSize(h).cy, 50);
    EXPECT_NE(ZEKGetRootElem(h), nullptr);
    EXPECT_EQ(ZEKGetType(h), 0);
}

TEST(Engine, RotationIsAbsoluteAndSwapsTheReferenceSize) {
    Engine h(Fixture("tall.zek"));
    const COLORREF blue = RGB(0, 0, 255);
    ASSERT_EQ(ZEKRotate(h, 90), 1);
    EXPECT_EQ(RefSize(h).cx, 100);
    EXPECT_EQ(RefSize(h).cy, 40);
    {
        // The top-left square turns counter-clockwise to the bottom-left corner.
        Canvas c(100, 40);
        Draw(h, c);
        EXPECT_EQ(c.rgb(5, 35), blue);
        EXPECT_NE(c.rgb(5, 5), blue);
    }
    ASSERT_EQ(ZEKRotate(h, 450), 1);
    {
        Canvas c(100, 40);
        Draw(h, c);
        EXPECT_EQ(c.rgb(5, 35), blue);
    }
    ASSERT_EQ(ZEKRotate(h, 0), 1);
    EXPECT_EQ(RefSize(h).cx, 40);
    {
        Canvas c(40, 100);
        Draw(h, c);
        EXPECT_EQ(c.rgb(5, 5), blue);
    }
    // -90 and 270 are one orientation reached two ways; the second call turns nothing.
    ASSERT_EQ(ZEKRotate(h, -90), 1);
    Canvas first(100, 40);
    Draw(h, first);
    EXPECT_EQ(first.rgb(95, 5), blue);
    ASSERT_EQ(ZEKRotate(h, 270), 1);
    EXPECT_EQ(RefSize(h).cx, 100);
    Canvas second(100, 40);
    Draw(h, second);
    EXPECT_EQ(first.differences(second), 0u);
}

TEST(Engine, DrawNeedsAnUpdateRectangleThatMeetsAUsableTarget) {
    Engine h(Drawing("shapes.zek"));
    Canvas c(100, 100);
    const std::vector<uint32_t> before = c.pixels();
    RECT target{0, 0, 100, 100};
    ZEKSetZEKRect(h, &target);
    const RECT apart{100, 0, 200, 100};
    EXPECT_EQ(ZEKDraw(h, c.dc(), &apart, 1), 0);
    EXPECT_EQ(ZEKDraw(h, c.dc(), nullptr, 1), 0);
    EXPECT_EQ(ZEKDraw(h, nullptr, &target, 1), 0);
    for (RECT bad :
         {RECT{0, 0, 0, 0}, RECT{0, 0, 100000, 100000}, RECT{0, 0, 100000, 50}, RECT{30, 30, 10, 10}}) {
        ZEKSetZEKRect(h, &bad);
        const RECT update{0, 0, 100000, 100000};
        EXPECT_EQ(ZEKDraw(h, c.dc(), &update, 1), 0);
        RECT graph;
        EXPECT_EQ(ZEKGetDrawGraphRect(h, &graph), 0);
    }
    EXPECT_EQ(c.pixels(), before);
}

// ---- elements and records
// --------------------------------------------------------------------------------------

TEST(Elements, AttributeSizeProtocol) {
    Engine h(Drawing("shapes.zek"));
    HZEKELEM shape = ZEKGetFirstChild(h, ZEKGetRootElem(h));
    ASSERT_NE(shape, nullptr);
    DWORD size = 5;
    EXPECT_EQ(ZEKGetElemAttr(h, shape, nullptr, &size), 1);
    EXPECT_EQ(size, 424u);
    EXPECT_EQ(ZEKGetElemAttr(h, shape, nullptr, nullptr), 1);
    // What the size holds on entry is never read: a caller that knows a shape record is 424 bytes passes no
    // size, or one it never set, and gets the whole record; the bytes past it stay untouched.
    for (DWORD entry : {0u, 1u, 100u, 0xCDCDCDCDu}) {
        std::vector<unsigned char> record(430, 0xAB);
        size = entry;
        EXPECT_EQ(ZEKGetElemAttr(h, shape, record.data(), &size), 1) << entry;
        EXPECT_EQ(size, 424u);
        uint32_t word;
        std::memcpy(&word, record.data(), 4);
        EXPECT_EQ(word, 424u);
        EXPECT_EQ(std::vector<unsigned char>(record.begin() + 424, record.end()),
                  std::vector<unsigned char>(6, 0xAB));
    }
    std::vector<unsigned char> sized(424), unsized(424, 0xAB);
    size = 424;
    ASSERT_EQ(ZEKGetElemAttr(h, shape, sized.data(), &size), 1);
    EXPECT_EQ(ZEKGetElemAttr(h, shape, unsized.data(), nullptr), 1);
    EXPECT_EQ(unsized, sized);
    // The other checks stay: no element, no engine.
    EXPECT_EQ(ZEKGetElemAttr(h, nullptr, sized.data(), &size), 0);
    EXPECT_EQ(ZEKGetElemAttr(nullptr, shape, sized.data(), nullptr), 0);
}

TEST(Elements, RecordsSmallerThanTheElementsAreRefused) {
    Engine h(Drawing("shapes.zek"));
    HZEKELEM shape = ZEKGetFirstChild(h, ZEKGetRootElem(h));
    std::vector<unsigned char> record(424), again(424);
    DWORD size = 424;
    ZEKGetElemAttr(h, shape, record.data(), &size);
    std::vector<unsigned char> changed = record;
    changed[12] ^= 0xFF; // fg
    EXPECT_EQ(ZEKSetElemAttr(h, shape, changed.data(), 423), 0);
    uint32_t wrong = 425;
    std::memcpy(changed.data(), &wrong, 4);
    EXPECT_EQ(ZEKSetElemAttr(h, shape, changed.data(), 424), 0);
    ZEKGetElemAttr(h, shape, again.data(), &size);
    EXPECT_EQ(again, record);
}

TEST(Elements, SettingParamZeroWithoutAFrameOnlyRemembersIt) {
    Engine h(Drawing("shapes.zek"));
    EXPECT_EQ(ZEKSetParam(h, 0, 0x123456), 0);
    DWORD v = 0;
    EXPECT_EQ(ZEKGetParam(h, 0, &v), 1);
    EXPECT_EQ(v, 0x123456u);
    EXPECT_EQ(ZEKSetParam(h, 4, 1), 0);
    EXPECT_EQ(ZEKGetParam(h, -1, &v), 0);
}

TEST(Elements, EveryFrameTakesParamZero) {
    Engine h(Fixture("two_frames.zek"));
    EXPECT_EQ(ZEKSetParam(h, 0, RGB(255, 0, 0)), 1);
    Canvas c(50, 50);
    Draw(h, c);
    EXPECT_EQ(c.rgb(5, 5), RGB(255, 0, 0));
    EXPECT_EQ(c.rgb(45, 45), RGB(255, 0, 0));
    EXPECT_EQ(ZEKParamsSupported(h), 0x1u);
}

TEST_F(TempDir, DeletingAGroupTakesItsStatusElementsAlong) {
    Engine h(Fixture("nested_status.zek"));
    DWORD status = 9;
    EXPECT_EQ(ZEKSetStatus(h, 1), 1);
    EXPECT_EQ(ZEKGetStatus(h, &status), 1);
    EXPECT_EQ(status, 1u);
    HZEKELEM group = FindById(h, ZEKGetRootElem(h), "group");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(ZEKDeleteElem(h, group), 1);
    EXPECT_EQ(ZEKSetStatus(h, 1), 0);
    EXPECT_EQ(ZEKGetStatus(h, &status), 0);
    // The deleted element's handle is refused from now on.
    EXPECT_EQ(ZEKGetElemType(h, group), 22u);
    EXPECT_EQ(ZEKDeleteElem(h, group), 0);
    EXPECT_EQ(ZEKDeleteElem(h, nullptr), 1);
    ExpectViewsFollowTheDocument(h, "deleted");
}

TEST_F(TempDir, CreatedElementsDrawWhereTheDocumentPutsThem) {
    Engine h(Fixture("nested_status.zek"));
    HZEKELEM root = ZEKGetRootElem(h);
    EXPECT_EQ(ZEKCreateElem(h, 12, nullptr, nullptr), nullptr);
    EXPECT_EQ(ZEKCreateElem(h, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(ZEKCreateElem(h, 22, nullptr, nullptr), nullptr);
    // A rectangle behind the background and before the group.
    HZEKELEM background = ZEKGetFirstChild(h, root);
    HZEKELEM rect = ZEKCreateElem(h, 2, nullptr, background);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(ZEKGetNextElem(h, background), rect);
    std::vector<unsigned char> record(424);
    DWORD size = 424;
    ASSERT_EQ(ZEKGetElemAttr(h, rect, record.data(), &size), 1);
    const uint32_t style = 1, dr = 1, fg = RGB(0, 255, 0);
    const int32_t crd[4] = {5, 5, 45, 45};
    std::memcpy(&record[4], &style, 4);
    std::memcpy(&record[8], &dr, 4);
    std::memcpy(&record[12], &fg, 4);
    std::memcpy(&record[32], crd, sizeof crd);
    ASSERT_EQ(ZEKSetElemAttr(h, rect, record.data(), 424), 1);
    ZEKSetStatus(h, 1);
    Canvas c(50, 50);
    Draw(h, c);
    EXPECT_EQ(c.rgb(6, 6), RGB(0, 255, 0));
    EXPECT_EQ(c.rgb(20, 20), RGB(255, 0, 0)); // the status element lies above it
    ExpectViewsFollowTheDocument(h, "created");
}

TEST_F(TempDir, NewRectanglesReachTheViews) {
    Engine h(Fixture("nested_status.zek"));
    HZEKELEM group = FindById(h, ZEKGetRootElem(h), "group");
    RECT r{0, 0, 25, 25};
    ZEKSetElemRect(h, group, &r);
    HZEKELEM lit = FindById(h, group, "lit");
    RECT moved;
    ASSERT_EQ(ZEKGetElemRect(h, lit, &moved), 1);
    ExpectViewsFollowTheDocument(h, "moved");
    EXPECT_EQ(ZEKSetElemRect(h, group, nullptr), 0);
}

TEST_F(TempDir, HostileEditsAreRefusedAndTheTreesStayInStep) {
    Engine h(Fixture("nested_status.zek"));
    Engine other(Fixture("nested_status.zek"));
    HZEKELEM root = ZEKGetRootElem(h);
    HZEKELEM group = FindById(h, root, "group");
    HZEKELEM status = FindById(h, root, "on");
    HZEKELEM lit = FindById(h, root, "lit");
    HZEKELEM foreign = FindById(other, ZEKGetRootElem(other), "lit");
    ASSERT_TRUE(group && status && lit && foreign);

    // An element of another engine.
    EXPECT_EQ(ZEKGetElemType(h, foreign), 22u);
    EXPECT_EQ(ZEKGetParentElem(h, foreign), nullptr);
    EXPECT_EQ(ZEKGetElemId(h, foreign), nullptr);
    EXPECT_EQ(ZEKDeleteElem(h, foreign), 0);
    EXPECT_EQ(ZEKMoveElem(h, foreign, root, nullptr), 0);
    EXPECT_EQ(ZEKMoveElem(h, lit, foreign, nullptr), 0);
    DWORD size = 424;
    std::vector<unsigned char> record(424);
    EXPECT_EQ(ZEKGetElemAttr(h, foreign, record.data(), &size), 0);
    EXPECT_EQ(ZEKSetElemAttr(h, foreign, record.data(), 424), 0);
    EXPECT_EQ(ZEKCreateElem(h, 2, foreign, nullptr), nullptr);

    // Moves that would lose or knot the tree.
    EXPECT_EQ(ZEKMoveElem(h, group, status, nullptr), 0); // into its own subtree
    EXPECT_EQ(ZEKMoveElem(h, group, group, nullptr), 0);
    EXPECT_EQ(ZEKMoveElem(h, root, group, nullptr), 0);
    EXPECT_EQ(ZEKMoveElem(h, lit, nullptr, nullptr), 0);
    EXPECT_EQ(ZEKMoveElem(h, lit, root, lit), 0);
    EXPECT_EQ(ZEKMoveElem(h, lit, root, status), 0); // the sibling is not the parent's child
    ExpectViewsFollowTheDocument(h, "refused");

    // A move that is fine: the lit square leaves its status element and shows in every state.
    EXPECT_EQ(ZEKMoveElem(h, lit, root, group), 1);
    EXPECT_EQ(ZEKGetParentElem(h, lit), root);
    ZEKSetStatus(h, 0);
    Canvas c(50, 50);
    Draw(h, c);
    EXPECT_EQ(c.rgb(20, 20), RGB(255, 0, 0));
    ExpectViewsFollowTheDocument(h, "moved");
}

// Every record layout meets the records a careless or hostile caller hands over: a record or a buffer one
// byte short, a wrong size word, and contents the document refuses (some after storing the fields before the
// refused one). Each is the export's failure, and the views still show exactly what the document holds.
struct RecordCase {
    const char* drawing;
    DWORD type;      // the first element of this type in the drawing
    DWORD size;      // its record size
    bool sizeWord;   // the record starts with its own size
    int spoilOffset; // a word the document refuses, -1 for none
    int32_t spoilValue;
    int changeOffset; // a word changed along with it, stored before the refusal; -1 for none
};

void PrintTo(const RecordCase& c, std::ostream* os) {
    *os << c.drawing << ", element type " << c.type;
}

class RefusedRecords : public TempDir, public testing::WithParamInterface<RecordCase> {};

HZEKELEM FirstOfType(HZEKENGINE h, HZEKELEM from, DWORD type) {
    for (HZEKELEM e = ZEKGetFirstChild(h, from); e; e = ZEKGetNextElem(h, e)) {
        if (ZEKGetElemType(h, e) == type) {
            return e;
        }
        if (HZEKELEM found = FirstOfType(h, e, type)) {
            return found;
        }
    }
    return nullptr;
}

void PutWord(std::vector<unsigned char>& record, int offset, int32_t value) {
    std::memcpy(record.data() + offset, &value, 4);
}

TEST_P(RefusedRecords, FailAndLeaveTheTreesInStep) {
    const RecordCase& c = GetParam();
    Engine h(Drawing(c.drawing));
    HZEKELEM root = ZEKGetRootElem(h);
    HZEKELEM elem = c.type == 0 ? root : FirstOfType(h, root, c.type);
    ASSERT_NE(elem, nullptr);
    DWORD size = 0;
    ASSERT_EQ(ZEKGetElemAttr(h, elem, nullptr, &size), 1);
    ASSERT_EQ(size, c.size);
    std::vector<unsigned char> record(c.size);
    ASSERT_EQ(ZEKGetElemAttr(h, elem, record.data(), &size), 1);

    // Without a size pointer the buffer receives the same whole record.
    std::vector<unsigned char> unsized(c.size, 0xCD);
    ASSERT_EQ(ZEKGetElemAttr(h, elem, unsized.data(), nullptr), 1);
    EXPECT_EQ(unsized, record);

    // A record one byte short, even one the element would take whole.
    EXPECT_EQ(ZEKSetElemAttr(h, elem, record.data(), c.size - 1), 0);
    if (c.sizeWord) {
        std::vector<unsigned char> wrong = record;
        PutWord(wrong, 0, static_cast<int32_t>(c.size - 1));
        EXPECT_EQ(ZEKSetElemAttr(h, elem, wrong.data(), c.size), 0);
    }
    std::vector<unsigned char> now(c.size);
    size = c.size;
    ASSERT_EQ(ZEKGetElemAttr(h, elem, now.data(), &size), 1);
    EXPECT_EQ(now, record);

    if (c.spoilOffset >= 0) {
        std::vector<unsigned char> spoilt = record;
        PutWord(spoilt, c.spoilOffset, c.spoilValue);
        if (c.changeOffset >= 0) {
            PutWord(spoilt, c.changeOffset, 0x4080C0);
        }
        EXPECT_EQ(ZEKSetElemAttr(h, elem, spoilt.data(), c.size), 0);
    }
    ExpectViewsFollowTheDocument(h, "refused");
}

INSTANTIATE_TEST_SUITE_P(
    EveryLayout, RefusedRecords,
    testing::Values(RecordCase{"shapes.zek", 0, 24, true, 8, 3, -1},      // drawing type beyond 2
                    RecordCase{"switch.zek", 17, 4, false, -1, 0, -1},    // frame
                    RecordCase{"switch.zek", 19, 4, false, -1, 0, -1},    // pattern
                    RecordCase{"switch.zek", 16, 4, false, -1, 0, -1},    // status
                    RecordCase{"drawrgn.zek", 20, 28, true, 4, -1, 8},    // negative style
                    RecordCase{"shapes.zek", 11, 424, true, 32, 17, 12},  // 17 polygon points, new fg
                    RecordCase{"scales.zek", 18, 60, true, 12, 99, 4},    // unknown scale kind, new id
                    RecordCase{"meters.zek", 21, 68, true, 24, 1000, 8}), // imin above imax
    [](const testing::TestParamInfo<RecordCase>& info) { return "type" + std::to_string(info.param.type); });

TEST(Open, ADrawingWithAnElementWhoseRecordTheViewsRefuseDoesNotOpen) {
    Engine h;
    EXPECT_EQ(ZEKOpenFile(h, Fixture("refused_meter.zek").c_str()), 0);
    EXPECT_EQ(ZEKGetType(h), 3);
    EXPECT_EQ(ZEKGetRootElem(h), nullptr);
    EXPECT_EQ(RefSize(h).cx, 50);
    EXPECT_EQ(ZEKOpenFile(h, Fixture("missing.zek").c_str()), 0);
    EXPECT_EQ(ZEKOpenFile(h, Fixture("wide.zek").c_str()), 1);
}

TEST_F(TempDir, WidePathsOpenNamesOutsideAscii) {
    const fs::path named = dir / "\xE7\x81\xAF.zek"; // U+706F
    fs::copy_file(Fixture("wide.zek"), named);
    Engine h;
    EXPECT_EQ(ZEKOpenFileU(h, L"/nonexistent/\x706F.zek"), 0);
    const std::wstring wide = dir.wstring() + L"/\x706F.zek";
    EXPECT_EQ(ZEKOpenFileU(h, wide.c_str()), 1);
    EXPECT_EQ(RefSize(h).cx, 100);
    const wchar_t lone[] = {L'/', static_cast<wchar_t>(0xD800), L'\0'};
    EXPECT_EQ(ZEKOpenFileU(h, lone), 0);
    EXPECT_EQ(ZEKOpenFileU(h, nullptr), 0);
    EXPECT_EQ(ZEKOpenFileU(h, std::wstring(5000, L'a').c_str()), 0);
}

// A drawing that does not open says by errno whether its file could be read: the system's reason where it
// could not be opened or read, 0 where it was read and is no drawing (or is no regular file), whatever errno
// held before, in both modes. A caller tells a damaged disk from a damaged drawing by it.
TEST_F(TempDir, AFailedOpenSaysByErrnoWhetherTheFileCouldBeRead) {
    fs::create_symlink("self.zek", dir / "self.zek");
    std::ofstream(dir / "cut.zek") << "<zek width=\"50\" height=\"50\"><rect";
    ASSERT_EQ(mkfifo((dir / "fifo.zek").c_str(), 0600), 0);
    const struct {
        std::string path;
        int error;
    } cases[] = {
        {Fixture("missing.zek"), ENOENT},
        {(dir / "self.zek").string(), ELOOP},
        {Fixture("wide.zek") + "/inner.zek", ENOTDIR},
        {Fixture("refused_meter.zek"), 0},
        {(dir / "cut.zek").string(), 0},
        {(dir / "fifo.zek").string(), 0},
        {dir.string(), 0},
    };
    for (const int showOnly : {0, 1}) {
        ZEKShowOnly(showOnly);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.path + (showOnly ? " (show-only)" : ""));
            Engine h;
            errno = EBADF;
            EXPECT_EQ(ZEKOpenFile(h, c.path.c_str()), 0);
            EXPECT_EQ(errno, c.error);
        }
    }
    ZEKShowOnly(0);
}

// ---- show-only sharing
// -----------------------------------------------------------------------------------------

class ShowOnly : public testing::Test {
protected:
    void SetUp() override { ZEKShowOnly(1); }
    void TearDown() override { ZEKShowOnly(0); }
};

TEST_F(ShowOnly, HandlesOfOneFileShareOneEngineWithoutItsDocument) {
    const std::string path = Drawing("lamp.zek");
    // Another name of the same file: the file system resolves it to the same place.
    const std::string other = std::string(MAVO_SOURCE_DIR "/tests/zekengine/drawings/../drawings/./lamp.zek");
    Engine a, b;
    ASSERT_EQ(ZEKOpenFile(a, path.c_str()), 1);
    ASSERT_EQ(ZEKOpenFile(b, other.c_str()), 1);
    EXPECT_EQ(ZEKSetParam(a, 3, 0x123), 0);
    DWORD v = 0;
    EXPECT_EQ(ZEKGetParam(b, 3, &v), 1);
    EXPECT_EQ(v, 0x123u);
    EXPECT_EQ(ZEKGetRootElem(a), nullptr);
    EXPECT_STREQ(ZEKGetName(b), "lamp");
    EXPECT_EQ(ZEKSaveFile(a, "/tmp/never.zek"), 0);
    EXPECT_EQ(ZEKNewFile(a), 0);
    EXPECT_EQ(ZEKCreateElem(a, 2, nullptr, nullptr), nullptr);
    EXPECT_EQ(ZEKDeleteElem(a, nullptr), 0);
    const SIZE s{10, 10};
    EXPECT_EQ(ZEKSetRefSize(a, &s), 0);
    Canvas c(60, 60);
    Draw(a, c);

    // Closing the creator unlinks it; the engine lives on with b. A new open finds no listed engine.
    EXPECT_EQ(ZEKCloseFile(a), 1);
    EXPECT_EQ(ZEKGetType(a), -1);
    EXPECT_EQ(ZEKGetParam(b, 3, &v), 1);
    Engine third;
    ASSERT_EQ(ZEKOpenFile(third, path.c_str()), 1);
    EXPECT_EQ(ZEKGetParam(third, 3, &v), 1);
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(ZEKCloseFile(b), 1);
    EXPECT_EQ(ZEKGetType(b), -1);
    EXPECT_EQ(ZEKCloseFile(b), 1); // a second release changes nothing
    // Opening a handle again gives up what it held first.
    ASSERT_EQ(ZEKOpenFile(third, Drawing("switch.zek").c_str()), 1);
    ASSERT_EQ(ZEKOpenFile(a, Drawing("switch.zek").c_str()), 1);
    ZEKSetParam(a, 3, 0x456);
    EXPECT_EQ(ZEKGetParam(third, 3, &v), 1);
    EXPECT_EQ(v, 0x456u);
}

// Two names that differ in letter case are two files here: each open shows its own drawing, and a name with
// no file behind it fails even while a file of that name in another case is shared.
class ShowOnlyNames : public TempDir {
protected:
    void SetUp() override {
        TempDir::SetUp();
        ZEKShowOnly(1);
    }
    void TearDown() override {
        ZEKShowOnly(0);
        TempDir::TearDown();
    }
};

TEST_F(ShowOnlyNames, NamesAreComparedAsTheFileSystemDoes) {
    fs::copy_file(Drawing("lamp.zek"), dir / "lamp.zek");
    fs::copy_file(Drawing("switch.zek"), dir / "LAMP.zek");
    fs::create_symlink(dir / "lamp.zek", dir / "link.zek");
    Engine lower, upper, missing, linked;
    ASSERT_EQ(ZEKOpenFile(lower, (dir / "lamp.zek").c_str()), 1);
    ASSERT_EQ(ZEKOpenFile(upper, (dir / "LAMP.zek").c_str()), 1);
    EXPECT_STREQ(ZEKGetName(lower), "lamp");
    EXPECT_STREQ(ZEKGetName(upper), "switch");
    ZEKSetParam(lower, 3, 0x111);
    DWORD v = 0;
    ASSERT_EQ(ZEKGetParam(upper, 3, &v), 1);
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(ZEKOpenFile(missing, (dir / "Lamp.ZEK").c_str()), 0);
    EXPECT_EQ(ZEKGetType(missing), -1);
    // A link reaches the same file and shares its engine.
    ASSERT_EQ(ZEKOpenFile(linked, (dir / "link.zek").c_str()), 1);
    ASSERT_EQ(ZEKGetParam(linked, 3, &v), 1);
    EXPECT_EQ(v, 0x111u);
}

TEST_F(ShowOnly, CloseThenDestroyLeavesTheListWhole) {
    const std::string lamp = Drawing("lamp.zek");
    const std::string other = Drawing("switch.zek");
    HZEKENGINE a = CreateZEKEngine();
    HZEKENGINE b = CreateZEKEngine();
    HZEKENGINE c = CreateZEKEngine();
    ASSERT_EQ(ZEKOpenFile(a, lamp.c_str()), 1);
    ASSERT_EQ(ZEKOpenFile(b, other.c_str()), 1);
    ASSERT_EQ(ZEKOpenFile(c, lamp.c_str()), 1);
    EXPECT_EQ(ZEKCloseFile(a), 1);
    EXPECT_EQ(DestroyZEKEngine(b), 1);
    EXPECT_EQ(DestroyZEKEngine(a), 1);
    Engine d, e;
    ASSERT_EQ(ZEKOpenFile(d, other.c_str()), 1);
    ASSERT_EQ(ZEKOpenFile(e, other.c_str()), 1);
    ZEKSetParam(d, 3, 0x789);
    DWORD v = 0;
    ZEKGetParam(e, 3, &v);
    EXPECT_EQ(v, 0x789u);
    Canvas canvas(60, 60);
    Draw(c, canvas);
    EXPECT_EQ(DestroyZEKEngine(c), 1);
}

TEST_F(ShowOnly, HandlesKeepTheModeTheyWereMadeIn) {
    ZEKShowOnly(0);
    Engine normal;
    ZEKShowOnly(1);
    EXPECT_EQ(ZEKNewFile(normal), 1);
    EXPECT_NE(ZEKGetRootElem(normal), nullptr);
    Engine shared;
    EXPECT_EQ(ZEKNewFile(shared), 0);
}

// ---- leaks
// -----------------------------------------------------------------------------------------------------

TEST(Leaks, EveryDrawOfTheDrawingSetFreesWhatItMade) {
    const size_t start = zektest::LiveGdiObjects();
    for (const auto& entry : fs::directory_iterator(MAVO_SOURCE_DIR "/tests/zekengine/drawings")) {
        if (entry.path().extension() != ".zek") {
            continue;
        }
        SCOPED_TRACE(entry.path().filename().string());
        Engine h(entry.path().string());
        ZEKSetParam(h, 1, 14);
        for (int rotate : {0, 90, 180, 270}) {
            ZEKRotate(h, rotate);
            for (SIZE size : {SIZE{64, 64}, SIZE{256, 256}, SIZE{150, 90}}) {
                Canvas c(size.cx, size.cy);
                const RECT t = c.rect();
                ZEKSetZEKRect(h, &t);
                // A bar meter keeps the clip region of its face from the first draw into a target until the
                // target changes; it is freed with the engine (checked at the end).
                ZEKDraw(h, c.dc(), &t, 3);
                for (DWORD status : {0u, 1u, 2u}) {
                    for (DWORD blink : {0u, 1u}) {
                        ZEKSetStatus(h, status);
                        ZEKSetBlinkState(h, blink);
                        const size_t before = zektest::LiveGdiObjects();
                        EXPECT_EQ(ZEKDraw(h, c.dc(), &t, 3), 1);
                        EXPECT_EQ(zektest::LiveGdiObjects(), before);
                    }
                }
            }
        }
    }
    EXPECT_EQ(zektest::LiveGdiObjects(), start);
}

} // namespace
