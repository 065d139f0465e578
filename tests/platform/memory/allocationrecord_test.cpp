// The record of failed allocations in a program linked as the programs of the tree are: what it counts and
// what it does not, a failure hidden inside a library, and, in the sanitizer builds, the sanitizer's heap
// checks still in place.
#include "faultinject/faultrun.h"
#include "support/clirun.h"
#include "support/convtest.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;

namespace {

using clitest::Quote;

class AllocationRecordTest : public ::testing::Test {
protected:
    clitest::CliRun Probe(const std::string& arguments, const std::string& environment = {}) {
        return clitest::Shell(
            environment + Quote(ALLOCATION_PROBE) + " " + arguments + " 2>" + Quote(m_err.string()), m_err);
    }

    convtest::TempFolder m_root;
    fs::path m_err = m_root.Path() / "err";
    fs::path m_trace = m_root.Path() / "trace";
};

#if !defined(MAVO_SANITIZE)

TEST_F(AllocationRecordTest, EveryAllocationThatFailsIsCountedOnce) {
    const clitest::CliRun run = Probe("huge");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "malloc 1\ncalloc 2\nrealloc 3\nposix_memalign 4\naligned_alloc 5\nmemalign 6\n");
}

TEST_F(AllocationRecordTest, NullOrAnErrorWithoutAFailedAllocationIsNotCounted) {
    // malloc(0), realloc(p, 0) that frees, and an alignment that is refused.
    const clitest::CliRun run = Probe("nothing");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "nothing 0\n");
}

// Each program of the tree carries the allocator and exports it, with the record's entry.
TEST_F(AllocationRecordTest, EveryProgramCarriesTheAllocator) {
    for (const char* program : {MAVO2QX_CLI, ZEK_RENDER, ZEK_DUMP, GDI_REPLAY}) {
        const clitest::CliRun run =
            clitest::Shell("nm -D --defined-only " + Quote(program) + " 2>" + Quote(m_err.string()), m_err);
        ASSERT_EQ(run.status, 0) << program << ": " << run.err;
        for (const char* symbol : {" T malloc\n", " T free\n", " T realloc\n", " T calloc\n",
                                   " T posix_memalign\n", " T MavoNoteFailedAllocation\n"})
            EXPECT_NE(run.out.find(symbol), std::string::npos) << program << " lacks" << symbol;
    }
}

#else

// The programs of the sanitizer builds keep the sanitizer's allocator: its heap checks stay in place.
TEST_F(AllocationRecordTest, TheSanitizerStillReportsAWritePastAHeapBlock) {
    const clitest::CliRun run = Probe("overflow");
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("heap-buffer-overflow"), std::string::npos) << run.err;
}

#endif

// The fault injection of the tests stands beside the program's allocator (or the sanitizer's) and feeds
// the record: an allocation that fails inside the C library, picked by the library that makes it, is
// counted, once.
TEST_F(AllocationRecordTest, AnAllocationThatFailsInsideALibraryIsCounted) {
    const fs::path marker = m_root.Path() / "marker";
    std::ofstream(marker).put('\n');
    const clitest::CliRun run =
        Probe("fopen " + Quote(marker.string()),
              faultrun::WithFailingAllocation({"open:" + marker.string(), 1, "object:libc.so"}, m_trace));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "fopen-null 1\n");
    EXPECT_NE(faultrun::ReadFiredFault(m_trace).line.find("libc.so"), std::string::npos)
        << convtest::ReadText(m_trace);
}

// iconv_open hides memory that runs out as EINVAL where it loads a converter's module: the record does not.
TEST_F(AllocationRecordTest, MemoryThatRunsOutInsideIconvOpenIsCounted) {
    const clitest::CliRun run =
        Probe("iconv", faultrun::WithFailingAllocation({"main:*", 1, "call:iconv_open"}, m_trace));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(" 1\n"), std::string::npos) << run.out;
    EXPECT_FALSE(faultrun::ReadFiredFault(m_trace).line.empty()) << convtest::ReadText(m_trace);
}

} // namespace
