// The fault preload itself, loaded into programs of the system (cat, mkdir): its events are what a run did.
#include "support/clirun.h"
#include "support/convtest.h"
#include "support/faultinject/faultrun.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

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

// A run held by MAVO_STOP_CALL stops itself before the call picked for it, while the fault of MAVO_FAIL_CALL
// still fires at its own call: each counted on its own among the same calls. cat opens its files one after
// the other and writes each before it opens the next, so that what it wrote tells where it stopped.
TEST(FaultPreload, ARunStopsAtItsCallAndItsFaultFiresAtAnother) {
    const convtest::TempFolder temp;
    const fs::path dir = temp.Path() / "calls";
    fs::create_directory(dir);
    const fs::path trace = temp.Path() / "trace.txt";
    const fs::path out = temp.Path() / "out.txt";
    const fs::path err = temp.Path() / "stderr.txt";
    for (const char* name : {"start", "a", "b", "c"})
        std::ofstream(dir / name) << name << "\n";
    const std::string files = Quote((dir / "start").string()) + " " + Quote((dir / "a").string()) + " " +
                              Quote((dir / "b").string()) + " " + Quote((dir / "c").string());
    // After "start": a, b, c are the first, second and third open of the folder's files.
    const std::string command =
        "exec " + faultrun::StoppingAt({"open", 2, (dir / "*").string()}) +
        faultrun::WithFailingCall({"open:" + (dir / "start").string(), "open", 3, (dir / "*").string(), EIO},
                                  trace) +
        "cat " + files + " >" + Quote(out.string()) + " 2>" + Quote(err.string());
    const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
    const bool stopped = WIFSTOPPED(status);
    if (!stopped)
        ::kill(pid, SIGKILL);
    ASSERT_TRUE(stopped) << convtest::ReadText(err) << convtest::ReadText(trace);
    // Held before its open of b: a is written, b is not.
    EXPECT_EQ(convtest::ReadText(out), "start\na\n");
    EXPECT_NE(convtest::ReadText(trace).find("signal " + std::to_string(SIGSTOP) + " to " + std::to_string(pid) +
                                             " at open 2 after open " + (dir / "start").string() + ": " +
                                             (dir / "b").string() + "\n"),
              std::string::npos)
        << convtest::ReadText(trace);
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // Let go on, it made its open of b; that of c failed as a disk's EIO fails it.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(convtest::ReadText(out), "start\na\nb\n");
    EXPECT_NE(convtest::ReadText(err).find("Input/output error"), std::string::npos) << convtest::ReadText(err);
    EXPECT_NE(convtest::ReadText(trace).find("failed open 3 after open " + (dir / "start").string() + ": " +
                                             (dir / "c").string() + "\n"),
              std::string::npos)
        << convtest::ReadText(trace);
}

} // namespace
