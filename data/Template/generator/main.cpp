// qx-template-gen: writes the QX project templates that the conversion copies into every new project, one per
// language (CH, EN), orientation (Nomal, Rotate) and panel size, from the one template source.
//
//   qx-template-gen --source DIR --models ConHmiType.xml --out DIR [--stamp FILE]
//
// Each variant DIR/<language>/<orientation>/<width>_<height> holds HMIProject.qx, the keyboard screens in
// screens/, Font.hft, the picture library G_Picture/ and the empty record and address-mapping files.
// Variants of sizes that are no longer listed, and files a variant no longer has, are removed.
#include "built_in_pictures.h"
#include "font_library.h"
#include "keyboards.h"
#include "output.h"
#include "panel_models.h"
#include "posixfile/standardfds.h"
#include "project_file.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <set>
#include <string>

namespace fs = std::filesystem;
using namespace qxtemplate;

namespace {

struct Options {
    fs::path source, models, out, stamp;
};

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        fs::path* target = flag == "--source"   ? &options.source
                           : flag == "--models" ? &options.models
                           : flag == "--out"    ? &options.out
                           : flag == "--stamp"  ? &options.stamp
                                                : nullptr;
        if (!target) {
            return false;
        }
        *target = argv[i + 1];
    }
    return argc % 2 == 1 && !options.source.empty() && !options.models.empty() && !options.out.empty();
}

// Files of the template source that every variant holds as they are.
const char* const kVerbatimFiles[] = {"ReportRecord.xml", "SourAddrToDestAddrInfo_UnBuild.xml"};

// Writes one variant and removes whatever else its folder holds from an earlier template source.
void WriteVariant(const fs::path& dir, const PanelSize& panel, bool rotated, const std::string& language,
                  const pugi::xml_document& project, const pugi::xml_document& keyboards,
                  const PictureLibrary& pictures, const Bytes& fonts, const fs::path& source) {
    std::set<fs::path> written;
    auto put = [&](const fs::path& path, const Bytes& bytes) {
        WriteFileIfChanged(path, bytes);
        written.insert(path);
    };
    const int screenW = rotated ? panel.height : panel.width;
    const int screenH = rotated ? panel.width : panel.height;
    const std::vector<KeyboardScreen> screens = BuildKeyboards(keyboards, language, screenW, screenH);
    put(dir / "HMIProject.qx", BuildProjectFile(project, panel, rotated, screens));
    for (const KeyboardScreen& screen : screens) {
        put(dir / "screens" / screen.file, screen.content);
    }
    put(dir / "Font.hft", fonts);
    put(dir / "G_Picture" / "G_Picture.xml", pictures.index);
    for (const PictureFile& file : pictures.files) {
        put(dir / "G_Picture" / "G_bmplib" / file.name, file.bytes);
    }
    for (const char* file : kVerbatimFiles) {
        put(dir / file, ReadFile(source / file));
    }
    std::vector<fs::path> stale;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
        if (!entry.is_directory() && !written.count(entry.path())) {
            stale.push_back(entry.path());
        }
    }
    for (const fs::path& path : stale) {
        fs::remove(path);
    }
}

void Generate(const Options& options) {
    pugi::xml_document project;
    LoadXml(project, options.source / "HMIProject.qx");
    pugi::xml_document keyboards;
    LoadXml(keyboards, options.source / "keyboards.xml");
    const std::vector<PanelSize> sizes = ReadPanelSizes(options.models);
    const PictureLibrary pictures = BuildPictureLibrary();
    const Bytes fonts = BuildFontLibrary();

    for (const char* language : {"CH", "EN"}) {
        for (const bool rotated : {false, true}) {
            const fs::path orientation = options.out / language / (rotated ? "Rotate" : "Nomal");
            std::set<std::string> made;
            for (const PanelSize& panel : sizes) {
                const std::string name = std::to_string(panel.width) + "_" + std::to_string(panel.height);
                made.insert(name);
                WriteVariant(orientation / name, panel, rotated, language, project, keyboards, pictures,
                             fonts, options.source);
            }
            for (const fs::directory_entry& entry : fs::directory_iterator(orientation)) {
                if (!made.count(entry.path().filename().string())) {
                    fs::remove_all(entry.path());
                }
            }
        }
    }
    if (!options.stamp.empty()) {
        WriteFileIfChanged(options.stamp, Bytes{'o', 'k', '\n'});
        fs::last_write_time(options.stamp, fs::file_time_type::clock::now());
    }
}

} // namespace

int main(int argc, char** argv) {
    mavo::posixfile::OpenClosedStandardDescriptors();
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(
            stderr, "usage: qx-template-gen --source DIR --models ConHmiType.xml --out DIR [--stamp FILE]\n");
        return 2;
    }
    try {
        Generate(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qx-template-gen: %s\n", e.what());
        return 1;
    }
    return 0;
}
