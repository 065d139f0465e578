// prjgen --screens N --parts N --out DIR [--groups N] [--script-every N] [--name NAME] [--same-names]
//        [--other-case] [--pictures N] [--picture-uses N] [--picture-side N] [--addresses N]
//        [--system-registers N] [--script-lines N]
// Writes a Mavo source project of N screens with N parts each into DIR.
#include "prjgen.h"
#include "toolmain.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Prints the help on stdout because it was asked for; Run then exits with status 0.
void Usage() {
    std::fputs("usage: prjgen --screens N --parts N --out DIR [--groups N] [--script-every N] [--name NAME]\n"
               "              [--same-names] [--other-case] [--pictures N] [--picture-uses N]\n"
               "              [--picture-side N] [--addresses N] [--system-registers N] [--script-lines N]\n"
               "  Writes a Mavo source project of N screens with N parts each (group members included)\n"
               "  into DIR: DIR/NAME.hmp, DIR/screens/*.hsc, DIR/Font.hft, DIR/G_Picture/G_Picture.xml.\n"
               "  --same-names      every part is named alike (copy-pasted parts)\n"
               "  --other-case      the project file and the picture index name the files in upper case\n"
               "  --pictures N      N picture files in G_Picture/G_bmplib, listed in the index\n"
               "  --picture-uses N  each listed N times (1)\n"
               "  --picture-side N  pictures of N x N pixels (16)\n"
               "  --addresses N     N entries in the project file's address library\n"
               "  --system-registers N  the word parts of each screen address N system registers that\n"
               "                    the register table does not map (HSW3000 on), in turn\n"
               "  --script-lines N  a project script of N lines, two register references each\n",
               stdout);
}

// A wrong argument: one line that names it, on stderr.
int UsageError(const std::string& error) {
    // Status 2 marks wrong arguments, kept apart from 1, which Run returns when generation fails.
    std::fprintf(stderr, "prjgen: %s (prjgen --help shows the usage)\n", error.c_str());
    return 2;
}

// The whole text must be a decimal int: '12x', an empty value or one beyond int range fails;
// from_chars accepts a leading '-' but not a leading '+'.
bool ParseInt(const char* text, int& value) {
    const char* end = text + std::strlen(text);
    const auto [ptr, ec] = std::from_chars(text, end, value);
    return ec == std::errc() && ptr == end;
}

int Run(int argc, char** argv) {
    PrjGenOptions options;
    // Options may come in any order, and a repeated option keeps its last value; --help returns as
    // soon as it is reached, so an error in an earlier argument is reported instead.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        }
        if (arg == "--same-names") {
            options.sameNames = true;
            continue;
        }
        if (arg == "--other-case") {
            options.otherCase = true;
            continue;
        }
        // number points at the field that a numeric option fills; it stays null for --out and
        // --name, which take text.
        int* number = nullptr;
        if (arg == "--screens") {
            number = &options.screens;
        } else if (arg == "--parts") {
            number = &options.partsPerScreen;
        } else if (arg == "--groups") {
            number = &options.groupsPerScreen;
        } else if (arg == "--script-every") {
            number = &options.scriptEvery;
        } else if (arg == "--pictures") {
            number = &options.pictures;
        } else if (arg == "--picture-uses") {
            number = &options.pictureUses;
        } else if (arg == "--picture-side") {
            number = &options.pictureSide;
        } else if (arg == "--addresses") {
            number = &options.addresses;
        } else if (arg == "--system-registers") {
            number = &options.systemRegisters;
        } else if (arg == "--script-lines") {
            number = &options.projectScriptLines;
        } else if (arg != "--out" && arg != "--name") {
            return UsageError("Unknown option: " + std::string(arg));
        }
        // Every option that reaches this point takes a value, so an option at the end of the
        // command line is an error.
        if (i + 1 >= argc) {
            return UsageError("The option " + std::string(arg) + " needs a value");
        }
        // The next argument is consumed even if it starts with '-', so '--name --parts' names the
        // project --parts.
        const char* value = argv[++i];
        if (number != nullptr && !ParseInt(value, *number)) {
            return UsageError("The option " + std::string(arg) + " takes a number, not " + value);
        }
        if (arg == "--out") {
            options.outDir = value;
        } else if (arg == "--name") {
            options.projectName = value;
        }
    }
    // Only --out is required here; numeric options that were not given keep the defaults from
    // PrjGenOptions, and given values are passed on without range checks.
    if (options.outDir.empty()) {
        return UsageError("The option --out DIR is needed");
    }
    PrjGenResult result;
    std::string error;
    // A failed generation prints its reason on stderr and exits with status 1.
    if (!GenerateMavoProject(options, result, error)) {
        std::fprintf(stderr, "prjgen: %s\n", error.c_str());
        return 1;
    }
    // On success, prints the project file path, then the part count and the byte count of the
    // screen files.
    std::printf("%s\n%lld parts, %lld bytes of screen files\n", result.projectFile.c_str(), result.parts,
                result.bytes);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return RunTool("prjgen", [&] { return Run(argc, argv); });
}
