// The drawing library where memory runs out: the call fails with its failure value, errno ENOMEM beside it,
// so that a caller tells it from a drawing that is no good; the engine stays usable. A call that succeeds
// all the same did its whole work: nothing of the drawing is left out for want of memory.
#include "faultinject.h"
#include "mavogdi.h"
#include "zekengine.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::string Fixture(const char* name) {
    return std::string(MAVO_SOURCE_DIR "/tests/zekengine/views/fixtures/") + name;
}

// The drawings each sweep runs through: containers, status and frames, a line, gradient and hatch fills
// with a text, and bar and dial meters.
const char* const kDrawings[] = {"nested_status.zek", "two_frames.zek", "wide.zek", "gradient.zek",
                                 "meter.zek"};

// Far more allocations than any of these drawings makes in one call: a sweep that reaches it never ended.
constexpr unsigned long kSweepLimit = 20000;

// A draw of the open drawing, whole (ZEK_DRAW_FULL), into a fresh picture of its target's size.
struct Drawn {
    BOOL drawn = 0;
    int error = 0;
    bool failedAllocation = false; // the armed allocation failed during the draw
    std::vector<uint32_t> pixels;
};

// The draw, with the `nth` allocation of ZEKDraw failing (0: none).
Drawn DrawWhole(HZEKENGINE engine, unsigned long nth = 0) {
    Drawn result;
    RECT target{};
    if (!ZEKGetZEKRect(engine, &target)) {
        return result;
    }
    const int w = std::max(1, static_cast<int>(target.right - target.left));
    const int h = std::max(1, static_cast<int>(target.bottom - target.top));
    HMAVOPICTURE picture = MavoCreatePicture(w, h);
    if (picture == nullptr) {
        ADD_FAILURE() << "no picture of " << w << "x" << h;
        return result;
    }
    MavoFailAllocation(nth);
    errno = 0;
    result.drawn = ZEKDraw(engine, MavoPictureDC(picture), &target, ZEK_DRAW_FULL);
    result.error = errno;
    result.failedAllocation = MavoAllocationFailed();
    const uint32_t* pixels = MavoPicturePixels(picture, nullptr, nullptr);
    result.pixels.assign(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h));
    MavoDestroyPicture(picture);
    return result;
}

size_t Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != b.size()) {
        return std::max(a.size(), b.size());
    }
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        n += a[i] != b[i];
    }
    return n;
}

// The drawing as drawn without any failure, by an engine of its own.
std::vector<uint32_t> Reference(const std::string& path) {
    HZEKENGINE engine = CreateZEKEngine();
    EXPECT_NE(engine, nullptr);
    EXPECT_EQ(ZEKOpenFile(engine, path.c_str()), 1);
    const Drawn whole = DrawWhole(engine);
    EXPECT_EQ(whole.drawn, 1);
    // A reference that drew nothing would let a draw that left everything out pass.
    EXPECT_TRUE(std::any_of(whole.pixels.begin(), whole.pixels.end(), [](uint32_t p) { return p != 0; }));
    DestroyZEKEngine(engine);
    return whole.pixels;
}

// Each allocation of the open of a drawing fails in turn, until the open makes no more than were counted. An
// open that fails says ENOMEM and leaves no drawing to draw; one that succeeds draws the whole drawing.
TEST(ZekMemoryTest, AnOpenThatRunsOutOfMemoryFailsWithEnomemOrIsWhole) {
    for (const char* drawing : kDrawings) {
        SCOPED_TRACE(drawing);
        const std::string path = Fixture(drawing);
        const std::vector<uint32_t> reference = Reference(path);
        HZEKENGINE engine = CreateZEKEngine();
        ASSERT_NE(engine, nullptr);
        int refused = 0;
        bool whole = false;
        for (unsigned long nth = 1; nth < kSweepLimit && !whole; ++nth) {
            SCOPED_TRACE(nth);
            MavoFailAllocation(nth);
            errno = 0;
            const BOOL opened = ZEKOpenFile(engine, path.c_str());
            const int error = errno;
            if (!MavoAllocationFailed()) {
                // Every allocation of the open had memory.
                EXPECT_EQ(opened, 1);
                whole = true;
            } else if (opened == 0) {
                EXPECT_EQ(error, ENOMEM);
                // Closed, as after any failed open: nothing of the drawing is left to draw.
                EXPECT_EQ(ZEKGetRootElem(engine), nullptr);
                EXPECT_EQ(DrawWhole(engine).drawn, 0);
                ++refused;
            } else {
                EXPECT_EQ(Differences(DrawWhole(engine).pixels, reference), 0u);
            }
            ZEKCloseFile(engine);
        }
        EXPECT_TRUE(whole);
        EXPECT_GT(refused, 0);
        // The engine opens and draws the drawing afterwards.
        EXPECT_EQ(ZEKOpenFile(engine, path.c_str()), 1);
        EXPECT_EQ(Differences(DrawWhole(engine).pixels, reference), 0u);
        DestroyZEKEngine(engine);
    }
}

// Each allocation of the first draw of an open drawing fails in turn, until the draw makes no more than were
// counted. A draw that fails says ENOMEM, and the engine then draws the whole drawing; one that succeeds drew
// it whole, pixel for pixel as a draw without any failure.
TEST(ZekMemoryTest, ADrawThatRunsOutOfMemoryFailsWithEnomemOrIsWhole) {
    for (const char* drawing : kDrawings) {
        SCOPED_TRACE(drawing);
        const std::string path = Fixture(drawing);
        const std::vector<uint32_t> reference = Reference(path);
        int refused = 0;
        bool whole = false;
        for (unsigned long nth = 1; nth < kSweepLimit && !whole; ++nth) {
            SCOPED_TRACE(nth);
            HZEKENGINE engine = CreateZEKEngine();
            ASSERT_NE(engine, nullptr);
            ASSERT_EQ(ZEKOpenFile(engine, path.c_str()), 1);
            const Drawn drawn = DrawWhole(engine, nth);
            if (!drawn.failedAllocation) {
                EXPECT_EQ(drawn.drawn, 1);
                EXPECT_EQ(Differences(drawn.pixels, reference), 0u);
                whole = true;
            } else if (drawn.drawn == 0) {
                EXPECT_EQ(drawn.error, ENOMEM);
                ++refused;
                EXPECT_EQ(Differences(DrawWhole(engine).pixels, reference), 0u) << "drawn again";
            } else {
                EXPECT_EQ(Differences(drawn.pixels, reference), 0u);
            }
            DestroyZEKEngine(engine);
        }
        EXPECT_TRUE(whole);
        EXPECT_GT(refused, 0);
    }
}

// A drawing that is no good fails without ENOMEM: errno is not set to it.
TEST(ZekMemoryTest, ADrawingThatIsNoGoodFailsWithoutEnomem) {
    HZEKENGINE engine = CreateZEKEngine();
    ASSERT_NE(engine, nullptr);
    for (const char* drawing : {"refused_meter.zek", "missing.zek"}) {
        SCOPED_TRACE(drawing);
        errno = 0;
        EXPECT_EQ(ZEKOpenFile(engine, Fixture(drawing).c_str()), 0);
        EXPECT_NE(errno, ENOMEM);
    }
    DestroyZEKEngine(engine);
}

} // namespace
