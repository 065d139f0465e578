// Converts generated projects of 1x, 4x and 16x 50 screens of 100 parts (pictures aside) the way
// mavo2qx-cli does, and sets each beside a bare pugixml parse and save of the same files: the project file
// and every screen file loaded with load_file and written with save_file, as a user of pugixml would.
//
//   conversion_bench [--scales 1,4,16] [--runs N] [--callgrind]
//
// Per size it prints parts per second, the best time of N runs of both sides (wall clock and CPU), their
// ratio, and the peak memory of the conversion. Every measurement runs in a fresh process of this program
// (--measure), so the peak is that of one size and one side alone. The two sides take turns, three
// processes each, so that a burst of load on a shared machine falls on both. With --callgrind each side also
// runs once under valgrind's callgrind (sizes up to 4x), which counts the instructions of the measured work
// only: on a shared, loaded machine these counts repeat where times do not.
//
//   conversion_bench --measure convert|bare PROJECT.hmp WORKDIR RUNS
//
// is one measurement: it prints "wall-seconds cpu-seconds peak-kilobytes".
#include "app/core/conversionjob.h"
#include "benchclock.h"
#include "benchconversion.h"
#include "driver/converprj.h"
#include "foundation/datadirs.h"
#include "foundation/tempdir.h"
#include "posixfile/standardfds.h"
#include "prjgen.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <pugixml.hpp>
#include <spawn.h>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

const fs::path kDataDir = fs::path(MAVO_BINARY_DIR) / "share" / "mavo2qx";
constexpr int kScreensPerScale = 50;
constexpr int kPartsPerScreen = 100;
constexpr int kLargestCountedScale = 4;
constexpr int kTurns = 3;

using bench::Now;
using bench::Times;

[[noreturn]] void Die(const std::string& what) {
    std::fprintf(stderr, "conversion_bench: %s\n", what.c_str());
    std::exit(1);
}

// ---- One measurement, in a process of its own ----------------------------------------------------------

// The measured work of one run. Its name is what callgrind collects the instructions of
// (--toggle-collect), so it stays a function of its own.
[[gnu::noinline]] bool MeasuredRunConvert(CConverPrj& converter, const ConversionRequest& request) {
    CConversionJob job(converter, request, nullptr);
    const ConversionResult& result = job.Execute();
    if (!result.Succeeded)
        std::fprintf(stderr, "conversion failed: %s\n", result.FailureText.c_str());
    return result.Succeeded;
}

[[gnu::noinline]] bool MeasuredRunBare(const std::vector<std::pair<fs::path, fs::path>>& files) {
    for (const auto& [in, out] : files) {
        pugi::xml_document doc;
        if (!doc.load_file(in.c_str()) || !doc.save_file(out.c_str()))
            return false;
    }
    return true;
}

Times Best(const Times& a, const Times& b) {
    return {std::min(a.wall, b.wall), std::min(a.cpu, b.cpu)};
}

int Measure(std::string_view side, const fs::path& projectFile, const fs::path& work, int runs) {
    const fs::path out = work / "out";
    std::optional<Times> best;
    if (side == "convert") {
        // The history of the conversions goes into the run's own folder, the tables come from the build.
        setenv("XDG_STATE_HOME", (work / "state").c_str(), 1);
        if (!SetDataDir(kDataDir))
            Die("no data folder at " + kDataDir.string());
        const std::unique_ptr<CConverPrj> converter = bench::LoadedConverter(kDataDir);
        if (!converter)
            Die("the parts mapping table does not load");
        const ConversionRequest request = bench::RequestOf(projectFile, out, kDataDir);
        for (int run = 0; run < runs; ++run) {
            fs::create_directories(out);
            const Times start = Now();
            if (!MeasuredRunConvert(*converter, request))
                return 1;
            const Times end = Now();
            const Times took{end.wall - start.wall, end.cpu - start.cpu};
            best = best ? Best(*best, took) : took;
            fs::remove_all(out);
        }
    } else if (side == "bare") {
        std::vector<std::pair<fs::path, fs::path>> files = {{projectFile, out / projectFile.filename()}};
        for (const fs::directory_entry& entry : fs::directory_iterator(projectFile.parent_path() / "screens"))
            if (entry.path().extension() == ".hsc")
                files.emplace_back(entry.path(), out / "screens" / entry.path().filename());
        for (int run = 0; run < runs; ++run) {
            fs::create_directories(out / "screens");
            const Times start = Now();
            if (!MeasuredRunBare(files))
                Die("pugixml cannot parse or save a generated file");
            const Times end = Now();
            const Times took{end.wall - start.wall, end.cpu - start.cpu};
            best = best ? Best(*best, took) : took;
            fs::remove_all(out);
        }
    } else {
        Die("--measure takes convert or bare");
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%.6f %.6f %ld\n", best->wall, best->cpu, usage.ru_maxrss);
    return 0;
}

// ---- The driver: generation, child processes, the table ------------------------------------------------

// Runs a program with the given arguments and returns what it printed on stdout; nullopt when it could
// not start or did not exit with 0.
std::optional<std::string> Run(const std::vector<std::string>& args) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    if (spawned != 0)
        return std::nullopt;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return output;
}

struct Measurement {
    Times best;
    double peakMegabytes = 0.0;
};

Measurement MeasureInChild(const std::string& self, const char* side, const fs::path& projectFile,
                           const fs::path& work, int runs) {
    fs::create_directories(work);
    const std::optional<std::string> output =
        Run({self, "--measure", side, projectFile.string(), work.string(), std::to_string(runs)});
    if (!output)
        Die(std::string("the ") + side + " measurement failed");
    Measurement m;
    long peakKilobytes = 0;
    std::istringstream in(*output);
    if (!(in >> m.best.wall >> m.best.cpu >> peakKilobytes))
        Die("unreadable measurement: " + *output);
    m.peakMegabytes = static_cast<double>(peakKilobytes) / 1024.0;
    fs::remove_all(work);
    return m;
}

// The better times of two measurements, and the larger peak.
Measurement Best(const Measurement& a, const Measurement& b) {
    return {Best(a.best, b.best), std::max(a.peakMegabytes, b.peakMegabytes)};
}

// The instructions of one run of a side, counted by callgrind; nullopt when valgrind is not there.
std::optional<unsigned long long> CountInstructions(const std::string& self, const char* side,
                                                    const fs::path& projectFile, const fs::path& work) {
    fs::create_directories(work);
    const fs::path profile = work / "callgrind.out";
    const std::string function = std::string("*MeasuredRun") + (side[0] == 'c' ? "Convert" : "Bare") + "*";
    const std::optional<std::string> output =
        Run({"valgrind", "--tool=callgrind", "--toggle-collect=" + function,
             "--callgrind-out-file=" + profile.string(), "--log-file=" + (work / "valgrind.log").string(),
             self, "--measure", side, projectFile.string(), (work / "run").string(), "1"});
    std::optional<unsigned long long> count;
    std::ifstream in(profile);
    for (std::string line; output && std::getline(in, line);) {
        if (line.starts_with("totals: ") || line.starts_with("summary: ")) {
            unsigned long long value = 0;
            const char* begin = line.c_str() + line.find(' ') + 1;
            if (std::from_chars(begin, line.c_str() + line.size(), value).ec == std::errc())
                count = value;
        }
    }
    fs::remove_all(work);
    return count;
}

struct Row {
    int scale = 0;
    long long parts = 0;
    Measurement convert;
    Measurement bare;
    std::optional<unsigned long long> convertInstructions;
    std::optional<unsigned long long> bareInstructions;
};

void PrintTable(const std::vector<Row>& rows) {
    std::printf(
        "\nBest of the runs; times in ms, wall clock / CPU of the process. Goals: at least 20000 parts/s,\n"
        "within 5 times the bare parse and save, under 300 MB at 16x, time per part flat.\n\n");
    std::printf("scale   parts      convert ms         bare ms   parts/s (wall/CPU)   ratio (wall/CPU)  "
                "peak MB   us/part (CPU)\n");
    for (const Row& r : rows) {
        const double parts = static_cast<double>(r.parts);
        std::printf(
            "%4dx  %6lld  %7.0f / %6.0f  %6.0f / %5.0f  %8.0f / %8.0f  %7.2f / %6.2f  %8.1f  %14.2f\n",
            r.scale, r.parts, r.convert.best.wall * 1e3, r.convert.best.cpu * 1e3, r.bare.best.wall * 1e3,
            r.bare.best.cpu * 1e3, parts / r.convert.best.wall, parts / r.convert.best.cpu,
            r.convert.best.wall / r.bare.best.wall, r.convert.best.cpu / r.bare.best.cpu,
            r.convert.peakMegabytes, r.convert.best.cpu / parts * 1e6);
    }
    if (std::none_of(rows.begin(), rows.end(),
                     [](const Row& r) { return r.convertInstructions.has_value(); }))
        return;
    std::printf("\nInstructions of one run (callgrind)\n"
                "scale   convert           bare              ratio   convert per part\n");
    for (const Row& r : rows) {
        if (!r.convertInstructions || !r.bareInstructions)
            continue;
        std::printf("%4dx  %15llu  %15llu  %7.2f  %16.0f\n", r.scale, *r.convertInstructions,
                    *r.bareInstructions,
                    static_cast<double>(*r.convertInstructions) / static_cast<double>(*r.bareInstructions),
                    static_cast<double>(*r.convertInstructions) / static_cast<double>(r.parts));
    }
}

int Drive(const std::vector<int>& scales, int runs, bool callgrind) {
    std::error_code ec;
    std::optional<CTempDir> temp = CTempDir::Create("conversion-bench", ec);
    if (!temp)
        Die("no temporary folder: " + ec.message());
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::vector<Row> rows;
    for (const int scale : scales) {
        PrjGenOptions options;
        options.screens = kScreensPerScale * scale;
        options.partsPerScreen = kPartsPerScreen;
        options.outDir = temp->Path() / (std::to_string(scale) + "x") / "Bench";
        options.projectName = "Bench";
        PrjGenResult generated;
        std::string error;
        if (!GenerateMavoProject(options, generated, error))
            Die(error);
        Row row;
        row.scale = scale;
        row.parts = generated.parts;
        const fs::path work = temp->Path() / "work";
        for (int turn = 0; turn < kTurns; ++turn) {
            const Measurement bare = MeasureInChild(self, "bare", generated.projectFile, work, runs);
            const Measurement convert = MeasureInChild(self, "convert", generated.projectFile, work, runs);
            row.bare = turn == 0 ? bare : Best(row.bare, bare);
            row.convert = turn == 0 ? convert : Best(row.convert, convert);
        }
        // Counting takes some fifty times the run's time: the largest size is left to the clocks.
        if (callgrind && scale <= kLargestCountedScale) {
            row.bareInstructions = CountInstructions(self, "bare", generated.projectFile, work);
            row.convertInstructions = CountInstructions(self, "convert", generated.projectFile, work);
            if (!row.bareInstructions || !row.convertInstructions)
                std::fprintf(stderr, "conversion_bench: no instruction counts (is valgrind installed?)\n");
        }
        std::printf("%dx: %lld parts converted in %.0f ms (bare parse and save %.0f ms)\n", scale, row.parts,
                    row.convert.best.wall * 1e3, row.bare.best.wall * 1e3);
        std::fflush(stdout);
        rows.push_back(row);
        fs::remove_all(options.outDir.parent_path());
    }
    PrintTable(rows);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    mavo::posixfile::OpenClosedStandardDescriptors();
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.size() == 5 && args[0] == "--measure") {
        int runs = 0;
        std::from_chars(args[4].data(), args[4].data() + args[4].size(), runs);
        return Measure(args[1], args[2], args[3], std::max(runs, 1));
    }
    std::vector<int> scales = {1, 4, 16};
    int runs = 3;
    bool callgrind = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--callgrind") {
            callgrind = true;
        } else if (args[i] == "--scales" && i + 1 < args.size()) {
            const std::optional<std::vector<int>> counts = bench::CountsOf(args[++i]);
            if (!counts)
                Die("--scales takes sizes like 1,4,16");
            scales = *counts;
        } else if (args[i] == "--runs" && i + 1 < args.size()) {
            const std::optional<int> count = bench::CountOf(args[++i]);
            if (!count)
                Die("--runs takes a number of at least 1");
            runs = *count;
        } else {
            const bool help = args[i] == "--help" || args[i] == "-h";
            std::fprintf(help ? stdout : stderr,
                         "usage: conversion_bench [--scales 1,4,16] [--runs N] [--callgrind]\n");
            return help ? 0 : 2;
        }
    }
    return Drive(scales, runs, callgrind);
}
