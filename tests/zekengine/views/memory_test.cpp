// The drawing library where memory runs out: the call fails with its failure value, errno ENOMEM beside it,
// so that a caller tells it from a drawing that is no good; the engine stays usable.
#include "faultinject.h"
#include "zekengine.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <string>

namespace {

std::string Fixture(const char* name) {
    return std::string(MAVO_SOURCE_DIR "/tests/zekengine/views/fixtures/") + name;
}

// Each allocation of the open of a drawing fails in turn, until the open makes no more than were counted.
TEST(ZekMemoryTest, AnOpenThatRunsOutOfMemoryFailsWithEnomem) {
    for (const char* drawing : {"nested_status.zek", "two_frames.zek", "wide.zek"}) {
        SCOPED_TRACE(drawing);
        HZEKENGINE engine = CreateZEKEngine();
        ASSERT_NE(engine, nullptr);
        const std::string path = Fixture(drawing);
        int refused = 0;
        bool whole = false;
        for (unsigned long nth = 1; nth < 100000 && !whole; ++nth) {
            MavoFailAllocation(nth);
            errno = 0;
            const BOOL opened = ZEKOpenFile(engine, path.c_str());
            const int error = errno;
            if (!MavoAllocationFailed()) {
                // Every allocation of the open had memory.
                EXPECT_EQ(opened, 1) << nth;
                whole = true;
            } else if (opened == 0) {
                EXPECT_EQ(error, ENOMEM) << nth;
                ++refused;
            }
            ZEKCloseFile(engine);
        }
        EXPECT_TRUE(whole);
        EXPECT_GT(refused, 0);
        // The engine opens the drawing afterwards.
        EXPECT_EQ(ZEKOpenFile(engine, path.c_str()), 1);
        DestroyZEKEngine(engine);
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
