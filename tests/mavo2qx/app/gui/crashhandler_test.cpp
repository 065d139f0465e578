// The crash reporter: a fatal signal or an uncaught exception leaves a report in the report folder, and
// the process still ends the way it would have.
#include "app/gui/crashhandler.h"
#include "buildversion.h"
#include "support/convtest.h"

#include <csignal>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The text of the one report in the folder; empty when there is not exactly one.
std::string OnlyReport(const fs::path& folder) {
    std::string text;
    int count = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        text = convtest::ReadText(entry.path());
        ++count;
    }
    return count == 1 ? text : std::string();
}

[[noreturn]] void Die(const std::string& why) {
    std::fputs(why.c_str(), stderr);
    std::_Exit(3);
}

void InstallOrDie(const fs::path& folder) {
    std::string error;
    if (!InstallCrashHandler(folder, error))
        Die(error);
}

TEST(CrashHandler, AFatalSignalLeavesAReport) {
    // The child is forked where it stands, so it writes into this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    convtest::TempFolder temp;
    const fs::path folder = temp.Path() / "crashRptReport";
    EXPECT_EXIT(
        {
            InstallOrDie(folder);
            // A worker thread registered with the reporter faults.
            std::thread worker([] {
                const CCrashThreadScope scope;
                std::raise(SIGSEGV);
            });
            worker.join();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    const std::string report = OnlyReport(folder);
    EXPECT_NE(report.find("MavoToQX v " MAVO2QX_VERSION " Error Report"), std::string::npos) << report;
    EXPECT_NE(report.find("reason: SIGSEGV"), std::string::npos) << report;
    EXPECT_NE(report.find("stack:"), std::string::npos) << report;
}

TEST(CrashHandler, AnUncaughtExceptionLeavesAReport) {
    // The child is forked where it stands, so it writes into this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    convtest::TempFolder temp;
    const fs::path folder = temp.Path() / "crashRptReport";
    EXPECT_EXIT(
        {
            InstallOrDie(folder);
            std::thread([] { throw std::runtime_error("lost"); }).join();
        },
        ::testing::KilledBySignal(SIGABRT), "");
    const std::string report = OnlyReport(folder);
    EXPECT_NE(report.find("uncaught exception of type std::runtime_error"), std::string::npos) << report;
}

TEST(CrashHandler, AFolderThatCannotBeMadeIsAnError) {
    convtest::TempFolder temp;
    const fs::path file = temp.Path() / "file";
    std::ofstream(file) << "x";
    std::string error;
    EXPECT_FALSE(InstallCrashHandler(file / "crashRptReport", error));
    EXPECT_NE(error.find("crashRptReport"), std::string::npos);
}

} // namespace
