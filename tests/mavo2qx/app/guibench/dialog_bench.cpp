// How fast the main dialog shows a conversion's report, how much memory it takes for it, and whether it
// stays responsive meanwhile, set beside the same conversion without a dialog. Generated projects of 120
// parts per screen; 2000 screens are 240,000 parts, the size of a large plant.
//
//   dialog_bench [--screens 75,300,2000] [--runs N] [--language 0|1] [--shots FOLDER]
//
// Each measurement runs in a child process of its own, whose peak memory wait4 reports:
//   CLI      the conversion job alone, as mavo2qx-cli runs it;
//   dialog   the dialog on Qt's offscreen platform from the start button until it shows the whole result
//            (every row, the summary, the panes) and has taken the worker's end;
//   history  a new dialog that opens the same report from the history until it shows the whole report.
// Per size it prints the rows of the All page, the best of N runs, and the goals of the dialog beside what
// it measured: the full result within twice the CLI's time, under three times the CLI's memory, and the
// event loop never kept from turning for more than 100 ms (a 5 ms timer that could not run). With --shots
// the dialog is saved as pictures there (dialog-PARTS-LANGUAGE-PAGE.png) to be looked at.
#include "app/bench/benchchild.h"
#include "app/bench/benchclock.h"
#include "app/bench/benchconversion.h"
#include "app/core/conversionjob.h"
#include "app/gui/maindlg.h"
#include "app/gui/treelistdisplay.h"
#include "driver/converprj.h"
#include "foundation/datadirs.h"
#include "foundation/language.h"
#include "foundation/tempdir.h"
#include "posixfile/standardfds.h"
#include "prjgen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kDataDir = fs::path(MAVO_BINARY_DIR) / "share" / "mavo2qx";
constexpr int kPartsPerScreen = 120;
constexpr int kTickMs = 5;
// The goals of the dialog, against the conversion without it.
constexpr double kTimeGoal = 2.0;
constexpr double kMemoryGoal = 3.0;
constexpr double kStallGoalMs = 100.0;

[[noreturn]] void Die(const std::string& what) {
    std::fprintf(stderr, "dialog_bench: %s\n", what.c_str());
    std::exit(1);
}

// The dialog as a user drives it, who answers yes and is told nothing.
class CBenchDlg final : public CMavo2QXDlg {
public:
    std::vector<std::string> messages;
    void ShowMessage(const std::string& text, const std::string& /*caption*/, MessageKind /*kind*/) override {
        messages.push_back(text);
    }
    bool AskYesNo(const std::string& /*text*/, const std::string& /*caption*/) override { return true; }
};

// The longest time the event loop did not turn while it runs: a timer of kTickMs notes each turn.
class CStallClock {
public:
    CStallClock() {
        m_ticks.setInterval(kTickMs);
        QObject::connect(&m_ticks, &QTimer::timeout, [this] {
            m_longestMs = std::max(m_longestMs, static_cast<double>(m_sinceTick.nsecsElapsed()) * 1e-6);
            m_sinceTick.start();
        });
        m_sinceTick.start();
        m_ticks.start();
    }
    // A stall that lasts until now counts too: a call that keeps the loop from turning until it returns.
    double LongestMs() const {
        return std::max(m_longestMs, static_cast<double>(m_sinceTick.nsecsElapsed()) * 1e-6);
    }

private:
    QTimer m_ticks;
    QElapsedTimer m_sinceTick;
    double m_longestMs = 0.0;
};

double Seconds(const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) * 1e-9;
}

struct Options {
    std::vector<int> screenCounts = {75, 300, 2000};
    int runs = 1;
    std::optional<int> language;
    fs::path shots;
};

// The dialog of a measuring child, on Qt's offscreen platform, shown at its usual size.
struct ChildDialog {
    int argc = 1;
    char name[16] = "dialog_bench";
    char* argv[2] = {name, nullptr};
    QApplication app{argc, argv};
    CBenchDlg dlg;

    ChildDialog() {
        if (!dlg.OnInitDialog())
            Die("the dialog's set-up failed");
        // The user follows the report on the page of all its items, which has the most rows to lay out.
        dlg.SetActiveTab(kPageAll);
        dlg.show();
        if (!QTest::qWaitForWindowExposed(&dlg))
            Die("the dialog is not shown");
    }
    // The result pages as they stand, saved as pictures.
    void Shots(const fs::path& folder, const std::string& what) {
        if (folder.empty())
            return;
        const std::string language = GetLanguageTable().GetLanguageId() == 1 ? "en" : "zh";
        const std::pair<int, const char*> pages[] = {
            {kPageAll, "all"}, {kPageErrors, "errors"}, {kPageSummary, "summary"}};
        for (const auto& [page, pageName] : pages) {
            dlg.SetActiveTab(page);
            QTest::qWait(50);
            const fs::path file = folder / ("dialog-" + what + "-" + language + "-" + pageName + ".png");
            dlg.grab().save(QString::fromStdString(file.string()));
        }
    }
    int Rows() const { return dlg.ResultTree(kPageAll)->RowCount(); }
};

// The conversion job alone: "seconds".
void MeasureJob(const fs::path& projectFile, const fs::path& out, int fd) {
    const std::unique_ptr<CConverPrj> converter = bench::LoadedConverter(kDataDir);
    if (!converter)
        Die("the parts mapping table does not load");
    const ConversionRequest request = bench::RequestOf(projectFile, out, kDataDir);
    fs::create_directories(out);
    QElapsedTimer clock;
    clock.start();
    CConversionJob job(*converter, request, nullptr);
    if (!job.Execute().Succeeded)
        Die("the conversion failed: " + job.Result().FailureText);
    if (!bench::WriteLine(fd, std::to_string(Seconds(clock)) + "\n"))
        std::_Exit(3);
}

// The conversion through the dialog: "seconds progress100 stall-ms rows project-folder". The new project
// stays for the history's measurement.
void MeasureDialog(const fs::path& projectFile, const fs::path& out, const fs::path& shots, int parts,
                   int fd) {
    fs::create_directories(out);
    ChildDialog child;
    CBenchDlg& dlg = child.dlg;
    dlg.ApplySourceFile(projectFile.string());
    dlg.ApplyTargetFolder(out.string());
    auto* progress = qobject_cast<QProgressBar*>(dlg.Control(IDC_PROGRESS));

    QElapsedTimer clock;
    double progress100 = -1;
    QObject::connect(progress, &QProgressBar::valueChanged, [&](int value) {
        if (progress100 < 0 && value == 100)
            progress100 = Seconds(clock);
    });
    clock.start();
    const CStallClock stalls;
    qobject_cast<QPushButton*>(dlg.Control(IDC_BUTTON_START))->click();
    if (!dlg.messages.empty())
        Die("the dialog refused the start: " + dlg.messages.front());
    while (dlg.IsWorkerRunning())
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    const double seconds = Seconds(clock);
    if (!dlg.messages.empty())
        Die("the conversion failed: " + dlg.messages.front());
    std::ostringstream line;
    line << seconds << ' ' << progress100 << ' ' << stalls.LongestMs() << ' ' << child.Rows() << ' '
         << dlg.m_shownNewPrjDir << '\n';
    child.Shots(shots, std::to_string(parts));
    if (!bench::WriteLine(fd, line.str()))
        std::_Exit(3);
}

// The same report opened from the history in a new dialog, from the entry the user chose as the history
// names it, the way the history window hands it over: "seconds stall-ms rows".
void MeasureHistory(const std::string& projectDir, const fs::path& shots, int parts, int fd) {
    ChildDialog child;
    QElapsedTimer clock;
    clock.start();
    const CStallClock stalls;
    const int loaded = child.dlg.ShowHistoryEntry(projectDir);
    const double seconds = Seconds(clock);
    // No editor is installed here: -10 says only that.
    if (loaded != 0 && loaded != -10)
        Die("the report was not shown again: " + std::to_string(loaded));
    std::ostringstream line;
    line << seconds << ' ' << stalls.LongestMs() << ' ' << child.Rows() << '\n';
    child.Shots(shots, std::to_string(parts) + "-history");
    if (!bench::WriteLine(fd, line.str()))
        std::_Exit(3);
}

template <class... Values>
void ReadValues(const bench::ChildRun& run, const char* what, Values&... values) {
    if (!run.ok)
        Die(std::string(what) + ": " + run.failure);
    std::istringstream in(run.output);
    if (!(in >> ... >> values))
        Die(std::string("unreadable measurement of ") + what + ": " + run.output);
}

struct Figures {
    double cliSeconds = 0.0;
    double cliMegabytes = 0.0;
    double dialogSeconds = 0.0;
    double progress100 = 0.0;
    double dialogStallMs = 0.0;
    double dialogMegabytes = 0.0;
    int rows = 0;
    double historySeconds = 0.0;
    double historyStallMs = 0.0;
    double historyMegabytes = 0.0;
    int historyRows = 0;
};

Figures MeasureOnce(const fs::path& projectFile, const fs::path& work, const Options& options, int parts) {
    Figures f;
    const fs::path out = work / "out";
    fs::remove_all(out);
    const bench::ChildRun job = bench::RunInChild([&](int fd) { MeasureJob(projectFile, out, fd); });
    ReadValues(job, "the conversion job", f.cliSeconds);
    f.cliMegabytes = job.peakMegabytes;
    fs::remove_all(out);

    const bench::ChildRun dialog =
        bench::RunInChild([&](int fd) { MeasureDialog(projectFile, out, options.shots, parts, fd); });
    std::string projectDir;
    ReadValues(dialog, "the dialog", f.dialogSeconds, f.progress100, f.dialogStallMs, f.rows, projectDir);
    f.dialogMegabytes = dialog.peakMegabytes;

    const bench::ChildRun history =
        bench::RunInChild([&](int fd) { MeasureHistory(projectDir, options.shots, parts, fd); });
    ReadValues(history, "the history", f.historySeconds, f.historyStallMs, f.historyRows);
    f.historyMegabytes = history.peakMegabytes;
    fs::remove_all(out);
    return f;
}

const char* Verdict(bool met) {
    return met ? "met" : "MISSED";
}

void Print(int parts, const Figures& f) {
    const double timeGoal = kTimeGoal * f.cliSeconds;
    const double memoryGoal = kMemoryGoal * f.cliMegabytes;
    std::printf("%8d %8d | %7.2f %7.0f | %8.2f <=%6.2f %-6s | %7.0f <%6.0f %-6s | %7.1f <=%4.0f %-6s | %7.2f "
                "| %7.2f %8.1f %7.0f %8d\n",
                parts, f.rows, f.cliSeconds, f.cliMegabytes, f.dialogSeconds, timeGoal,
                Verdict(f.dialogSeconds <= timeGoal), f.dialogMegabytes, memoryGoal,
                Verdict(f.dialogMegabytes < memoryGoal), f.dialogStallMs, kStallGoalMs,
                Verdict(f.dialogStallMs <= kStallGoalMs), f.progress100, f.historySeconds, f.historyStallMs,
                f.historyMegabytes, f.historyRows);
    std::fflush(stdout);
}

Options ParseOptions(const std::vector<std::string_view>& args) {
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        bool valid = i + 1 < args.size();
        if (valid && args[i] == "--screens") {
            const std::optional<std::vector<int>> counts = bench::CountsOf(args[++i]);
            valid = counts.has_value();
            if (counts)
                options.screenCounts = *counts;
        } else if (valid && args[i] == "--runs") {
            const std::optional<int> count = bench::CountOf(args[++i]);
            valid = count.has_value();
            options.runs = count.value_or(options.runs);
        } else if (valid && args[i] == "--language") {
            ++i;
            valid = args[i] == "0" || args[i] == "1";
            options.language = args[i] == "1" ? 1 : 0;
        } else if (valid && args[i] == "--shots") {
            options.shots = fs::absolute(fs::path(args[++i]));
        } else {
            valid = false;
        }
        if (!valid) {
            const bool help = args[i] == "--help" || args[i] == "-h";
            std::fprintf(
                help ? stdout : stderr,
                "usage: dialog_bench [--screens N,N] [--runs N] [--language 0|1] [--shots FOLDER]\n");
            std::exit(help ? 0 : 2);
        }
    }
    return options;
}

} // namespace

int main(int argc, char** argv) {
    mavo::posixfile::OpenClosedStandardDescriptors();
    const Options options = ParseOptions(std::vector<std::string_view>(argv + 1, argv + argc));
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::error_code ec;
    std::optional<CTempDir> work = CTempDir::Create("dialog_bench", ec);
    if (!work)
        Die("no temporary folder: " + ec.message());
    // The history, the logs and the working copy of the report go into the benchmark's own folder.
    setenv("XDG_STATE_HOME", (work->Path() / "state").c_str(), 1);
    if (!SetDataDir(kDataDir))
        Die("no data folder at " + kDataDir.string());
    if (options.language)
        SetProcessLanguage(*options.language);
    if (!options.shots.empty())
        fs::create_directories(options.shots);

    std::printf("%8s %8s | %7s %7s | %8s %8s %-6s | %7s %7s %-6s | %7s %6s %-6s | %7s | %7s %8s %7s %8s\n",
                "parts", "rows", "CLI s", "CLI MB", "dialog s", "goal", "", "MB", "goal", "", "stall ms",
                "goal", "", "100% at", "hist. s", "stall ms", "MB", "rows");
    for (const int screens : options.screenCounts) {
        PrjGenOptions generate;
        generate.screens = screens;
        generate.partsPerScreen = kPartsPerScreen;
        generate.outDir = work->Path() / ("src" + std::to_string(screens));
        generate.projectName = "Bench";
        PrjGenResult generated;
        std::string error;
        if (!GenerateMavoProject(generate, generated, error))
            Die("the project was not generated: " + error);
        // On a busy machine each figure is the best of the runs: the CLI's, the dialog's of its quickest run
        // and the history's of its quickest.
        std::optional<Figures> best;
        for (int run = 0; run < options.runs; ++run) {
            const Figures f =
                MeasureOnce(generated.projectFile, work->Path(), options, screens * kPartsPerScreen);
            if (!best) {
                best = f;
                continue;
            }
            Figures merged = f.dialogSeconds < best->dialogSeconds ? f : *best;
            merged.cliSeconds = std::min(f.cliSeconds, best->cliSeconds);
            merged.cliMegabytes = std::min(f.cliMegabytes, best->cliMegabytes);
            const Figures& history = f.historySeconds < best->historySeconds ? f : *best;
            merged.historySeconds = history.historySeconds;
            merged.historyStallMs = history.historyStallMs;
            merged.historyMegabytes = history.historyMegabytes;
            best = merged;
        }
        Print(screens * kPartsPerScreen, *best);
        fs::remove_all(generate.outDir);
    }
    return 0;
}
