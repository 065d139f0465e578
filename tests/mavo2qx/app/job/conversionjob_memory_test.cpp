// The start of a conversion where memory runs out, with the failing allocator of the tests in place of the
// program's own: one allocation made to fail at a time.
#include "app/core/conversionjob.h"
#include "driver/converprj.h"
#include "faultinject.h"
#include "foundation/language.h"
#include "foundation/systemreason.h"
#include "support/convtest.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Memory that runs out while the start is checked, wherever it runs out, refuses the start in one way:
// nothing is begun, and the words are those the command line says for memory that ran out before anything
// began.
TEST(JobMemoryTest, MemoryThatRunsOutBeforeAnythingIsBegunIsSaidOneWay) {
    convtest::TempFolder temp;
    const fs::path source = temp.Copy(convtest::Fixtures() / "projects" / "Line1");
    const fs::path parent = temp.Path() / "out";
    fs::create_directory(parent);
    setenv("XDG_STATE_HOME", (temp.Path() / "state").c_str(), 1);
    CConverPrj converter{convtest::FixtureData()};
    ASSERT_EQ(converter.LoadPartsMappingTable(), 0);
    ConversionRequest request;
    request.SourcePrjFile = source / "Line1.hmp";
    request.TargetParent = parent;
    request.DataDir = convtest::FixtureData();
    const std::string said =
        LangText("STR_9437") + ": " + SystemReason(std::make_error_code(std::errc::not_enough_memory));
    int refused = 0;
    bool whole = false;
    // The first allocation of the start, and later ones further and further on, until none fails.
    for (unsigned long nth = 1; !whole && nth < (1UL << 24); nth *= 2) {
        SCOPED_TRACE(nth);
        CConversionJob job(converter, request, nullptr);
        MavoFailAllocation(nth);
        const bool prepared = job.Prepare();
        if (!MavoAllocationFailed()) {
            EXPECT_TRUE(prepared) << job.Result().FailureText;
            whole = true;
            continue;
        }
        ++refused;
        EXPECT_FALSE(prepared);
        EXPECT_NE(job.Result().Refusal, ConversionRefusal::None);
        EXPECT_EQ(FailureMessage(job.Result()), said);
    }
    EXPECT_TRUE(whole);
    EXPECT_GT(refused, 1);
    EXPECT_TRUE(fs::is_empty(parent));
}

} // namespace
