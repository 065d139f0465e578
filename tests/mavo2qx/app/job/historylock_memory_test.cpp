// The history's lock lets go without allocating: its destructor runs where memory has run out (a conversion
// that ends for want of it still records its failure), and an allocation that failed there would end the
// program. The failing allocator of the tests takes the place of the test program's own.
#include "app/core/historylock.h"
#include "faultinject.h"
#include "support/convtest.h"

#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Whichever kind of lock, whether its file is still at its name or was taken over meanwhile, the lock lets
// go with every allocation failing from the first: none is made.
TEST(HistoryLockMemoryTest, LettingGoAllocatesNothing) {
    for (const LockKind kind : {LockKind::Kernel, LockKind::LockFile})
        for (const bool takenOver : {false, true}) {
            SCOPED_TRACE(std::string(kind == LockKind::Kernel ? "flock" : "the lock file alone") +
                         (takenOver ? ", taken over" : ""));
            convtest::TempFolder folder;
            const fs::path lock = folder.Path() / "ConverHistory.xml.lock";
            CHistoryLock::Waits waits;
            waits.Kind = kind;
            std::error_code ec;
            std::optional<CHistoryLock> held = CHistoryLock::Take(lock, waits, ec);
            ASSERT_TRUE(held) << ec.message();
            if (takenOver) {
                fs::remove(lock);
                std::ofstream(lock) << "another holder\n";
            }
            MavoFailAllocation(1);
            held.reset();
            EXPECT_FALSE(MavoAllocationFailed());
            EXPECT_EQ(fs::exists(lock), takenOver);
        }
}

} // namespace
