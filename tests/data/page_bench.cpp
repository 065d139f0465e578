// How the report page answers at the size of large plants. Generated projects of 120 parts per screen are
// converted as the command line converts them, and the new project's report page (ReportFile/index.html
// over the data.js the conversion wrote) is opened in headless Chromium and used as a person uses it: a
// search typed key by key, the filters, Expand all, a scroll to the end, Collapse all.
//
//   page_bench [--screens 500,2000] [--page DIR]
//
// --page DIR takes the page's own files (index.html, report.js, report.css) from DIR in place of those the
// conversion copied, to set another version of the page beside this one.
//
// Per size it prints the report's items and the size of data.js, then for each action, beside its goals:
//   ms        from the action (the time of its key or click event, as the page has it; the start of the
//             page for the opening) until the page has drawn its rows once the action's work is done
//             (for a search, after the pause in typing that the page waits for)
//   cpu ms    the processor time of the browser's processes meanwhile (on a busy machine the milliseconds
//             can be many more)
//   MB        the browser's memory once the rows are drawn, and at its highest during the action (the
//             proportional set size of all of Chromium's processes, sampled every 250 ms)
//   elements  the elements of the document
// For the search each key is pressed once the rows of the key before are drawn; the slowest key is shown.
// The opening is also shown up to the moment the browser has run data.js, whose form the page does not
// choose: a script of one literal as large as the report.
#include "app/bench/benchclock.h"
#include "app/bench/benchconversion.h"
#include "app/core/conversionjob.h"
#include "foundation/datadirs.h"
#include "foundation/language.h"
#include "foundation/tempdir.h"
#include "headlessbrowser.h"
#include "posixfile/standardfds.h"
#include "prjgen.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kDataDir = fs::path(MAVO_BINARY_DIR) / "share" / "mavo2qx";
constexpr int kPartsPerScreen = 120;
constexpr const char* kSearch = "screen 5";
constexpr double kMB = 1e6;

[[noreturn]] void Die(const std::string& what) {
    std::fprintf(stderr, "page_bench: %s\n", what.c_str());
    std::exit(1);
}

// The highest memory of the browser since the last Reset, sampled on a thread of its own.
class CMemorySampler {
public:
    explicit CMemorySampler(const CHeadlessBrowser& browser)
        : m_browser(browser), m_thread([this] { Sample(); }) {}
    CMemorySampler(const CMemorySampler&) = delete;
    CMemorySampler& operator=(const CMemorySampler&) = delete;
    ~CMemorySampler() {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    void Reset() { m_peak = m_browser.MemoryBytes(); }
    long long Peak() const { return m_peak; }

private:
    void Sample() {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_wake.wait_for(lock, std::chrono::milliseconds(250), [this] { return m_stop; })) {
            const long long now = m_browser.MemoryBytes();
            long long peak = m_peak;
            while (now > peak && !m_peak.compare_exchange_weak(peak, now)) {
            }
        }
    }

    const CHeadlessBrowser& m_browser;
    std::atomic<long long> m_peak{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

// In every document, before its scripts: the time of the last key pressed or click made (the event's own),
// and the time at which data.js has been run (its `data` is set).
const char* const kWatch = R"js((() => {
  window.benchAt = 0;
  for (const type of ['keydown', 'click'])
    addEventListener(type, (e) => { window.benchAt = e.timeStamp; }, true);
  let value;
  Object.defineProperty(window, 'data', {
    configurable: true,
    get() { return value; },
    set(v) {
      if (window.benchDataAt === undefined) window.benchDataAt = performance.now();
      value = v;
    }
  });
})())js";

// Until a search waiting for the pause in typing has run and the page has drawn its rows once more: the
// milliseconds since the last key or click (or since the page was opened, when there was none), and the
// number of elements of the document.
const char* const kSettle = R"js((async () => {
  const tree = document.getElementById('tree');
  while (tree && tree.getAttribute('aria-busy') === 'true') await new Promise((r) => setTimeout(r, 2));
  await new Promise((r) => requestAnimationFrame(r));
  return [performance.now() - (window.benchAt || 0), document.getElementsByTagName('*').length];
})())js";

struct Figure {
    std::string action;
    double ms = 0.0;    // from the action's event until the page showed its rows
    double cpuMs = 0.0; // the processor time of the browser's processes meanwhile
    double goalMs = 0.0;
    long long memory = 0;
    long long peak = 0;
    int elements = 0;
};

class CPageRun {
public:
    CPageRun(CHeadlessBrowser& browser, CMemorySampler& sampler) : m_browser(browser), m_sampler(sampler) {}

    // `act` and the page drawing what it did.
    Figure Measure(const std::string& action, double goalMs, const std::function<void()>& act) {
        m_sampler.Reset();
        const double cpu = m_browser.CpuSeconds();
        act();
        const Json::Value settled = m_browser.Eval(kSettle);
        Figure figure;
        figure.action = action;
        figure.ms = settled[0].asDouble();
        figure.elements = settled[1].asInt();
        figure.cpuMs = (m_browser.CpuSeconds() - cpu) * 1e3;
        figure.goalMs = goalMs;
        figure.memory = m_browser.MemoryBytes();
        figure.peak = std::max(m_sampler.Peak(), figure.memory);
        return figure;
    }

private:
    CHeadlessBrowser& m_browser;
    CMemorySampler& m_sampler;
};

void Print(const Figure& f) {
    std::printf("  %-26s %9.0f %8.0f %9.0f %9.0f %9.0f %8.0f %9d\n", f.action.c_str(), f.ms, f.goalMs,
                f.cpuMs, static_cast<double>(f.memory) / kMB, static_cast<double>(f.peak) / kMB, 1000.0,
                f.elements);
    std::fflush(stdout);
}

// The new project of a conversion of `projectFile` under `out`.
fs::path Convert(const fs::path& projectFile, const fs::path& out, int& items) {
    const std::unique_ptr<CConverPrj> converter = bench::LoadedConverter(kDataDir);
    if (!converter)
        Die("the parts mapping table does not load");
    ConversionRequest request = bench::RequestOf(projectFile, out, kDataDir);
    request.LanguageId = 1;
    fs::create_directories(out);
    CConversionJob job(*converter, request, nullptr);
    if (!job.Execute().Succeeded)
        Die("the conversion failed: " + job.Result().FailureText);
    items = job.Report().ItemCounts().Items;
    return job.Result().ProjectDir;
}

void RunPage(const fs::path& reportFolder, const fs::path& profile) {
    CHeadlessBrowser::Options options;
    options.program = CHeadlessBrowser::FindProgram();
    options.profile = profile;
    options.width = 1280;
    options.height = 800;
    // The page as it was could take minutes for one action.
    options.patience = std::chrono::seconds(1800);
    CHeadlessBrowser browser(options);
    CMemorySampler sampler(browser);
    CPageRun run(browser, sampler);

    std::printf("  %-26s %9s %8s %9s %9s %9s %8s %9s\n", "action", "ms", "goal ms", "cpu ms", "MB", "peak MB",
                "goal MB", "elements");
    browser.RunBeforeEachDocument(kWatch);
    const Figure open = run.Measure(
        "open: first rows", 3000, [&] { browser.Open("file://" + (reportFolder / "index.html").string()); });
    std::printf("  %-26s %9.0f\n", "  of which data.js run",
                browser.Eval("window.benchDataAt || 0").asDouble());
    Print(open);

    browser.ClickOn("#search");
    Figure slowest;
    const std::string_view search = kSearch;
    for (std::size_t i = 0; i < search.size(); ++i) {
        const Figure key = run.Measure("", 200, [&] { browser.Type(search.substr(i, 1)); });
        if (key.ms >= slowest.ms) {
            slowest.ms = key.ms;
            slowest.cpuMs = key.cpuMs;
        }
        slowest.memory = std::max(slowest.memory, key.memory);
        slowest.peak = std::max(slowest.peak, key.peak);
        slowest.elements = std::max(slowest.elements, key.elements);
    }
    slowest.action = std::string("search \"") + kSearch + "\", a key";
    slowest.goalMs = 200;
    Print(slowest);
    Print(run.Measure("search emptied", 1000, [&] {
        browser.Eval("(() => { const s = document.getElementById('search'); s.value = '';"
                     " s.dispatchEvent(new Event('input')); })()");
        browser.Key("Enter");
    }));
    Print(run.Measure("filter Errors", 1000, [&] { browser.ClickOn("#filter-error"); }));
    Print(run.Measure("filter Warnings", 1000, [&] { browser.ClickOn("#filter-warning"); }));
    Print(run.Measure("filter All", 1000, [&] { browser.ClickOn("#filter-all"); }));
    Print(run.Measure("Expand all", 1000, [&] { browser.ClickOn("#expand-all"); }));
    Print(run.Measure("scroll to the end", 1000, [&] {
        browser.Eval("window.benchAt = performance.now();"
                     " window.scrollTo(0, document.documentElement.scrollHeight)");
    }));
    Print(run.Measure("Collapse all", 1000, [&] { browser.ClickOn("#collapse-all"); }));
}

} // namespace

int main(int argc, char** argv) {
    mavo::posixfile::OpenClosedStandardDescriptors();
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    std::vector<int> screenCounts = {500, 2000};
    fs::path page;
    for (std::size_t i = 0; i < args.size(); ++i) {
        bool valid = i + 1 < args.size();
        if (valid && args[i] == "--screens") {
            const std::optional<std::vector<int>> counts = bench::CountsOf(args[++i]);
            valid = counts.has_value();
            if (counts)
                screenCounts = *counts;
        } else if (valid && args[i] == "--page") {
            page = fs::absolute(args[++i]);
        } else {
            valid = false;
        }
        if (!valid) {
            const bool help = args[i] == "--help" || args[i] == "-h";
            std::fprintf(help ? stdout : stderr, "usage: page_bench [--screens N,N] [--page DIR]\n");
            return help ? 0 : 2;
        }
    }
    if (CHeadlessBrowser::FindProgram().empty())
        Die("no Chromium installed (chromium-headless-shell or chromium)");
    std::error_code ec;
    std::optional<CTempDir> work = CTempDir::Create("page_bench", ec);
    if (!work)
        Die("no temporary folder: " + ec.message());
    // The history and the logs of the conversions go into the benchmark's own folder.
    setenv("XDG_STATE_HOME", (work->Path() / "state").c_str(), 1);
    if (!SetDataDir(kDataDir))
        Die("no data folder at " + kDataDir.string());
    // The report in English, as the search below is.
    SetProcessLanguage(1);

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
        int items = 0;
        const fs::path project = Convert(generated.projectFile, work->Path() / "out", items);
        fs::remove_all(options.outDir);
        const fs::path reportFolder = project / "ReportFile";
        if (!page.empty()) {
            for (const char* file : {"index.html", "report.js", "report.css"})
                fs::copy_file(page / file, reportFolder / file, fs::copy_options::overwrite_existing);
        }
        std::printf("%d screens of %d parts: %d report items, data.js %.1f MB\n", screens, kPartsPerScreen,
                    items, static_cast<double>(fs::file_size(reportFolder / "data.js")) / kMB);
        try {
            RunPage(reportFolder, work->Path() / ("profile" + std::to_string(screens)));
        } catch (const std::runtime_error& e) {
            Die(e.what());
        }
        fs::remove_all(work->Path() / "out");
    }
    return 0;
}
