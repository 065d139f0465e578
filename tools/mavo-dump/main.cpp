// mavo-dump PROJECT.hmp [--scale X Y]
// Prints a Mavo source project as the reader loads it: the screen list, and per screen file its parts with
// their nodes and attributes, its groups and its scripts, then the notes about what was left out.
#include "foundation/mavo.h"
#include "toolmain.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

void PrintPart(const _mavoPartInfo& part, const char* indent) {
    std::printf("%s%s \"%s\"\n", indent, part.PartType.c_str(), part.PartName.c_str());
    for (const auto& [key, attrs] : part.Nodes) {
        std::printf("%s  %s:", indent, key.c_str());
        for (const auto& [name, value] : attrs) {
            std::printf(" %s=\"%s\"", name.c_str(), value.c_str());
        }
        std::printf("\n");
    }
}

// The usage, on stdout: asked for.
int Usage() {
    std::fputs("usage: mavo-dump PROJECT.hmp [--scale X Y]\n"
               "Exit status: 0 loaded, 1 the project did not load, 2 wrong arguments.\n",
               stdout);
    return 0;
}

// A wrong argument: one line that names it, on stderr.
int UsageError(const std::string& error) {
    std::fprintf(stderr, "mavo-dump: %s (mavo-dump --help shows the usage)\n", error.c_str());
    return 2;
}

bool ParseFloat(const char* text, float& value) {
    const char* end = text + std::strlen(text);
    const auto [ptr, ec] = std::from_chars(text, end, value);
    return ec == std::errc() && ptr == end;
}

int Run(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            return Usage();
        }
    }
    // A project named like an option is given as ./-name.
    if (argc < 2) {
        return UsageError("No project given");
    }
    if (argv[1][0] == '-') {
        return UsageError("Unknown option: " + std::string(argv[1]));
    }
    float scaleX = 1;
    float scaleY = 1;
    if (argc > 2 && std::string_view(argv[2]) != "--scale") {
        return UsageError((argv[2][0] == '-' ? "Unknown option: " : "More than one project given: ") +
                          std::string(argv[2]));
    }
    if (argc > 2 && (argc != 5 || !ParseFloat(argv[3], scaleX) || !ParseFloat(argv[4], scaleY))) {
        return UsageError("The option --scale takes two numbers X Y");
    }
    const std::filesystem::path prjFile = argv[1];
    CMavo mavo(prjFile.parent_path());
    if (argc == 5) {
        mavo.m_fScaleX = scaleX;
        mavo.m_fScaleY = scaleY;
        mavo.m_bScale = true;
        // The dump goes on with the source library; the line says why its heights are not rescaled.
        if (const std::optional<WriteFailure> failed = mavo.ModifyFontLib())
            std::fprintf(stderr, "font library not rescaled: %s: %s\n", failed->File.c_str(),
                         failed->Reason.message().c_str());
    }
    const int result = mavo.LoadPrjFile(prjFile);
    std::printf("load: %d\nfont library: %s\ngallery: %s\n", result, mavo.m_fontLibPath.c_str(),
                mavo.m_galleryPath.c_str());
    std::printf("screens:\n");
    for (const _ScreenEntry& screen : mavo.m_screens) {
        std::printf("  %d \"%s\" \"%s\"\n", screen.ScrnNo, screen.ScrnFile.c_str(), screen.ScrnName.c_str());
    }
    for (const auto& [file, parts] : mavo.m_parts) {
        std::printf("screen file %s: %zu parts\n", file.c_str(), parts.size());
        for (const _mavoPartInfo& part : parts) {
            PrintPart(part, "  ");
        }
        if (const auto groups = mavo.m_groups.find(file); groups != mavo.m_groups.end()) {
            for (const PartList& group : groups->second) {
                std::printf("  group of %zu:\n", group.size());
                for (const _mavoPartInfo& part : group) {
                    PrintPart(part, "    ");
                }
            }
        }
        if (const auto script = mavo.m_scripts.find(file); script != mavo.m_scripts.end()) {
            const _ScriptInfo& s = script->second;
            std::printf("  script: initial \"%s\", close \"%s\", %zu timers, %zu triggers\n",
                        s.InitialAction.c_str(), s.CloseAction.c_str(), s.Timers.size(), s.Triggers.size());
        }
    }
    std::printf("last group part: \"%s\"\n", mavo.m_groupPartName.c_str());
    for (const std::string& note : mavo.GetSkippedScreenMsgs()) {
        std::printf("note: %s\n", note.c_str());
    }
    return result == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    return RunTool("mavo-dump", [&] { return Run(argc, argv); });
}
