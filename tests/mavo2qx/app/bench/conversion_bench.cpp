// Converts generated projects of 1x, 4x and 16x (50 screens of 100 parts each) and reports parts per second,
// the peak memory of the process and the ratio of the conversion's time to a bare pugixml parse and save of
// the same files. Scales run in ascending order, so the peak after a scale is the peak of that scale.
#include "app/core/conversionjob.h"
#include "driver/converprj.h"
#include "foundation/tempdir.h"
#include "prjgen.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <map>
#include <pugixml.hpp>
#include <sys/resource.h>

namespace fs = std::filesystem;

namespace {

const fs::path kDataDir = fs::path(MAVO_BINARY_DIR) / "share" / "mavo2qx";

struct Generated {
    fs::path projectFile;
    long long parts = 0;
};

// One private folder for all generated projects and conversions of the run.
const fs::path& WorkDir() {
    static std::optional<CTempDir> dir = [] {
        std::error_code ec;
        return CTempDir::Create("conversion-bench", ec);
    }();
    return dir->Path();
}

const Generated& Project(int scale) {
    static std::map<int, Generated> projects;
    Generated& project = projects[scale];
    if (project.projectFile.empty()) {
        PrjGenOptions options;
        options.screens = 50 * scale;
        options.partsPerScreen = 100;
        options.outDir = WorkDir() / ("x" + std::to_string(scale)) / "Bench";
        options.projectName = "Bench";
        PrjGenResult result;
        std::string error;
        if (!GenerateMavoProject(options, result, error))
            std::abort();
        project = {result.projectFile, result.parts};
    }
    return project;
}

double Seconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

// What a conversion cannot be faster than: every project and screen file parsed and saved once by pugixml.
double BareParseAndSave(const fs::path& projectDir) {
    const fs::path out = WorkDir() / "bare.xml";
    const auto start = std::chrono::steady_clock::now();
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(projectDir)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".hsc" && ext != ".hmp")
            continue;
        pugi::xml_document doc;
        doc.load_file(entry.path().c_str());
        doc.save_file(out.c_str(), "\t");
    }
    return Seconds(std::chrono::steady_clock::now() - start);
}

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

CConverPrj& Converter() {
    static CConverPrj converter(kDataDir);
    static const bool loaded = converter.LoadPartsMappingTable() == 0;
    if (!loaded)
        std::abort();
    return converter;
}

void BM_Convert(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    // The history of the conversions goes into the run's own folder.
    setenv("XDG_STATE_HOME", WorkDir().c_str(), 1);
    const Generated& project = Project(scale);
    CConverPrj& converter = Converter();
    // The best of three bare runs and of the conversions: what each costs without the noise of a busy
    // machine.
    double bare = BareParseAndSave(project.projectFile.parent_path());
    for (int i = 0; i < 2; ++i)
        bare = std::min(bare, BareParseAndSave(project.projectFile.parent_path()));
    const fs::path parent = WorkDir() / ("out" + std::to_string(scale));
    fs::create_directories(parent);

    double total = 0.0;
    double best = 0.0;
    int runs = 0;
    for (auto _ : state) {
        ConversionRequest request;
        request.SourcePrjFile = project.projectFile;
        request.TargetParent = parent;
        request.DataDir = kDataDir;
        CConversionJob job(converter, request, nullptr);
        const auto start = std::chrono::steady_clock::now();
        const ConversionResult& result = job.Execute();
        const double seconds = Seconds(std::chrono::steady_clock::now() - start);
        total += seconds;
        best = runs == 0 ? seconds : std::min(best, seconds);
        ++runs;
        if (!result.Succeeded) {
            state.SkipWithError(result.FailureText.c_str());
            break;
        }
        state.PauseTiming();
        fs::remove_all(result.ProjectDir);
        state.ResumeTiming();
    }
    if (runs == 0)
        return;
    state.counters["parts"] = static_cast<double>(project.parts);
    state.counters["parts_per_second"] = static_cast<double>(project.parts) * runs / total;
    state.counters["peak_MB"] = PeakMegabytes();
    state.counters["ratio_to_bare"] = best / bare;
}

BENCHMARK(BM_Convert)->Arg(1)->Arg(4)->Arg(16)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
