#include "app/cli/cliargs.h"

#include <algorithm>
#include <cctype>

const char* const kCliUsage =
    "Usage: mavo2qx-cli convert SOURCE.hmp|SOURCE.ump --out-dir PARENT [--data-dir DIR] [--lang zh|en] "
    "[--json] [--verbose]\n"
    "       mavo2qx-cli --help | --version\n"
    "\n"
    "Converts a Mavo panel project into a new QX project folder, created under PARENT and named after the\n"
    "source project's folder (NAME_QX_1, NAME_QX_2, ...), and writes the conversion report into its\n"
    "ReportFile folder: Report.xml, and data.js for the report page index.html beside it.\n"
    "\n"
    "  --out-dir PARENT  the folder in which the new project folder is created (must exist)\n"
    "  --data-dir DIR    the folder of the conversion tables, templates and language files\n"
    "                    (default: $MAVO2QX_DATA_DIR, then <program>/../share/mavo2qx)\n"
    "  --lang zh|en      language of the report and of the project template (default: SoftLang.INI)\n"
    "  --json            print one JSON object: project_dir, report, and the numbers of report items,\n"
    "                    warnings and errors\n"
    "  --verbose, -v     print the log lines on stderr too (they always go to the log file,\n"
    "                    ~/.local/state/mavo2qx/mavo2qx.log unless XDG_STATE_HOME says otherwise)\n"
    "\n"
    "Progress goes to stderr. Without --json, stdout gets the new project folder and the report path,\n"
    "one per line.\n"
    "Exit status: 0 converted, 1 the conversion failed (the reason on stderr), 2 usage error.\n";

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

} // namespace

std::string CliUsageErrorLine(const std::string& error) {
    return "mavo2qx-cli: " + error + " (mavo2qx-cli --help shows the usage)";
}

std::optional<CliOptions> ParseCliArgs(const std::vector<std::string>& args, std::string& error) {
    CliOptions options;
    if (args.empty()) {
        error = "no command given";
        return std::nullopt;
    }
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        options.command = CliOptions::Command::Help;
        return options;
    }
    if (args.size() == 1 && args[0] == "--version") {
        options.command = CliOptions::Command::Version;
        return options;
    }
    if (args[0] != "convert") {
        error = "unknown command: " + args[0];
        return std::nullopt;
    }
    options.command = CliOptions::Command::Convert;

    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string value;
        bool hasValue = false;
        if (arg.starts_with("--")) {
            if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg.resize(eq);
                hasValue = true;
            }
        }
        const auto takeValue = [&]() -> bool {
            if (hasValue)
                return true;
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return false;
            }
            value = args[++i];
            return true;
        };
        if (arg == "--out-dir") {
            if (!takeValue())
                return std::nullopt;
            options.outDir = value;
        } else if (arg == "--data-dir") {
            if (!takeValue())
                return std::nullopt;
            options.dataDir = value;
        } else if (arg == "--lang") {
            if (!takeValue())
                return std::nullopt;
            if (value == "zh")
                options.languageId = 0;
            else if (value == "en")
                options.languageId = 1;
            else {
                error = "--lang takes zh or en, not " + value;
                return std::nullopt;
            }
        } else if (arg == "--json" && !hasValue) {
            options.json = true;
        } else if ((arg == "--verbose" || arg == "-v") && !hasValue) {
            options.verbose = true;
        } else if (arg.starts_with("-") && arg != "-") {
            error = "unknown option: " + args[i];
            return std::nullopt;
        } else if (options.source.empty()) {
            options.source = arg;
        } else {
            error = "more than one source project given";
            return std::nullopt;
        }
    }
    if (options.source.empty()) {
        error = "no source project given";
        return std::nullopt;
    }
    const std::string extension = Lower(options.source.extension().string());
    if (extension != ".hmp" && extension != ".ump") {
        error = "the source project must be a .hmp or .ump file: " + options.source.string();
        return std::nullopt;
    }
    if (options.outDir.empty()) {
        error = "--out-dir is missing";
        return std::nullopt;
    }
    return options;
}
