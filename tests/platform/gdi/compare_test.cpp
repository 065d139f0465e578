// The drawing layer against Wine's GDI: every replay script under scripts/ drawn by gdi-replay over our
// layer and by its Windows build over Wine's GDI, pixel by pixel (gdi-compare.py). Of the pixels either
// side changed, scripts without text must agree on 99.9% each and 99.99% together, scripts with text on 97%.
// What the calls return must agree too. One test for the whole set, so that only one process ever makes
// the Wine prefix. Where wine and the MinGW-w64 compiler are installed (make test installs them) the test
// runs; it is skipped only on a machine without them.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

// Runs a shell command; its standard output and whether it exited with status 0.
std::pair<std::string, bool> run(const std::string& command) {
    std::string out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return {"cannot start: " + command, false};
    }
    std::array<char, 4096> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
        out += buffer.data();
    }
    return {out, pclose(pipe) == 0};
}

struct Result {
    std::string kind; // "figure" or "text"
    std::string name;
    double share = 0;
    long changed = 0;
    long differing = 0;
};

TEST(WineComparison, ScriptsAgreeWithWinesGdi) {
    if (std::system("command -v wine >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "wine is not installed (the README's test command installs it)";
    }
    if (!fs::exists(GDI_REPLAY_EXE)) {
        // With the cross compiler at hand a missing Windows build is a fault of the run, not a reason to
        // skip: make test builds it before the tests.
        ASSERT_NE(std::system("command -v " MINGW_CXX " >/dev/null 2>&1"), 0)
            << GDI_REPLAY_EXE << " is missing although " MINGW_CXX " is installed: run make build-mingw";
        GTEST_SKIP() << GDI_REPLAY_EXE << " is missing: the Windows build (make build-mingw) makes it";
    }
    std::vector<std::string> scripts;
    for (const auto& entry : fs::directory_iterator(GDI_SCRIPTS)) {
        if (entry.path().extension() == ".txt") {
            scripts.push_back(entry.path().string());
        }
    }
    ASSERT_FALSE(scripts.empty());
    std::string command = quoted(PYTHON) + " " + quoted(GDI_COMPARE) + " --native " + quoted(GDI_REPLAY) +
                          " --exe " + quoted(GDI_REPLAY_EXE) + " --prefix " + quoted(GDI_PREFIX) + " --out " +
                          quoted(GDI_COMPARE_OUT);
    for (const std::string& s : scripts) {
        command += " " + quoted(s);
    }
    const auto [output, ok] = run(command);
    ASSERT_TRUE(ok) << output;

    std::vector<Result> results;
    size_t result_lines = 0;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string kind;
        std::string name;
        words >> kind >> name;
        if (kind == "results") {
            // What the calls returned: sizes, boxes, objects made or refused.
            long calls_differing = -1;
            words >> calls_differing;
            EXPECT_EQ(calls_differing, 0) << name << ": calls return other results than Wine's:\n" << output;
            ++result_lines;
            continue;
        }
        Result r{kind, name};
        if (words >> r.share >> r.changed >> r.differing && (r.kind == "figure" || r.kind == "text")) {
            results.push_back(r);
        }
    }
    ASSERT_EQ(results.size(), scripts.size()) << output;
    ASSERT_EQ(result_lines, scripts.size()) << output;
    long changed = 0;
    long differing = 0;
    for (const Result& r : results) {
        EXPECT_GT(r.changed, 0) << r.name << " draws nothing";
        const double agree = 100.0 * double(r.changed - r.differing) / double(std::max(r.changed, 1L));
        if (r.kind == "figure") {
            EXPECT_GE(agree, 99.9) << r.name << ": " << r.differing << " of " << r.changed
                                   << " pixels differ; see " << GDI_COMPARE_OUT << "/diff";
            changed += r.changed;
            differing += r.differing;
        } else {
            EXPECT_GE(agree, 97.0) << r.name << ": " << r.differing << " of " << r.changed
                                   << " pixels differ; see " << GDI_COMPARE_OUT << "/diff";
        }
    }
    ASSERT_GT(changed, 0);
    EXPECT_GE(100.0 * double(changed - differing) / double(changed), 99.99)
        << differing << " of " << changed << " pixels of the scripts without text differ";
    std::cout << output;
}

} // namespace
