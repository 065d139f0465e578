// gdi-replay: runs replay scripts through GDI and writes what they drew.
//   gdi-replay [--raw] [--log] [--repeat N] SCRIPT OUT.png
//   gdi-replay [--raw] [--log] [--repeat N] --out-dir DIR SCRIPT...      (OUT = DIR/<script name>.png)
// The options are those usage() prints; --repeat times the drawing calls alone (not the start of the
// process or of wine). One process for many scripts keeps runs under wine quick.
#include "gdi/picture/pngfile.h"
#include "replay.h"
#include "script.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The usage on stdout when asked for (exit 0), on stderr after a wrong argument (exit 2).
int usage(bool asked = false) {
    std::fprintf(
        asked ? stdout : stderr,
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
    return asked ? 0 : 2;
}

bool run(const fs::path& script_file, const fs::path& png, bool raw, bool log, int repeat,
         const fs::path& log_file = {}) {
    errno = 0;
    std::ifstream in(script_file, std::ios::binary);
    if (!in) {
        const int error = errno;
        std::fprintf(stderr, "%s: cannot be read%s%s\n", script_file.string().c_str(), error != 0 ? ": " : "",
                     error != 0 ? std::strerror(error) : "");
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        std::fprintf(stderr, "%s: cannot be read whole\n", script_file.string().c_str());
        return false;
    }
    const gdireplay::ParseResult parsed = gdireplay::parse_script(text.str());
    if (!parsed.script) {
        std::fprintf(stderr, "%s: %s\n", script_file.string().c_str(), parsed.error.c_str());
        return false;
    }
    const gdireplay::Script& s = *parsed.script;
    const auto start = std::chrono::steady_clock::now();
    gdireplay::Replay r = gdireplay::replay(s, log);
    for (int i = 1; i < repeat && r.error.empty(); ++i) {
        r = gdireplay::replay(s, false);
    }
    if (repeat > 0) {
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        std::printf("replay %s %.3f\n", script_file.filename().string().c_str(), took.count());
    }
    if (log && !log_file.empty()) {
        std::ofstream out(log_file, std::ios::binary);
        out << r.log;
        if (!out) {
            std::fprintf(stderr, "%s: cannot write %s\n", script_file.string().c_str(),
                         log_file.string().c_str());
            return false;
        }
    } else if (log) {
        std::fputs(r.log.c_str(), stdout);
    }
    if (!r.error.empty()) {
        std::fprintf(stderr, "%s: %s\n", script_file.string().c_str(), r.error.c_str());
        return false;
    }
    if (r.pixels.empty() || !mavo::gdi::WritePng(png, r.pixels, s.width, s.height)) {
        std::fprintf(stderr, "%s: cannot be written: %s\n", png.string().c_str(), std::strerror(errno));
        return false;
    }
    const fs::path raw_file = fs::path(png).replace_extension(".bgra");
    if (raw && !mavo::gdi::WriteRaw(raw_file, r.pixels)) {
        std::fprintf(stderr, "%s: cannot be written: %s\n", raw_file.string().c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    bool raw = false;
    bool log = false;
    int repeat = 0;
    fs::path out_dir;
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            return usage(true);
        }
    }
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--raw") {
            raw = true;
        } else if (a == "--log") {
            log = true;
        } else if (a == "--repeat" && i + 1 < argc) {
            repeat = std::atoi(argv[++i]);
            if (repeat < 1 || repeat > 100000) {
                return usage();
            }
        } else if (a == "--out-dir" && i + 1 < argc) {
            out_dir = argv[++i];
        } else if (!a.empty() && a[0] == '-') {
            return usage();
        } else {
            files.emplace_back(a);
        }
    }
    bool ok = true;
    if (out_dir.empty()) {
        if (files.size() != 2) {
            return usage();
        }
        ok = run(files[0], files[1], raw, log, repeat);
    } else {
        if (files.empty()) {
            return usage();
        }
        for (const fs::path& f : files) {
            const fs::path png = out_dir / fs::path(f).filename().replace_extension(".png");
            ok = run(f, png, raw, log, repeat, fs::path(png).replace_extension(".log")) && ok;
        }
    }
    return ok ? 0 : 1;
}
