// Loading a generated source project against a bare pugixml parse of the same files, at three sizes to show
// how loading grows with the number of parts.
//
//   BM_LoadProject/<screens>  CMavo on the project, LoadPrjFile. The loaded project is destroyed outside the
//                             measured time: freeing it is not loading it.
//   BM_BareParse/<screens>    pugi::xml_document::load_file with pugixml's default options, as a user of
//                             pugixml parses a file, on the project file and every screen file; each document
//                             is dropped before the next file is parsed.
//   BM_LoadThenParse/<screens> the two in turns, one load then one parse, timed apart. On a busy machine the
//                             two runs above meet different loads; the pairs meet the same, and the ratio of
//                             their medians is the figure to go by.
//
// All read every file from disk (the page cache) in every iteration. After the runs the program prints per
// size, from the paired runs: the median CPU times and their ratio (the goal is at most 2), the parts loaded
// per second, the time per part (flat when loading grows linearly with the parts), the heap the loaded
// project holds, the page faults per load (none once the process reuses the memory of earlier loads; a
// first load takes one per page it fills, which costs tens of microseconds on some virtual machines) and
// the peak resident size of the process so far.
#include "foundation/mavo.h"
#include "foundation/tempdir.h"
#include "posixfile/standardfds.h"
#include "prjgen.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <map>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <sys/resource.h>

namespace fs = std::filesystem;

namespace {

constexpr int kPartsPerScreen = 100;
constexpr int kSizes[] = {125, 250, 500}; // screens

struct Generated {
    fs::path dir;
    PrjGenResult result;
    std::vector<fs::path> files; // project file and screen files
};

// One generated project per size, written once into a private folder that lives until the program ends.
const Generated& Project(int screens) {
    static std::optional<CTempDir> root;
    static std::map<int, Generated> projects;
    if (!root) {
        std::error_code ec;
        root = CTempDir::Create("mavo-bench", ec);
        if (!root) {
            std::fprintf(stderr, "no temporary folder: %s\n", ec.message().c_str());
            std::exit(1);
        }
    }
    auto it = projects.find(screens);
    if (it == projects.end()) {
        Generated g;
        g.dir = root->Path() / std::to_string(screens);
        PrjGenOptions options;
        options.screens = screens;
        options.partsPerScreen = kPartsPerScreen;
        options.outDir = g.dir;
        std::string error;
        if (!GenerateMavoProject(options, g.result, error)) {
            std::fprintf(stderr, "prjgen: %s\n", error.c_str());
            std::exit(1);
        }
        g.files.push_back(g.result.projectFile);
        for (const auto& entry : fs::directory_iterator(g.dir / "screens")) {
            g.files.push_back(entry.path());
        }
        it = projects.emplace(screens, std::move(g)).first;
    }
    return it->second;
}

rusage Usage() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage;
}

// The CPU time of the calling thread, as the benchmark library measures it.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// What the table after the runs shows, by number of screens.
struct Figures {
    double loadSeconds = 0;  // median of the paired runs
    double parseSeconds = 0; // median of the paired runs
    double heldMB = 0;
    double faultsPerLoad = 0;
    double peakRssMB = 0;
};
std::map<int, Figures> g_figures;

// Loads the project into `mavo`; the heap it holds afterwards and the page faults it took are added to the
// given figures.
bool Load(const Generated& project, std::optional<CMavo>& mavo, std::size_t& held, long& faults) {
    const std::size_t before = mallinfo2().uordblks;
    const long faultsBefore = Usage().ru_minflt;
    mavo.emplace(project.dir);
    if (mavo->LoadPrjFile(project.result.projectFile) != 0) {
        return false;
    }
    faults += Usage().ru_minflt - faultsBefore;
    held = mallinfo2().uordblks - before;
    benchmark::DoNotOptimize(mavo->m_parts);
    return true;
}

bool BareParse(const Generated& project) {
    for (const fs::path& file : project.files) {
        pugi::xml_document doc;
        if (!doc.load_file(file.c_str())) {
            return false;
        }
        benchmark::DoNotOptimize(doc);
    }
    return true;
}

void BM_LoadProject(benchmark::State& state) {
    const int screens = static_cast<int>(state.range(0));
    const Generated& project = Project(screens);
    std::optional<CMavo> mavo;
    std::size_t held = 0;
    long faults = 0;
    for (auto _ : state) {
        if (!Load(project, mavo, held, faults)) {
            state.SkipWithError("the generated project does not load");
            return;
        }
        state.PauseTiming();
        mavo.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * project.result.parts);
    state.SetBytesProcessed(state.iterations() * project.result.bytes);
    state.counters["parts"] = static_cast<double>(project.result.parts);
    state.counters["held_MB"] = static_cast<double>(held) / (1 << 20);
    state.counters["faults"] = static_cast<double>(faults) / static_cast<double>(state.iterations());
    state.counters["peak_rss_MB"] = static_cast<double>(Usage().ru_maxrss) / 1024;
}

void BM_BareParse(benchmark::State& state) {
    const Generated& project = Project(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (!BareParse(project)) {
            state.SkipWithError("a generated file does not parse");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * project.result.parts);
    state.SetBytesProcessed(state.iterations() * project.result.bytes);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void BM_LoadThenParse(benchmark::State& state) {
    const int screens = static_cast<int>(state.range(0));
    const Generated& project = Project(screens);
    std::optional<CMavo> mavo;
    std::size_t held = 0;
    long faults = 0;
    std::vector<double> loads;
    std::vector<double> parses;
    for (auto _ : state) {
        const double start = ThreadSeconds();
        if (!Load(project, mavo, held, faults)) {
            state.SkipWithError("the generated project does not load");
            return;
        }
        loads.push_back(ThreadSeconds() - start);
        mavo.reset();
        const double parseStart = ThreadSeconds();
        if (!BareParse(project)) {
            state.SkipWithError("a generated file does not parse");
            return;
        }
        parses.push_back(ThreadSeconds() - parseStart);
    }
    Figures& figures = g_figures[screens];
    figures.loadSeconds = Median(loads);
    figures.parseSeconds = Median(parses);
    figures.heldMB = static_cast<double>(held) / (1 << 20);
    figures.faultsPerLoad = static_cast<double>(faults) / static_cast<double>(state.iterations());
    figures.peakRssMB = static_cast<double>(Usage().ru_maxrss) / 1024;
    state.counters["load_ms"] = figures.loadSeconds * 1e3;
    state.counters["parse_ms"] = figures.parseSeconds * 1e3;
    state.counters["ratio"] = figures.loadSeconds / figures.parseSeconds;
}

BENCHMARK(BM_LoadProject)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2])->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareParse)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2])->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadThenParse)
    ->Arg(kSizes[0])
    ->Arg(kSizes[1])
    ->Arg(kSizes[2])
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    mavo::posixfile::OpenClosedStandardDescriptors();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf(
        "\nMedian CPU time of a load and of a bare parse taken in turns. Both parse with pugixml's\n"
        "default flags (pugi::parse_default, encoding detected): the bare parse by load_file on each\n"
        "file, the reader from its own read of the same file, in place. Both read every file, from the\n"
        "page cache, in every run.\n"
        "screens  parts  load ms  parse ms  load/parse (goal <= 2)  parts/s  load us/part  held MB"
        "  faults/load  peak RSS MB\n");
    for (const int screens : kSizes) {
        const auto it = g_figures.find(screens);
        if (it == g_figures.end() || it->second.loadSeconds <= 0 || it->second.parseSeconds <= 0) {
            continue;
        }
        const Figures& f = it->second;
        const double parts = static_cast<double>(Project(screens).result.parts);
        std::printf("%7d  %5.0f  %7.1f  %8.1f  %22.2f  %7.0f  %12.3f  %7.1f  %14.0f  %11.1f\n", screens,
                    parts, f.loadSeconds * 1e3, f.parseSeconds * 1e3, f.loadSeconds / f.parseSeconds,
                    parts / f.loadSeconds, f.loadSeconds / parts * 1e6, f.heldMB, f.faultsPerLoad,
                    f.peakRssMB);
    }
    benchmark::Shutdown();
    return 0;
}
