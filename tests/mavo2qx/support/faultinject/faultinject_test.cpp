// The fault preload itself, loaded into programs of the system (cat, mkdir): its events are what a run did.
#include "support/clirun.h"
#include "support/convtest.h"
#include "support/faultinject/faultrun.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;

namespace {

using clitest::Quote;

// An open that failed, or a mkdir of a folder that was there already, is no event: the count is armed by
// the call that succeeded after it, and the trace lists only what was done.
TEST(FaultPreload, AnEventIsACallThatSucceeded) {
    const convtest::TempFolder temp;
    const fs::path dir = temp.Path() / "calls";
    fs::create_directory(dir);
    const fs::path trace = temp.Path() / "trace.txt";
    const fs::path err = temp.Path() / "stderr.txt";
    const fs::path missing = dir / "missing";
    const fs::path file = dir / "file";
    std::ofstream(file) << "text\n";
    const fs::path taken = dir / "taken";
    fs::create_directory(taken);
    const fs::path made = dir / "made";
    const struct Case {
        const char* what;
        std::string event;
        std::string command;
        std::string tried; // the call that failed, no event
        std::string done;  // the event
    } cases[] = {
        {"a file opened after one missing", "open:" + (dir / "*").string(),
         "cat " + Quote(missing.string()) + " " + Quote(file.string()), "open " + missing.string(),
         "open " + file.string()},
        {"a folder made after one there already", "mkdir:" + (dir / "*").string(),
         "mkdir " + Quote(taken.string()) + " " + Quote(made.string()), "mkdir " + taken.string(),
         "mkdir " + made.string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(trace);
        const clitest::CliRun run = clitest::Shell(faultrun::WithFailingAllocation({c.event, 0}, trace) +
                                                       c.command + " 2>" + Quote(err.string()),
                                                   err);
        // The tried call failed as the system fails it, and the run went on to the one done.
        EXPECT_EQ(run.status, 1) << run.err;
        const std::string traced = convtest::ReadText(trace);
        EXPECT_NE(traced.find("armed by " + c.done + "\n"), std::string::npos) << traced;
        EXPECT_EQ(traced.find(c.tried + "\n"), std::string::npos) << traced;
    }
}

} // namespace
