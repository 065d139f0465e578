// mavo-dump PROJECT.hmp [--scale X Y]
// Prints a Mavo source project as the reader loads it: the screen list, and per screen file its parts with
// their nodes and attributes, its groups and its scripts, then the notes about what was left out.
#include "foundation/mavo.h"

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

bool ParseFloat(const char* text, float& value) {
    const char* end = text + std::strlen(text);
    const auto [ptr, ec] = std::from_chars(text, end, value);
    return ec == std::errc() && ptr == end;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 5) {
        std::fprintf(stderr, "usage: mavo-dump PROJECT.hmp [--scale X Y]\n");
        return 2;
    }
    const std::filesystem::path prjFile = argv[1];
    CMavo mavo(prjFile.parent_path());
    if (argc == 5) {
        if (std::string_view(argv[2]) != "--scale" || !ParseFloat(argv[3], mavo.m_fScaleX) ||
            !ParseFloat(argv[4], mavo.m_fScaleY)) {
            std::fprintf(stderr, "usage: mavo-dump PROJECT.hmp [--scale X Y]\n");
            return 2;
        }
        mavo.m_bScale = true;
        mavo.ModifyFontLib();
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
