// How fast the main dialog shows a conversion's report items, and whether it stays responsive meanwhile.
// Generated projects of 120 parts per screen are converted twice per size: by the conversion job alone, as
// the command line runs it, and through the dialog (start button, worker thread, result trees) on Qt's
// offscreen platform, until the dialog has shown every item and taken the worker's end.
//
//   dialog_bench [--screens 75,300] [--runs N]
//
// Per size it prints the report's items, the best time of N runs of the job alone and of the dialog, the
// items the dialog showed per second, when its progress bar reached 100 (after the start), the longest
// time its event loop did not turn (a 5 ms timer that could not run), and how long the dialog then takes
// to show the same report again from the history.
#include "app/bench/benchclock.h"
#include "app/bench/benchconversion.h"
#include "app/core/conversionjob.h"
#include "app/core/report.h"
#include "app/gui/maindlg.h"
#include "driver/converprj.h"
#include "foundation/datadirs.h"
#include "foundation/tempdir.h"
#include "prjgen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kDataDir = fs::path(MAVO_BINARY_DIR) / "share" / "mavo2qx";
constexpr int kPartsPerScreen = 120;
constexpr int kTickMs = 5;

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

struct DialogRun {
    double seconds = 0.0;    // from the click to the last item shown and the worker's end taken
    double progress100 = -1; // seconds from the click until the progress bar showed 100
    double longestStallMs = 0.0;
    int items = 0;
    double reloadSeconds = 0.0;
};

double JobSeconds(const fs::path& projectFile, const fs::path& out) {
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
    const double seconds = static_cast<double>(clock.nsecsElapsed()) * 1e-9;
    fs::remove_all(out);
    return seconds;
}

DialogRun DialogSeconds(const fs::path& projectFile, const fs::path& out) {
    fs::create_directories(out);
    CBenchDlg dlg;
    if (!dlg.OnInitDialog())
        Die("the dialog's set-up failed");
    dlg.show();
    dlg.ApplySourceFile(projectFile.string());
    dlg.ApplyTargetFolder(out.string());
    auto* progress = qobject_cast<QProgressBar*>(dlg.Control(IDC_PROGRESS));

    DialogRun run;
    QElapsedTimer clock;
    QElapsedTimer sinceTick;
    QTimer ticks;
    ticks.setInterval(kTickMs);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        run.longestStallMs =
            std::max(run.longestStallMs, static_cast<double>(sinceTick.nsecsElapsed()) * 1e-6);
        sinceTick.start();
        if (run.progress100 < 0 && progress->value() == 100)
            run.progress100 = static_cast<double>(clock.nsecsElapsed()) * 1e-9;
    });
    QObject::connect(progress, &QProgressBar::valueChanged, [&](int value) {
        if (run.progress100 < 0 && value == 100)
            run.progress100 = static_cast<double>(clock.nsecsElapsed()) * 1e-9;
    });

    clock.start();
    sinceTick.start();
    ticks.start();
    qobject_cast<QPushButton*>(dlg.Control(IDC_BUTTON_START))->click();
    if (!dlg.messages.empty())
        Die("the dialog refused the start: " + dlg.messages.front());
    while (dlg.IsWorkerRunning())
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    run.seconds = static_cast<double>(clock.nsecsElapsed()) * 1e-9;
    ticks.stop();
    if (!dlg.messages.empty())
        Die("the conversion failed: " + dlg.messages.front());
    run.items = CountReportItems(dlg.Report().ReportNode()).Items;
    const fs::path report = dlg.m_strReportPath;
    clock.restart();
    dlg.LoadHistoryReport(report);
    run.reloadSeconds = static_cast<double>(clock.nsecsElapsed()) * 1e-9;
    dlg.close();
    fs::remove_all(out);
    return run;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    std::vector<int> screenCounts = {75, 300};
    int runs = 1;
    for (std::size_t i = 0; i < args.size(); ++i) {
        bool valid = i + 1 < args.size();
        if (valid && args[i] == "--screens") {
            const std::optional<std::vector<int>> counts = bench::CountsOf(args[++i]);
            valid = counts.has_value();
            if (counts)
                screenCounts = *counts;
        } else if (valid && args[i] == "--runs") {
            const std::optional<int> count = bench::CountOf(args[++i]);
            valid = count.has_value();
            runs = count.value_or(runs);
        } else {
            valid = false;
        }
        if (!valid) {
            const bool help = args[i] == "--help" || args[i] == "-h";
            std::fprintf(help ? stdout : stderr, "usage: dialog_bench [--screens N,N] [--runs N]\n");
            return help ? 0 : 2;
        }
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::error_code ec;
    std::optional<CTempDir> work = CTempDir::Create("dialog_bench", ec);
    if (!work)
        Die("no temporary folder: " + ec.message());
    // The history, the logs and the working copy of the report go into the benchmark's own folder.
    setenv("XDG_STATE_HOME", (work->Path() / "state").c_str(), 1);
    if (!SetDataDir(kDataDir))
        Die("no data folder at " + kDataDir.string());
    QApplication app(argc, argv);

    std::printf("%8s %8s %10s %10s %12s %12s %12s %10s\n", "screens", "items", "job s", "dialog s", "items/s",
                "100% at s", "stall ms", "reload s");
    for (const int screens : screenCounts) {
        PrjGenOptions options;
        options.screens = screens;
        options.partsPerScreen = kPartsPerScreen;
        options.outDir = work->Path() / ("src" + std::to_string(screens));
        options.projectName = "Bench";
        PrjGenResult generated;
        std::string error;
        if (!GenerateMavoProject(options, generated, error))
            Die("the project was not generated: " + error);
        double job = 0.0;
        std::optional<DialogRun> best;
        for (int run = 0; run < runs; ++run) {
            const double took = JobSeconds(generated.projectFile, work->Path() / "out");
            job = run == 0 ? took : std::min(job, took);
            const DialogRun dialog = DialogSeconds(generated.projectFile, work->Path() / "out");
            if (!best || dialog.seconds < best->seconds)
                best = dialog;
        }
        std::printf("%8d %8d %10.2f %10.2f %12.0f %12.2f %12.1f %10.2f\n", screens, best->items, job,
                    best->seconds, best->items / best->seconds, best->progress100, best->longestStallMs,
                    best->reloadSeconds);
        std::fflush(stdout);
        fs::remove_all(options.outDir);
    }
    return 0;
}
