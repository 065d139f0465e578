// The shapes of real projects whose cost may grow faster than the project (make bench): a picture library,
// one picture listed many times, screen files named in another case than on the disk, one big screen, parts
// of one screen sharing one name, a report over 64 MiB, a large project file and a long project script. Each
// is generated with prjgen at 1x and 4x and converted the way mavo2qx-cli does it, and the whole of that is
// timed: the conversion job, and the report page's data (data.js) made from Report.xml when the job did not
// make it. For the long script the conversion of the script's text alone is timed as well, after the
// conversion: the fixed cost of a whole conversion would hide how that step grows. Four shapes time
// something else than a conversion:
//   addrupdate  the address update of a converted project whose screens and edited registers both grow,
//               the step alone (the conversion before it is not timed);
//   addrchain   the same step with edits in a chain, each new address the old one of the next edit, as a
//               user who shifts a block of registers by one types them (2,000 edits, and 8,000 at 4x);
//   history     deleting every other record of the conversion history (nothing is converted);
//   siblings    opening a drawing of many sibling elements with the drawing library (nothing is converted).
// Per shape it prints the time at both sizes and their ratio (linear growth gives about 4) beside its goal,
// the peak memory, and the sizes of Report.xml and data.js.
//
//   shape_bench [--shapes NAME,NAME,...] [--runs N] [--keep DIR]
//
// --keep DIR keeps what the last run of each shape and scale wrote, in DIR/<shape>-<scale>x (the new project
// under out/, the state folder under state/), so that the output of two builds can be compared.
//
// Every measurement runs in a child process of its own (fork), whose peak memory wait4 reports, so that
// no shape masks another. A child may use at most kChildMemoryLimit of address space and kChildCpuSeconds of
// processor time: a shape that blows up fails with its reason instead of taking the machine with it.
#include "app/core/addrupdate.h"
#include "app/core/conversionjob.h"
#include "app/core/history.h"
#include "app/core/reportpage.h"
#include "benchchild.h"
#include "benchclock.h"
#include "benchconversion.h"
#include "driver/converprj.h"
#include "foundation/datadirs.h"
#include "foundation/fileio.h"
#include "foundation/tempdir.h"
#include "foundation/xmlload.h"
#include "posixfile/standardfds.h"
#include "prjgen.h"
#include "siblingdrawing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kDataDir = fs::path(MAVO_BINARY_DIR) / "share" / "mavo2qx";
constexpr rlim_t kChildMemoryLimit = rlim_t{4} << 30;
constexpr rlim_t kChildCpuSeconds = 900;
constexpr int kScales[] = {1, 4};
constexpr double kRatioGoal = 5.0;             // of the time at 4x over the time at 1x, for every shape
constexpr double kAddrUpdateGoalSeconds = 2.0; // the address update at 4x

// What the child of a shape times.
enum class Timed {
    Conversion,    // the conversion and the report page's data
    AddrUpdate,    // the address update of the converted project, every register of its list edited
    AddrChain,     // the same, each register edited to the next one's address (in the list's order)
    HistoryDelete, // deleting every other record of a history of `size` records; nothing is converted
    Drawing,       // opening a drawing of `size` sibling elements through the drawing library
};

struct Shape {
    const char* name;
    const char* what;
    std::function<void(PrjGenOptions&, int scale)> make; // the project at a scale
    const char* unit;                                    // what the size counts
    std::function<long long(int scale)> size;
    Timed timed = Timed::Conversion;
    bool scriptStep = false; // the project script's conversion is timed alone too
};

const std::vector<Shape>& Shapes() {
    static const std::vector<Shape> shapes = {
        {"pictures", "picture library",
         [](PrjGenOptions& o, int k) {
             o.screens = 1;
             o.partsPerScreen = 10;
             o.pictures = 1000 * k;
         },
         "pictures", [](int k) { return 1000LL * k; }},
        {"repeated", "one 512x512 picture listed many times",
         [](PrjGenOptions& o, int k) {
             o.screens = 1;
             o.partsPerScreen = 10;
             o.pictures = 1;
             o.pictureUses = 40 * k;
             o.pictureSide = 512;
         },
         "entries", [](int k) { return 40LL * k; }},
        {"case", "screens named in another case",
         [](PrjGenOptions& o, int k) {
             o.screens = 1000 * k;
             o.partsPerScreen = 4;
             o.groupsPerScreen = 0;
             o.otherCase = true;
         },
         "screens", [](int k) { return 1000LL * k; }},
        {"bigscreen", "one screen of many parts",
         [](PrjGenOptions& o, int k) {
             o.screens = 1;
             o.partsPerScreen = 5000 * k;
         },
         "parts", [](int k) { return 5000LL * k; }},
        {"samenames", "parts of one screen named alike",
         [](PrjGenOptions& o, int k) {
             o.screens = 1;
             o.partsPerScreen = 1000 * k;
             o.groupsPerScreen = 0;
             o.sameNames = true;
         },
         "parts", [](int k) { return 1000LL * k; }},
        {"bigreport", "report over 64 MiB at 4x",
         [](PrjGenOptions& o, int k) {
             o.screens = 325 * k;
             o.partsPerScreen = 200;
         },
         "parts", [](int k) { return 65000LL * k; }},
        {"prjfile", "large project file (address library)",
         [](PrjGenOptions& o, int k) {
             o.screens = 10;
             o.partsPerScreen = 10;
             o.addresses = 120000 * k;
         },
         "addresses", [](int k) { return 120000LL * k; }},
        {"script", "one project script of many lines",
         [](PrjGenOptions& o, int k) {
             o.screens = 10;
             o.partsPerScreen = 10;
             o.projectScriptLines = 20000 * k;
         },
         "lines", [](int k) { return 20000LL * k; }, Timed::Conversion, true},
        // 25 screens of some 25 edited registers, and 100 of some 100 (the bench prints how many the report
        // lists): each screen holds every register, its size stays. At 4x the update of about 100 addresses
        // over a converted project of about 40 MB has a goal of its own.
        {"addrupdate", "address update, screens and edited registers both 4x",
         [](PrjGenOptions& o, int k) {
             o.screens = 25 * k;
             o.partsPerScreen = 404;
             o.systemRegisters = 25 * k;
         },
         "screens", [](int k) { return 25LL * k; }, Timed::AddrUpdate},
        // Two screens, each holding every register once (a word part in four addresses the next one).
        {"addrchain", "address update, edits in a chain",
         [](PrjGenOptions& o, int k) {
             o.screens = 2;
             o.partsPerScreen = 8000 * k + 4;
             o.systemRegisters = 2000 * k;
         },
         "edits", [](int k) { return 2000LL * k; }, Timed::AddrChain},
        {"history", "deleting every other record of the history", nullptr, "records",
         [](int k) { return 10000LL * k; }, Timed::HistoryDelete},
        {"siblings", "drawing of many sibling elements, opened", nullptr, "elements",
         bench::SiblingDrawingElements, Timed::Drawing},
    };
    return shapes;
}

using bench::Now;
using bench::Times;

[[noreturn]] void Die(const std::string& what) {
    std::fprintf(stderr, "shape_bench: %s\n", what.c_str());
    std::exit(1);
}

std::uintmax_t SizeOf(const fs::path& file) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    return ec ? 0 : size;
}

// True when `file` holds exactly what `model` holds (both small enough to read).
bool SameContent(const fs::path& file, const fs::path& model) {
    std::string a;
    std::string b;
    constexpr std::size_t kSmall = 1 << 16;
    return !ReadFileBytes(file, a, kSmall) && !ReadFileBytes(model, b, kSmall) && a == b;
}

// ---- One measurement, in the child ---------------------------------------------------------------------

// What the child measured: the timed step, the conversion job within it, the report's data; for the
// address update the converted project's size and the edits, for a script shape the script's step alone.
struct Measured {
    Times start;
    Times jobEnd;
    Times end;
    std::uintmax_t reportBytes = 0;
    std::uintmax_t dataBytes = 0;
    bool exported = false;
    std::uintmax_t projectBytes = 0;
    std::size_t edits = 0;
    Times step; // wall and CPU seconds of the script's conversion alone
};

// The bytes of the files of a folder and its subfolders.
std::uintmax_t FolderBytes(const fs::path& folder) {
    std::uintmax_t total = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError))
            total += SizeOf(it->path());
    }
    return total;
}

[[noreturn]] void Fail(int status, const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::_Exit(status);
}

// The conversion as mavo2qx-cli runs it; its project folder.
fs::path Convert(CConverPrj& converter, const fs::path& projectFile, const fs::path& work) {
    const ConversionRequest request = bench::RequestOf(projectFile, work / "out", kDataDir);
    fs::create_directories(request.TargetParent);
    CConversionJob job(converter, request, nullptr);
    const ConversionResult& result = job.Execute();
    if (!result.Succeeded)
        Fail(2, "conversion failed: " + result.FailureText);
    return result.ProjectDir;
}

// The conversion and the report page's data, as a user of mavo2qx-cli gets them.
Measured MeasureConversion(CConverPrj& converter, const fs::path& projectFile, const fs::path& work) {
    Measured m;
    m.start = Now();
    const fs::path project = Convert(converter, projectFile, work);
    m.jobEnd = Now();
    // The data of the report page: made by the job, or else from Report.xml as the command line makes it.
    const fs::path reportFolder = project / "ReportFile";
    m.exported = SameContent(reportFolder / "data.js", kDataDir / "HMI_Report" / "data.js");
    if (m.exported)
        ExportReportPage(project);
    m.end = Now();
    const bool noData = SameContent(reportFolder / "data.js", kDataDir / "HMI_Report" / "data.js");
    m.reportBytes = SizeOf(reportFolder / "Report.xml");
    m.dataBytes = noData ? 0 : SizeOf(reportFolder / "data.js");
    return m;
}

// The address update of the converted project as the dialog's worker runs it, with a new address typed for
// every register of the report's list: the replacement in the project's files, the marks in the report and
// the report saved. `chained`: each register takes the address of the one after it, the last a new one.
Measured MeasureAddrUpdate(CConverPrj& converter, const fs::path& projectFile, const fs::path& work,
                           bool chained) {
    const fs::path project = Convert(converter, projectFile, work);
    const fs::path reportFile = project / "ReportFile" / "Report.xml";
    Measured m;
    m.projectBytes = FolderBytes(project);
    m.start = Now();
    CReportDocument report;
    if (!report.Load(reportFile))
        Fail(4, "the report does not load: " + reportFile.string());
    AddrEditMap edits;
    int row = 0;
    for (const pugi::xml_node& reg : report.RegisterNode().children("Reg")) {
        edits[reg.text().get()] = {row, "LW" + std::to_string(9000 + row)};
        ++row;
    }
    if (edits.empty())
        Fail(4, "the converted project has no register to edit");
    if (chained)
        for (auto it = edits.begin(), next = std::next(it); next != edits.end(); it = next++)
            it->second.NewAddr = next->first;
    m.edits = edits.size();
    const AddrUpdateResult result = ApplyAddrEdits(converter, project, edits, report);
    if (result.replaceResult != 0 || !result.failures.empty())
        Fail(4, "the address update failed");
    for (const auto& [address, outcome] : result.outcomes)
        if (outcome != AddrEditOutcome::Applied)
            Fail(4, "the address update did not apply " + address);
    if (const std::error_code ec = report.SaveAs(reportFile))
        Fail(4, "the report cannot be saved: " + ec.message());
    m.end = m.jobEnd = Now();
    m.reportBytes = SizeOf(reportFile);
    return m;
}

// The conversion of the source project's initial script alone, by the converter that has just converted
// the project (its tables and connections loaded), as the conversion converts the project's script.
Times MeasureScriptStep(CConverPrj& converter, const fs::path& projectFile) {
    pugi::xml_document source;
    if (const std::string reason = LoadXmlOrReason(source, projectFile); !reason.empty())
        Fail(4, "the source project does not load: " + reason);
    const std::string script = source.child("project").child("Script").child("InitialAction").text().get();
    if (script.empty())
        Fail(4, "the source project has no initial script");
    const Times start = Now();
    const std::string converted = converter.ConverScriptText(script);
    const Times end = Now();
    if (converted.empty())
        Fail(4, "the script converts to nothing");
    return {end.wall - start.wall, end.cpu - start.cpu};
}

// Deleting every other record of a history of `records` records, as the history dialog saves it.
Measured MeasureHistoryDelete(long long records) {
    const fs::path file = HistoryFilePath();
    std::vector<_tagHistoryRecord> shown;
    shown.reserve(static_cast<std::size_t>(records));
    for (long long i = 0; i < records; ++i) {
        const std::string n = std::to_string(i);
        shown.push_back({"2024-05-23 10:00:00", "/home/user/projects/Line" + n + "/Line" + n + ".hmp",
                         "/home/user/projects/Line" + n + "_QX_1"});
    }
    if (!SaveHistoryRecord(shown, file))
        Fail(4, "the history cannot be written: " + file.string());
    std::vector<_tagHistoryRecord> kept;
    for (std::size_t i = 0; i < shown.size(); i += 2)
        kept.push_back(shown[i]);
    Measured m;
    m.start = Now();
    if (!SaveHistoryEdits(shown, kept, file))
        Fail(4, "the history edits cannot be saved");
    m.end = m.jobEnd = Now();
    return m;
}

// Prints "wall cpu job-wall job-cpu report-bytes data-bytes exported project-bytes edits step-wall step-cpu"
// on `out`; the exit status says whether the step succeeded.
[[noreturn]] void Measure(const Shape& shape, long long size, const fs::path& projectFile,
                          const fs::path& work, int out) {
    const rlimit memory{kChildMemoryLimit, kChildMemoryLimit};
    const rlimit cpu{kChildCpuSeconds, kChildCpuSeconds};
    setrlimit(RLIMIT_AS, &memory);
    setrlimit(RLIMIT_CPU, &cpu);
    setenv("XDG_STATE_HOME", (work / "state").c_str(), 1);
    if (shape.timed == Timed::Drawing)
        bench::MeasureSiblingDrawing(size, work, out);
    if (!SetDataDir(kDataDir))
        Die("no data folder at " + kDataDir.string());
    const std::unique_ptr<CConverPrj> converter = bench::LoadedConverter(kDataDir);
    if (!converter)
        Die("the parts mapping table does not load");

    Measured m;
    switch (shape.timed) {
    case Timed::Conversion:
        m = MeasureConversion(*converter, projectFile, work);
        if (shape.scriptStep)
            m.step = MeasureScriptStep(*converter, projectFile);
        break;
    case Timed::AddrUpdate:
    case Timed::AddrChain:
        m = MeasureAddrUpdate(*converter, projectFile, work, shape.timed == Timed::AddrChain);
        break;
    case Timed::HistoryDelete:
        m = MeasureHistoryDelete(size);
        break;
    case Timed::Drawing: // measured above
        break;
    }
    const std::string line =
        std::to_string(m.end.wall - m.start.wall) + " " + std::to_string(m.end.cpu - m.start.cpu) + " " +
        std::to_string(m.jobEnd.wall - m.start.wall) + " " + std::to_string(m.jobEnd.cpu - m.start.cpu) +
        " " + std::to_string(m.reportBytes) + " " + std::to_string(m.dataBytes) + " " +
        (m.exported ? "1" : "0") + " " + std::to_string(m.projectBytes) + " " + std::to_string(m.edits) +
        " " + std::to_string(m.step.wall) + " " + std::to_string(m.step.cpu) + "\n";
    if (write(out, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        std::_Exit(3);
    std::_Exit(0);
}

// ---- The driver ------------------------------------------------------------------------------------------

struct Measurement {
    bool ok = false;
    std::string failure; // why not, when not ok
    Times took;
    Times job; // of the conversion job alone
    double peakMegabytes = 0.0;
    double reportMegabytes = 0.0;
    double dataMegabytes = 0.0;    // 0 when the page has no data
    bool exported = false;         // data.js was made after the job
    double projectMegabytes = 0.0; // the converted project, for the address update
    long long edits = 0;           // the addresses the update edited
    Times step;                    // the script's conversion alone, for a script shape
};

// One run of a shape at one scale: the project it works on, the folder it works in, and where what it wrote
// is kept (empty: nowhere).
struct Run {
    const Shape* shape;
    long long size;
    fs::path projectFile;
    fs::path work;
    fs::path keep;
};

Measurement MeasureInChild(const Run& run) {
    const fs::path& work = run.work;
    fs::remove_all(work);
    fs::create_directories(work);
    const bench::ChildRun child =
        bench::RunInChild([&](int out) { Measure(*run.shape, run.size, run.projectFile, work, out); });
    Measurement m;
    m.peakMegabytes = child.peakMegabytes;
    if (!run.keep.empty()) {
        fs::remove_all(run.keep);
        fs::create_directories(run.keep.parent_path());
        fs::copy(work, run.keep, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
    fs::remove_all(work);
    if (!child.ok) {
        m.failure = child.failure;
        return m;
    }
    const std::string& output = child.output;
    double reportBytes = 0.0;
    double dataBytes = 0.0;
    int exported = 0;
    double projectBytes = 0.0;
    std::istringstream in(output);
    if (!(in >> m.took.wall >> m.took.cpu >> m.job.wall >> m.job.cpu >> reportBytes >> dataBytes >>
          exported >> projectBytes >> m.edits >> m.step.wall >> m.step.cpu))
        Die("unreadable measurement: " + output);
    m.projectMegabytes = projectBytes / (1024.0 * 1024.0);
    m.ok = true;
    m.reportMegabytes = reportBytes / (1024.0 * 1024.0);
    m.dataMegabytes = dataBytes / (1024.0 * 1024.0);
    m.exported = exported != 0;
    return m;
}

// The best time of the runs and the largest peak; the first failure ends the runs.
Measurement MeasureRuns(const Run& one, int runs) {
    Measurement best;
    for (int run = 0; run < runs; ++run) {
        Measurement m = MeasureInChild(one);
        if (!m.ok)
            return m;
        if (run == 0 || m.took.wall < best.took.wall) {
            const double peak = std::max(best.peakMegabytes, m.peakMegabytes);
            best = m;
            best.peakMegabytes = peak;
        } else {
            best.peakMegabytes = std::max(best.peakMegabytes, m.peakMegabytes);
        }
    }
    return best;
}

template <typename... Args>
std::string Format(const char* format, Args... args) {
    char text[160];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

std::string Cell(const Measurement& m, double value, const char* format) {
    if (!m.ok)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

void PrintTable(const std::vector<std::pair<const Shape*, std::vector<Measurement>>>& rows) {
    std::printf(
        "\nBest of the runs: seconds of wall clock of what the shape times (the whole conversion with the\n"
        "report page's data; the address update alone for addrupdate and addrchain, the deletion for\n"
        "history, the opening of the drawing for siblings), their ratio 4x/1x beside its goal, the ratio\n"
        "of the processor times (which other work on the machine disturbs less) and that of the conversion\n"
        "job alone; for script the notes give the script's conversion alone. Goals: 4x/1x at most %.0f for\n"
        "every shape, 260,000 parts under 300 MB, data.js at most twice the size of Report.xml, the\n"
        "address update at 4x (100 edits over the converted project) under %.0f s.\n\n",
        kRatioGoal, kAddrUpdateGoalSeconds);
    std::printf("%-10s %-10s %7s %7s %6s %-7s %6s %6s %7s %7s %9s %10s %8s  %s\n", "shape", "unit", "1x s",
                "4x s", "4x/1x", "goal", "CPU", "job", "1x MB", "4x MB", "Report MB", "data.js MB",
                "data/rep", "notes");
    const auto ratio = [](double four, double one) { return four / std::max(one, 1e-6); };
    for (const auto& [shape, m] : rows) {
        const Measurement& one = m[0];
        const Measurement& four = m[1];
        std::string notes;
        for (std::size_t i = 0; i < m.size(); ++i) {
            const std::string scale = std::to_string(kScales[i]) + "x";
            if (!m[i].ok)
                notes += scale + " failed: " + m[i].failure + "; ";
            else if (shape->timed != Timed::Conversion)
                continue;
            else if (m[i].dataMegabytes == 0.0)
                notes += scale + " page without data; ";
            else if (m[i].exported)
                notes += scale + " data.js made after the job; ";
        }
        const bool both = one.ok && four.ok;
        if (shape->timed == Timed::AddrUpdate && four.ok)
            notes += Format("4x: %lld edits over %.1f MB in %.2f s, goal < %.0f s %s; ", four.edits,
                            four.projectMegabytes, four.took.wall, kAddrUpdateGoalSeconds,
                            four.took.wall < kAddrUpdateGoalSeconds ? "ok" : "NO");
        if (shape->scriptStep && both)
            notes += Format("script step alone %.3f s, %.3f s, 4x/1x %.2f; ", one.step.wall, four.step.wall,
                            ratio(four.step.wall, one.step.wall));
        const double wallRatio = both ? ratio(four.took.wall, one.took.wall) : 0.0;
        char goal[16];
        std::snprintf(goal, sizeof goal, "<=%.0f %s", kRatioGoal,
                      !both                     ? "-"
                      : wallRatio <= kRatioGoal ? "ok"
                                                : "NO");
        std::printf(
            "%-10s %-10s %7s %7s %6s %-7s %6s %6s %7s %7s %9s %10s %8s  %s\n", shape->name, shape->unit,
            Cell(one, one.took.wall, "%.2f").c_str(), Cell(four, four.took.wall, "%.2f").c_str(),
            both ? Cell(four, wallRatio, "%.2f").c_str() : "-", goal,
            both ? Cell(four, ratio(four.took.cpu, one.took.cpu), "%.2f").c_str() : "-",
            both ? Cell(four, ratio(four.job.cpu, one.job.cpu), "%.2f").c_str() : "-",
            Cell(one, one.peakMegabytes, "%.0f").c_str(), Cell(four, four.peakMegabytes, "%.0f").c_str(),
            Cell(four, four.reportMegabytes, "%.1f").c_str(), Cell(four, four.dataMegabytes, "%.1f").c_str(),
            four.ok && four.reportMegabytes > 0 && four.dataMegabytes > 0
                ? Cell(four, four.dataMegabytes / four.reportMegabytes, "%.2f").c_str()
                : "-",
            notes.c_str());
    }
}

std::vector<const Shape*> ParseShapes(std::string_view text) {
    std::vector<const Shape*> chosen;
    for (const std::string_view name : bench::SplitList(text)) {
        const auto found = std::find_if(Shapes().begin(), Shapes().end(),
                                        [&](const Shape& shape) { return name == shape.name; });
        if (found == Shapes().end())
            Die("no shape named " + std::string(name));
        chosen.push_back(&*found);
    }
    return chosen;
}

int Drive(const std::vector<const Shape*>& shapes, int runs, const fs::path& keep) {
    std::error_code ec;
    std::optional<CTempDir> temp = CTempDir::Create("shape-bench", ec);
    if (!temp)
        Die("no temporary folder: " + ec.message());
    std::vector<std::pair<const Shape*, std::vector<Measurement>>> rows;
    for (const Shape* shape : shapes) {
        std::vector<Measurement> measured;
        for (const int scale : kScales) {
            PrjGenResult generated;
            if (shape->make) {
                PrjGenOptions options;
                shape->make(options, scale);
                options.outDir = temp->Path() / "source" / "Shape";
                options.projectName = "Shape";
                std::string error;
                fs::remove_all(options.outDir.parent_path());
                if (!GenerateMavoProject(options, generated, error))
                    Die(error);
            }
            const fs::path kept = keep.empty()
                                      ? fs::path()
                                      : keep / (std::string(shape->name) + "-" + std::to_string(scale) + "x");
            const Measurement m = MeasureRuns(
                {shape, shape->size(scale), generated.projectFile, temp->Path() / "work", kept}, runs);
            std::printf("%s (%s) %dx, %lld %s: ", shape->name, shape->what, scale, shape->size(scale),
                        shape->unit);
            if (m.ok) {
                std::printf(
                    "%.2f s (CPU %.2f s; the job %.2f s, CPU %.2f s), peak %.0f MB, Report.xml %.1f MB, "
                    "data.js %.1f MB%s",
                    m.took.wall, m.took.cpu, m.job.wall, m.job.cpu, m.peakMegabytes, m.reportMegabytes,
                    m.dataMegabytes, m.exported ? " (made after the job)" : "");
                if (shape->timed == Timed::AddrUpdate || shape->timed == Timed::AddrChain)
                    std::printf(", %lld edits over a converted project of %.1f MB", m.edits,
                                m.projectMegabytes);
                if (shape->scriptStep)
                    std::printf(", the script's conversion alone %.3f s (CPU %.3f s)", m.step.wall,
                                m.step.cpu);
                std::printf("\n");
            } else
                std::printf("failed: %s, peak %.0f MB\n", m.failure.c_str(), m.peakMegabytes);
            std::fflush(stdout);
            measured.push_back(m);
        }
        fs::remove_all(temp->Path() / "source");
        rows.emplace_back(shape, std::move(measured));
    }
    PrintTable(rows);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    mavo::posixfile::OpenClosedStandardDescriptors();
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    std::vector<const Shape*> shapes;
    for (const Shape& shape : Shapes())
        shapes.push_back(&shape);
    int runs = 2;
    fs::path keep;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--shapes" && i + 1 < args.size()) {
            shapes = ParseShapes(args[++i]);
        } else if (args[i] == "--runs" && i + 1 < args.size()) {
            const std::optional<int> count = bench::CountOf(args[++i]);
            if (!count)
                Die("--runs takes a number of at least 1");
            runs = *count;
        } else if (args[i] == "--keep" && i + 1 < args.size()) {
            keep = fs::absolute(fs::path(args[++i]));
        } else {
            std::string names;
            for (const Shape& shape : Shapes())
                names += std::string(names.empty() ? "" : ",") + shape.name;
            const bool help = args[i] == "--help" || args[i] == "-h";
            std::fprintf(help ? stdout : stderr, "usage: shape_bench [--shapes %s] [--runs N] [--keep DIR]\n",
                         names.c_str());
            return help ? 0 : 2;
        }
    }
    return Drive(shapes, runs, keep);
}
