// gdi-replay: runs replay scripts through GDI and writes what they drew.
//   gdi-replay [--raw] [--log] [--repeat N] SCRIPT OUT.png
//   gdi-replay [--raw] [--log] [--repeat N] --out-dir DIR SCRIPT...      (OUT = DIR/<script name>.png)
// The options are those usage() prints; --repeat times the drawing calls alone (not the start of the
// process or of wine). One process for many scripts keeps runs under wine quick.
#include "gdi/picture/pngfile.h"
#include "outputfiles.h"
#include "replay.h"
#include "script.h"
#include "textfile.h"
#include "toolfonts.h"
#include "toolmain.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// The usage, on stdout: asked for.
int usage() {
    std::fprintf(
        stdout,
        "usage: gdi-replay [--raw] [--log] [--repeat N] SCRIPT OUT.png\n"
        "       gdi-replay [--raw] [--log] [--repeat N] --out-dir DIR SCRIPT...\n"
        "\n"
        "Draws replay scripts through the drawing calls of this build (the project's drawing layer, or\n"
        "the system's GDI in the Windows build) and writes each picture as a PNG.\n"
        "Options:\n"
        "  --out-dir DIR   replays every SCRIPT into DIR/<script name>.png\n"
        "  --raw           also writes the picture's BGRA words beside the PNG (.bgra)\n"
        "  --log           prints each call's line, name and result (with --out-dir into a .log\n"
        "                  beside the PNG)\n"
        "  --repeat N      replays each script N times and prints \"replay SCRIPT MILLISECONDS\" for\n"
        "                  the N replays, the drawing calls alone\n"
        "  -h, --help      prints this help\n"
        "\n"
        "A replay script is a text file of drawing calls, one a line, as zek-render --record writes them\n"
        "or as written by hand:\n"
        "  canvas W H 0xAARRGGBB   the first line: a W x H picture (1..16384) filled with that pixel\n"
        "  Ellipse 5 5 50 40       a call: its Windows name and its arguments without the device context\n"
        "  # ...                   a comment\n"
        "Numbers are decimal, negative or 0x-hex; strings are in double quotes with C escapes, their\n"
        "bytes in the Chinese code page (GBK). Objects the script makes (CreatePen, GetStockObject, ...)\n"
        "are numbered from 1 in the order made and named by their number; 0 stands for none.\n"
        "\n"
        "Exit status: 0 replayed, 1 a script cannot be read, is wrong or fails, or a picture cannot be\n"
        "written (the reason follows the file's name on stderr), 2 wrong arguments.\n");
    return 0;
}

// A wrong argument: one line that names it, on stderr.
int usage_error(const std::string& error) {
    std::fprintf(stderr, "gdi-replay: %s (gdi-replay --help shows the usage)\n", error.c_str());
    return kExitUsage;
}

// "gdi-replay: FILE: REASON" on stderr.
void fail(const fs::path& file, const std::string& reason) {
    std::fprintf(stderr, "gdi-replay: %s: %s\n", file.string().c_str(), reason.c_str());
}

std::string reason_of(const char* what, int error) {
    return std::string(what) + (error != 0 ? std::string(": ") + std::strerror(error) : std::string());
}

// One script replayed and its files written all or none. Memory that runs out while it runs, also where the
// drawing layer hides it (a face not found), ends it as out of memory: before anything is written, and where
// a step fails.
bool run(const fs::path& script_file, const fs::path& png, bool raw, bool log, int repeat,
         const fs::path& log_file = {}) {
    const ToolWatch watch;
    // "FILE: REASON", unless memory ran out.
    const auto failed = [&](const fs::path& file, const std::string& reason) {
        watch.ThrowIfFailed();
        fail(file, reason);
        return false;
    };
    std::string text;
    if (std::string reason; !ReadWholeFile(script_file, text, reason)) {
        return failed(script_file, reason);
    }
    const gdireplay::ParseResult parsed = gdireplay::parse_script(text);
    if (!parsed.script) {
        return failed(script_file, parsed.error);
    }
    const gdireplay::Script& s = *parsed.script;
    const auto start = std::chrono::steady_clock::now();
    gdireplay::Replay r = gdireplay::replay(s, log);
    for (int i = 1; i < repeat && r.error.empty(); ++i) {
        r = gdireplay::replay(s, false);
    }
    const fs::path raw_file = fs::path(png).replace_extension(".bgra");
    watch.ThrowIfFailed();
    if (repeat > 0) {
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        std::printf("replay %s %.3f\n", script_file.filename().string().c_str(), took.count());
    }
    OutputFiles files;
    if (log && !log_file.empty()) {
        if (!mavo::gdi::WriteBytes(log_file, r.log)) {
            return failed(log_file, reason_of("cannot be written", errno));
        }
        files.written(log_file);
    } else if (log) {
        std::fputs(r.log.c_str(), stdout);
    }
    if (!r.error.empty()) {
        // The log of a script that fails says where; it stays.
        fail(script_file, r.error);
        files.keep();
        return false;
    }
    if (!mavo::gdi::WritePng(png, r.pixels, s.width, s.height)) {
        return failed(png, reason_of("cannot be written", errno));
    }
    files.written(png);
    if (raw && !mavo::gdi::WriteRaw(raw_file, r.pixels)) {
        return failed(raw_file, reason_of("cannot be written", errno));
    }
    files.keep();
    return true;
}

int run(const std::vector<std::string>& args) {
    bool raw = false;
    bool log = false;
    int repeat = 0;
    fs::path out_dir;
    std::vector<fs::path> files;
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") {
            return usage();
        }
    }
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--raw") {
            raw = true;
        } else if (a == "--log") {
            log = true;
        } else if (a == "--repeat" || a == "--out-dir") {
            if (i + 1 == args.size()) {
                return usage_error("The option " + a + " needs a value");
            }
            const std::string& value = args[++i];
            if (a == "--out-dir") {
                out_dir = value;
                continue;
            }
            char* end = nullptr;
            const long n = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || n < 1 || n > 100000) {
                return usage_error("The option --repeat takes 1..100000, not " + value);
            }
            repeat = static_cast<int>(n);
        } else if (!a.empty() && a[0] == '-') {
            return usage_error("Unknown option: " + a);
        } else {
            files.emplace_back(a);
        }
    }
    bool ok = true;
    LoadToolFonts("gdi-replay");
    if (out_dir.empty()) {
        if (files.empty()) {
            return usage_error("No script given");
        }
        if (files.size() != 2) {
            return usage_error(files.size() < 2
                                   ? "No picture given after the script"
                                   : "More than a script and a picture given: " + files[2].string());
        }
        ok = run(files[0], files[1], raw, log, repeat);
    } else {
        if (files.empty()) {
            return usage_error("No script given");
        }
        for (const fs::path& f : files) {
            const fs::path png = out_dir / fs::path(f).filename().replace_extension(".png");
            ok = run(f, png, raw, log, repeat, fs::path(png).replace_extension(".log")) && ok;
        }
    }
    return ok ? 0 : kExitFailed;
}

} // namespace

int main(int argc, char** argv) {
    return RunTool("gdi-replay", [&] { return run(std::vector<std::string>(argv + 1, argv + argc)); });
}
