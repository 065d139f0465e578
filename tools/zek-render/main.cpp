// zek-render: renders ZEK drawings into pictures through the drawing library's exported interface only, the
// way the converter does (create, open, target rectangle, params, turn, status, draw, close, destroy).
//
//   zek-render [OPTIONS] DRAWING OUT.png
//   zek-render --jobs FILE             one "[OPTIONS] DRAWING OUT" per line; one process for many pictures
//   zek-render --bench SECONDS DRAWING...
//
// The options are those Usage prints. --record writes the drawing layer's calls of the draw as a replay
// script that gdi-replay draws into the same picture. A drawing that cannot be opened is read again by the
// document alone to say why (the exported interface gives no reason). A picture's files (the picture, its raw
// words, its script) are written all or none.
//
// --bench renders every drawing in every state at 64x64, again and again for the given time, then likewise at
// 256x256, and prints the drawings drawn per second at each size.
#include "gdi/picture/pngfile.h"
#include "gdi/replayscript.h"
#include "loadreason.h"
#include "outputfiles.h"
#include "textfile.h"
#include "toolfonts.h"
#include "toolmain.h"
#include "win32/winapi.h"
#include "zekengine.h"

#if !defined(_WIN32)
#include "gdi/gdi_ext.h"
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Job {
    fs::path drawing;
    fs::path out;
    std::optional<SIZE> size;
    std::vector<std::pair<int, DWORD>> params;
    struct ScaleParam {
        DWORD id, index, value;
    };
    std::vector<ScaleParam> scales;
    std::optional<DWORD> status;
    int rotate = 0;
    DWORD blink = 0;
    DWORD flags = 1;
    uint32_t canvas = 0;
    bool raw = false;
    fs::path record;
};

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// The usage, on stdout: asked for.
int Usage() {
    std::fprintf(
        stdout,
        "usage: zek-render [OPTIONS] DRAWING OUT.png\n"
        "       zek-render --jobs FILE\n"
        "       zek-render --bench SECONDS DRAWING...\n"
        "\n"
        "Draws a ZEK drawing into a PNG picture through the drawing library's exported interface, as the\n"
        "converter does.\n"
        "Options:\n"
        "  --size WxH           the picture's size in pixels (default: the drawing's own size, as turned)\n"
        "  --param I=V          sets param I to V (decimal or 0x..): 0 frame colour, 1 draft style (0..9\n"
        "                       hatches, 10..37 gradients), 2 foreground colour, 3 background colour;\n"
        "                       colours are 0x00BBGGRR\n"
        "  --scale ID:I=V       sets parameter I of the scale or meter with that id to V\n"
        "  --status N|all       the status to show; all shows every state at once\n"
        "  --rotate DEGREES     turns the drawing, rounded to quarter turns\n"
        "  --blink 0|1          the blink state\n"
        "  --flags N            draw flags: 1 full redraw (default), 3 adds the pressed shift\n"
        "  --canvas 0xAARRGGBB  the picture's pixels before drawing (default 0: transparent)\n"
        "  --raw                also writes the BGRA words of the picture beside it (OUT with .bgra)\n"
        "  --record FILE        also writes the drawing calls of the draw to FILE as a replay script\n"
        "                       (not in the Windows build)\n"
        "  --jobs FILE          draws one picture per line of FILE, each line \"[OPTIONS] DRAWING OUT\"\n"
        "                       (lines starting with # are skipped), in one process\n"
        "  --bench SECONDS      draws every drawing in every state at 64x64, then at 256x256, for that\n"
        "                       long each, and prints the drawings drawn per second\n"
        "  -h, --help           prints this help\n"
        "\n"
        "A replay script is a text file of drawing calls, one a line, that gdi-replay draws: the first line\n"
        "\"canvas W H 0xAARRGGBB\" gives the picture's size and its pixels before drawing, every other line\n"
        "a call's Windows name and its arguments without the device context (\"Ellipse 5 5 50 40\");\n"
        "objects the script makes are numbered from 1 in the order made, 0 stands for none. gdi-replay\n"
        "draws a recorded script into the picture zek-render drew.\n"
        "\n"
        "Exit status: 0 drawn, 1 a drawing could not be read or drawn or a file could not be written (the\n"
        "reason follows the file's name on stderr), 2 wrong arguments.\n");
    return 0;
}

// A wrong argument: one line that names it, on stderr.
int UsageError(const std::string& error) {
    std::fprintf(stderr, "zek-render: %s (zek-render --help shows the usage)\n", error.c_str());
    return kExitUsage;
}

// The name as the library's wide-path open takes it; none for a name that is not text in the system's
// encoding.
std::optional<std::wstring> WidePath(const fs::path& path) {
    try {
        return path.wstring();
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

// "zek-render: FILE: REASON" on stderr.
void Fail(const fs::path& file, const std::string& reason) {
    std::fprintf(stderr, "zek-render: %s: %s\n", file.string().c_str(), reason.c_str());
}

// Why a drawing the engine did not open cannot be drawn: memory that ran out while `watch` watched, or else
// what the document, reading it again alone, finds.
std::string OpenFailure(const fs::path& drawing, const ToolWatch& watch) {
    if (watch.Failed()) {
        ZEKLoadFailure memory;
        memory.kind = ZEKLoadFailure::Kind::Memory;
        return DescribeLoadFailure(memory);
    }
    CZEKDocument doc;
    std::string reason;
    if (LoadDrawing(doc, drawing.string().c_str(), reason)) {
        return "cannot be opened: it reads as a drawing, but the drawing library could not build its views";
    }
    return reason;
}

// Why a file was not written: the system's `error`, unless memory ran out while `watch` watched, which ends
// the job as out of memory.
std::string WriteFailure(const ToolWatch& watch, int error) {
    watch.ThrowIfFailed();
    return std::string("cannot be written: ") + std::strerror(error);
}

std::optional<uint32_t> Number(const std::string& s) {
    if (s.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    const unsigned long long v = std::strtoull(s.c_str(), &end, 0);
    if (*end != '\0' || v > 0xFFFFFFFFull) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(v);
}

// A whole decimal number, negative or not.
std::optional<int> Integer(const std::string& s) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end != '\0' || errno != 0 || v < INT32_MIN || v > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<int>(v);
}

// Parses one job's arguments: empty, or what is wrong with them.
std::string ParseJob(const std::vector<std::string>& args, Job& job) {
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--raw") {
            job.raw = true;
            continue;
        }
        if (a.empty() || a[0] != '-') {
            files.push_back(a);
            continue;
        }
        static const std::set<std::string> kValued = {"--size",   "--param",  "--scale",
                                                      "--status", "--rotate", "--blink",
                                                      "--flags",  "--record", "--canvas"};
        if (a == "--jobs" || a == "--bench") {
            return "The option " + a + " comes first, with nothing but its own values";
        }
        if (kValued.count(a) == 0) {
            return "Unknown option: " + a;
        }
        if (i + 1 == args.size()) {
            return "The option " + a + " needs a value";
        }
        const std::string& v = args[++i];
        const std::string refused = "The option " + a + " takes ";
        if (a == "--size") {
            const size_t x = v.find('x');
            const auto w = Number(v.substr(0, x));
            const auto h = x == std::string::npos ? std::nullopt : Number(v.substr(x + 1));
            if (!w || !h || *w < 1 || *h < 1 || *w > 32767 || *h > 32767) {
                return refused + "WxH, each 1..32767, not " + v;
            }
            job.size = SIZE{static_cast<LONG>(*w), static_cast<LONG>(*h)};
        } else if (a == "--param") {
            const size_t eq = v.find('=');
            const auto index = Number(v.substr(0, eq));
            const auto value = eq == std::string::npos ? std::nullopt : Number(v.substr(eq + 1));
            if (!index || !value || *index > 3) {
                return refused + "I=V with I 0..3, not " + v;
            }
            job.params.emplace_back(static_cast<int>(*index), *value);
        } else if (a == "--scale") {
            const size_t colon = v.find(':');
            const size_t eq = v.find('=');
            const auto id = Number(v.substr(0, colon));
            const auto index =
                colon == std::string::npos ? std::nullopt : Number(v.substr(colon + 1, eq - colon - 1));
            const auto value = eq == std::string::npos ? std::nullopt : Number(v.substr(eq + 1));
            if (!id || !index || !value) {
                return refused + "ID:I=V, not " + v;
            }
            job.scales.push_back({*id, *index, *value});
        } else if (a == "--status") {
            const auto n = v == "all" ? std::optional<uint32_t>(0xFFFFFFFF) : Number(v);
            if (!n) {
                return refused + "a number or all, not " + v;
            }
            job.status = *n;
        } else if (a == "--rotate") {
            const auto degrees = Integer(v);
            if (!degrees) {
                return refused + "a whole number of degrees, not " + v;
            }
            job.rotate = *degrees;
        } else if (a == "--blink") {
            if (v != "0" && v != "1") {
                return refused + "0 or 1, not " + v;
            }
            job.blink = v == "1" ? 1 : 0;
        } else if (a == "--flags") {
            const auto flags = Number(v);
            if (!flags) {
                return refused + "a number, not " + v;
            }
            job.flags = *flags;
        } else if (a == "--canvas") {
            const auto canvas = Number(v);
            if (!canvas) {
                return refused + "a pixel 0xAARRGGBB, not " + v;
            }
            job.canvas = *canvas;
        } else {
            job.record = v;
        }
    }
    if (files.size() < 2) {
        return files.empty() ? "No drawing given" : "No picture given after the drawing";
    }
    if (files.size() > 2) {
        return "More than a drawing and a picture given: " + files[2];
    }
    job.drawing = files[0];
    job.out = files[1];
    return {};
}

// A 32-bit top-down picture and a device context drawing into it.
class Picture {
public:
    Picture(int width, int height) : m_width(width), m_height(height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        m_dc = CreateCompatibleDC(nullptr);
        m_bitmap = m_dc ? CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &m_bits, nullptr, 0) : nullptr;
        if (m_bitmap) {
            m_old = SelectObject(m_dc, m_bitmap);
        }
    }
    ~Picture() {
        if (m_old) {
            SelectObject(m_dc, m_old);
        }
        if (m_bitmap) {
            DeleteObject(m_bitmap);
        }
        if (m_dc) {
            DeleteDC(m_dc);
        }
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    bool ok() const { return m_bits != nullptr; }
    HDC dc() const { return m_dc; }
    uint32_t* pixels() const { return static_cast<uint32_t*>(m_bits); }
    size_t count() const { return static_cast<size_t>(m_width) * static_cast<size_t>(m_height); }
    void fill(uint32_t value) {
        GdiFlush();
        std::fill(pixels(), pixels() + count(), value);
    }

private:
    int m_width;
    int m_height;
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    void* m_bits = nullptr;
};

// An engine with one drawing open, closed and destroyed at scope end.
class Engine {
public:
    explicit Engine(const fs::path& drawing) {
        // Through the wide-path open, as the converter does; a name that is not text (a file named in
        // another code page) through the open that takes the name's bytes.
        const std::optional<std::wstring> wide = WidePath(drawing);
        const std::string narrow = wide ? std::string() : drawing.string();
        m_h = CreateZEKEngine();
        m_open = m_h && (wide ? ZEKOpenFileU(m_h, wide->c_str()) : ZEKOpenFile(m_h, narrow.c_str()));
    }
    ~Engine() {
        if (m_h) {
            ZEKCloseFile(m_h);
            DestroyZEKEngine(m_h);
        }
    }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    bool ok() const { return m_open; }
    HZEKENGINE get() const { return m_h; }

private:
    HZEKENGINE m_h = nullptr;
    bool m_open = false;
};

// One job: its drawing opened and drawn, and its files written all or none. Memory that runs out while it
// runs, also where a library hides it (a face not found, a text not converted), ends it as out of memory:
// before anything is written, and where a step fails.
bool Render(const Job& job) {
    const ToolWatch watch;
    Engine engine(job.drawing);
    if (!engine.ok()) {
        Fail(job.drawing, OpenFailure(job.drawing, watch));
        return false;
    }
    HZEKENGINE h = engine.get();
    ZEKRotate(h, job.rotate);
    SIZE size{};
    ZEKGetRefSize(h, &size);
    if (job.size) {
        size = *job.size;
    }
    if (size.cx < 1 || size.cy < 1) {
        Fail(job.drawing, "has no size (give one with --size)");
        return false;
    }
    if (!job.record.empty()) {
#if defined(_WIN32)
        std::fprintf(stderr, "zek-render: --record needs this project's drawing layer\n");
        return false;
#else
        // A script gdi-replay would refuse is not written.
        if (!mavo::gdi::replayscript::FitsCanvas(size.cx, size.cy)) {
            Fail(job.record,
                 "cannot be recorded: " + mavo::gdi::replayscript::CanvasRefusal(size.cx, size.cy));
            return false;
        }
#endif
    }
    const RECT target{0, 0, size.cx, size.cy};
    ZEKSetZEKRect(h, &target);
    for (const auto& [index, value] : job.params) {
        ZEKSetParam(h, index, value);
    }
    for (const auto& p : job.scales) {
        ZEKSetScaleParam(h, p.id, p.index, p.value);
    }
    if (job.status) {
        ZEKSetStatus(h, *job.status);
    }
    ZEKSetBlinkState(h, job.blink);
    Picture picture(size.cx, size.cy);
    if (!picture.ok()) {
        watch.ThrowIfFailed();
        Fail(job.drawing, "no picture of " + std::to_string(size.cx) + "x" + std::to_string(size.cy) +
                              " pixels can be made");
        return false;
    }
    picture.fill(job.canvas);
#if !defined(_WIN32)
    if (!job.record.empty()) {
        mavo::gdi::StartRecording();
    }
#endif
    const bool drawn = ZEKDraw(h, picture.dc(), &target, job.flags) != 0;
    std::string script;
#if !defined(_WIN32)
    if (!job.record.empty()) {
        // Stopped before anything else may throw; memory that ran out while it recorded throws here, and no
        // script is written.
        const std::string recorded = mavo::gdi::StopRecording();
        // The picture was made as the replay makes its canvas, so the script starts from the same state.
        script = mavo::gdi::replayscript::CanvasLine(size.cx, size.cy, job.canvas) + recorded;
    }
#endif
    // A picture the drawing did not draw into is no picture of it: neither it nor its record is written.
    if (!drawn) {
        Fail(job.drawing, watch.Failed() ? "nothing drawn: out of memory" : "nothing drawn");
        return false;
    }
    const fs::path raw = fs::path(job.out).replace_extension(".bgra");
    GdiFlush();
    // What the files hold is all made: a picture drawn or a drawing read while memory ran out is not written.
    watch.ThrowIfFailed();
    OutputFiles files;
    if (!job.record.empty()) {
        if (!mavo::gdi::WriteBytes(job.record, script)) {
            Fail(job.record, WriteFailure(watch, errno));
            return false;
        }
        files.written(job.record);
    }
    const std::span<const uint32_t> px(picture.pixels(), picture.count());
    if (!mavo::gdi::WritePng(job.out, px, size.cx, size.cy)) {
        Fail(job.out, WriteFailure(watch, errno));
        return false;
    }
    files.written(job.out);
    if (job.raw) {
        if (!mavo::gdi::WriteRaw(raw, px)) {
            Fail(raw, WriteFailure(watch, errno));
            return false;
        }
        files.written(raw);
    }
    files.keep();
    return true;
}

std::vector<std::string> Split(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) {
        words.push_back(w);
    }
    return words;
}

int RunJobs(const fs::path& file) {
    std::string text;
    if (std::string reason; !ReadWholeFile(file, text, reason)) {
        Fail(file, reason);
        return 1;
    }
    std::istringstream in(text);
    int failed = 0;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        const std::vector<std::string> words = Split(line);
        if (words.empty() || words[0][0] == '#') {
            continue;
        }
        Job job;
        if (const std::string error = ParseJob(words, job); !error.empty()) {
            Fail(file, "line " + std::to_string(number) + ": " + error);
            ++failed;
        } else if (!Render(job)) {
            ++failed;
        }
    }
    return failed ? 1 : 0;
}

// The status values a drawing shows, read from its status elements through the element tree.
std::set<DWORD> StatusValues(HZEKENGINE h) {
    std::set<DWORD> values;
    std::vector<HZEKELEM> pending{ZEKGetRootElem(h)};
    while (!pending.empty()) {
        HZEKELEM e = pending.back();
        pending.pop_back();
        if (!e) {
            continue;
        }
        if (ZEKGetElemType(h, e) == 16) {
            DWORD value = 0;
            DWORD size = sizeof value;
            if (ZEKGetElemAttr(h, e, &value, &size)) {
                values.insert(value);
            }
        }
        for (HZEKELEM c = ZEKGetFirstChild(h, e); c; c = ZEKGetNextElem(h, c)) {
            pending.push_back(c);
        }
    }
    return values;
}

int Bench(double seconds, const std::vector<fs::path>& drawings) {
    struct Work {
        std::unique_ptr<Engine> engine;
        std::vector<DWORD> statuses;
    };
    std::vector<Work> work;
    for (const fs::path& d : drawings) {
        const ToolWatch watch;
        auto engine = std::make_unique<Engine>(d);
        if (!engine->ok()) {
            Fail(d, OpenFailure(d, watch));
            return 1;
        }
        std::set<DWORD> values = StatusValues(engine->get());
        std::vector<DWORD> statuses(values.begin(), values.end());
        if (statuses.empty()) {
            statuses.push_back(0);
        }
        work.push_back(Work{std::move(engine), std::move(statuses)});
    }
    // Each size is timed on its own, so that small and large pictures report their own rate.
    using Clock = std::chrono::steady_clock;
    for (const LONG side : {64, 256}) {
        Picture picture(side, side);
        if (!picture.ok()) {
            return 1;
        }
        const RECT target{0, 0, side, side};
        const auto start = Clock::now();
        long long drawn = 0;
        double elapsed = 0;
        do {
            for (Work& w : work) {
                ZEKSetZEKRect(w.engine->get(), &target);
                for (DWORD s : w.statuses) {
                    picture.fill(0);
                    ZEKSetStatus(w.engine->get(), s);
                    drawn += ZEKDraw(w.engine->get(), picture.dc(), &target, 1) ? 1 : 0;
                }
            }
            GdiFlush();
            elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        } while (elapsed < seconds);
        std::printf("size %ldx%ld drawings %lld seconds %.3f per-second %.1f\n", static_cast<long>(side),
                    static_cast<long>(side), drawn, elapsed, drawn / elapsed);
    }
    return 0;
}

int Run(const std::vector<std::string>& args) {
    if (std::any_of(args.begin(), args.end(),
                    [](const std::string& a) { return a == "--help" || a == "-h"; })) {
        return Usage();
    }
    LoadToolFonts("zek-render");
    if (!args.empty() && args[0] == "--jobs") {
        if (args.size() != 2) {
            return UsageError("The option --jobs takes one FILE and nothing else");
        }
        return RunJobs(args[1]);
    }
    if (!args.empty() && args[0] == "--bench") {
        char* end = nullptr;
        const double seconds = args.size() < 2 ? 0 : std::strtod(args[1].c_str(), &end);
        if (args.size() < 3 || *end != '\0' || !(seconds > 0)) {
            return UsageError("The option --bench takes SECONDS and one or more drawings");
        }
        return Bench(seconds, std::vector<fs::path>(args.begin() + 2, args.end()));
    }
    Job job;
    if (const std::string error = ParseJob(args, job); !error.empty()) {
        return UsageError(error);
    }
    return Render(job) ? 0 : kExitFailed;
}

} // namespace

int main(int argc, char** argv) {
    return RunTool("zek-render", [&] { return Run(std::vector<std::string>(argv + 1, argv + argc)); });
}
