// gdi-replay: runs replay scripts through GDI and writes what they drew.
//   gdi-replay [--raw] [--log] [--repeat N] SCRIPT OUT.png
//   gdi-replay [--raw] [--log] [--repeat N] --out-dir DIR SCRIPT...      (OUT = DIR/<script name>.png)
// --raw also writes the BGRA words beside the PNG (.bgra); --log prints each call's result (with --out-dir
// into a .log beside the PNG); --repeat replays each script N times and prints "replay <script>
// <milliseconds>" for the N replays, which times the drawing calls alone (not the start of the process or
// of wine). One process for many scripts keeps runs under wine quick.
#include "gdi/picture/pngfile.h"
#include "replay.h"
#include "script.h"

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
    std::fprintf(asked ? stdout : stderr,
                 "usage: gdi-replay [--raw] [--log] [--repeat N] SCRIPT OUT.png\n"
                 "       gdi-replay [--raw] [--log] [--repeat N] --out-dir DIR SCRIPT...\n"
                 "Exit status: 0 replayed, 1 a script failed or a picture cannot be written, 2 wrong "
                 "arguments.\n");
    return asked ? 0 : 2;
}

bool run(const fs::path& script_file, const fs::path& png, bool raw, bool log, int repeat,
         const fs::path& log_file = {}) {
    std::ifstream in(script_file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read\n", script_file.string().c_str());
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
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
        std::fprintf(stderr, "%s: cannot write %s\n", script_file.string().c_str(), png.string().c_str());
        return false;
    }
    if (raw && !mavo::gdi::WriteRaw(fs::path(png).replace_extension(".bgra"), r.pixels)) {
        std::fprintf(stderr, "%s: cannot write the raw pixels\n", script_file.string().c_str());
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
