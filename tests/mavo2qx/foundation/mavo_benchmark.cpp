// Loading a generated source project: parts per second, the memory the loaded project holds, and the time
// against a bare pugixml parse of the same files, at three sizes to show how it grows.
//
//   BM_LoadProject/<screens>   CMavo on the project, LoadPrjFile
//   BM_BareParse/<screens>     pugi::xml_document::load_file of the project file and every screen file, each
//                              document dropped before the next is parsed
//   BM_BareParseKept/<screens> the same, every document kept until all are parsed, as a loaded project is
//
// After the runs the program prints, per size, the ratios of the CPU times (the goal is at most 2 against
// the bare parse) and the time per part, which stays flat when loading grows linearly. Where touching new
// memory is slow (virtual machines), the first two differ by that cost; the kept parse pays it as loading
// does.
#include "foundation/mavo.h"
#include "foundation/tempdir.h"
#include "prjgen.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <malloc.h>
#include <map>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <sys/resource.h>

namespace fs = std::filesystem;

namespace {

constexpr int kPartsPerScreen = 100;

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

void BM_LoadProject(benchmark::State& state) {
    const Generated& project = Project(static_cast<int>(state.range(0)));
    std::size_t held = 0;
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        CMavo mavo(project.dir);
        if (mavo.LoadPrjFile(project.result.projectFile) != 0) {
            state.SkipWithError("the generated project does not load");
            return;
        }
        held = mallinfo2().uordblks - before;
        benchmark::DoNotOptimize(mavo.m_parts);
    }
    state.SetItemsProcessed(state.iterations() * project.result.parts);
    state.SetBytesProcessed(state.iterations() * project.result.bytes);
    state.counters["parts"] = static_cast<double>(project.result.parts);
    state.counters["held_MB"] = static_cast<double>(held) / (1 << 20);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024;
}

void BM_BareParse(benchmark::State& state) {
    const Generated& project = Project(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (const fs::path& file : project.files) {
            pugi::xml_document doc;
            if (!doc.load_file(file.c_str())) {
                state.SkipWithError("a generated file does not parse");
                return;
            }
            benchmark::DoNotOptimize(doc);
        }
    }
    state.SetItemsProcessed(state.iterations() * project.result.parts);
    state.SetBytesProcessed(state.iterations() * project.result.bytes);
}

void BM_BareParseKept(benchmark::State& state) {
    const Generated& project = Project(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<pugi::xml_document> docs(project.files.size());
        for (std::size_t i = 0; i < project.files.size(); ++i) {
            if (!docs[i].load_file(project.files[i].c_str())) {
                state.SkipWithError("a generated file does not parse");
                return;
            }
        }
        benchmark::DoNotOptimize(docs);
    }
    state.SetItemsProcessed(state.iterations() * project.result.parts);
}

BENCHMARK(BM_LoadProject)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareParse)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareParseKept)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);

// Keeps the mean time of every run, so that main can compare the two benchmarks.
class Collector : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds; // by run name
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (!run.error_occurred && run.iterations > 0) {
                seconds[run.benchmark_name()] =
                    run.cpu_accumulated_time / static_cast<double>(run.iterations);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    std::printf("\nCPU time   screens  parts  load ms  parse ms  kept ms  load/parse (goal <= 2)  load/kept  "
                "load us/part\n");
    for (int screens : {125, 250, 500}) {
        const std::string suffix = "/" + std::to_string(screens);
        const auto load = collector.seconds.find("BM_LoadProject" + suffix);
        const auto parse = collector.seconds.find("BM_BareParse" + suffix);
        const auto kept = collector.seconds.find("BM_BareParseKept" + suffix);
        if (load == collector.seconds.end() || parse == collector.seconds.end() ||
            kept == collector.seconds.end()) {
            continue;
        }
        const double parts = static_cast<double>(screens) * kPartsPerScreen;
        std::printf("%19d  %5.0f  %7.1f  %8.1f  %7.1f  %22.2f  %9.2f  %12.3f\n", screens, parts,
                    load->second * 1e3, parse->second * 1e3, kept->second * 1e3, load->second / parse->second,
                    load->second / kept->second, load->second / parts * 1e6);
    }
    benchmark::Shutdown();
    return 0;
}
