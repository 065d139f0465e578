/*
 * Holds the usage text and parses the command line of mavo2qx-cli into CliOptions. On failure
 * ParseCliArgs returns nullopt and puts a sentence in error, which CliUsageErrorLine wraps with
 * the program prefix and a pointer to --help. A help flag anywhere in the arguments wins, and
 * --version must stand alone. Otherwise the first word must be convert, followed by options
 * written as "--name value" or "--name=value" and exactly one source path.
 */
#include "app/cli/cliargs.h"

#include <algorithm>
#include <cctype>

// Every message of the program, its own and the language file's, is a sentence that starts with a capital
// letter after "mavo2qx-cli: ". The counts of --json are described as the README's table describes them:
// change both together.
const char* const kCliUsage =
    "Usage: mavo2qx-cli convert SOURCE.hmp|SOURCE.ump --out-dir PARENT [--data-dir DIR] [--lang zh|en]\n"
    "                   [--json] [--verbose]\n"
    "       mavo2qx-cli --help | --version\n"
    "\n"
    "Converts a Mavo panel project into a new QX project folder, created under PARENT and named after the\n"
    "source project's folder (NAME_QX_1, NAME_QX_2, ...), and writes the conversion report into its\n"
    "ReportFile folder: Report.xml, and data.js for the report page index.html beside it.\n"
    "\n"
    "  --out-dir PARENT  the folder in which the new project folder is created (must exist)\n"
    "  --data-dir DIR    the folder of the conversion tables, templates and language files\n"
    "                    (default: $MAVO2QX_DATA_DIR, then <program>/../share/mavo2qx)\n"
    "  --lang zh|en      the language of the report, of the project template and of this program's\n"
    "                    messages about the conversion (default: SoftLang.INI); messages about the\n"
    "                    command line and the data folder, which holds the language files, are English\n"
    "  --json            print one JSON object on one line in place of the two lines, with the keys\n"
    "                      project_dir       the new project folder\n"
    "                      report            its report, ReportFile/Report.xml\n"
    "                      items             the report's items (its two headers, which name the\n"
    "                                        projects, not counted)\n"
    "                      warning_items     the items that are warnings (blue on the report page)\n"
    "                      error_items       the items that are errors (red on the report page)\n"
    "                      summary_warnings  the Alarm of the report's summary, as the dialog's status\n"
    "                                        bar shows it: each converted part or project section\n"
    "                                        counts once, by its worst finding, from the start value 1\n"
    "                      summary_errors    the Error of the report's summary, counted likewise from\n"
    "                                        the start value -1\n"
    "                    (README.md, \"What a conversion leaves, and its counts\", says the same; it is\n"
    "                    installed in <program>/../share/doc/mavo2qx)\n"
    "  --verbose, -v     print the log lines on stderr too (they always go to the log file,\n"
    "                    ~/.local/state/mavo2qx/mavo2qx.log unless XDG_STATE_HOME says otherwise)\n"
    "  --help, -h        print this text\n"
    "  --version         print the program's version\n"
    "\n"
    "Progress goes to stderr. Without --json, stdout gets the new project folder and the report path,\n"
    "one per line.\n"
    "Exit status: 0 converted, 1 the conversion failed (the reason on stderr; nothing is left of the new\n"
    "project), 2 usage error, 3 converted, but stdout could not take the result (the project is finished\n"
    "and recorded; stderr names its folder).\n";

namespace {

// Used only to compare extensions without regard to case, e.g. ".HMP" becomes ".hmp"; the unsigned
// char cast keeps std::tolower defined for bytes above 127.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool IsHelp(const std::string& arg) {
    return arg == "--help" || arg == "-h";
}

} // namespace

std::string CliUsageErrorLine(const std::string& error) {
    return "mavo2qx-cli: " + error + " (mavo2qx-cli --help shows the usage)";
}

// args[0] is taken as the command, so the program name must not be included.
std::optional<CliOptions> ParseCliArgs(const std::vector<std::string>& args, std::string& error) {
    CliOptions options;
    if (args.empty()) {
        error = "No command given";
        return std::nullopt;
    }
    // Asking for the usage is never an error, wherever it is asked.
    if (std::any_of(args.begin(), args.end(), IsHelp)) {
        // So "convert --bogus --help" still returns Help rather than an error.
        options.command = CliOptions::Command::Help;
        return options;
    }
    // --version counts only as the first argument; "convert x.hmp --version" is rejected below as
    // an unknown option.
    if (args[0] == "--version") {
        if (args.size() > 1) {
            error = "Nothing may follow --version: " + args[1];
            return std::nullopt;
        }
        options.command = CliOptions::Command::Version;
        return options;
    }
    if (args[0] != "convert") {
        // For example "-x" gives "Unknown option: -x" and "build" gives "Unknown command: build".
        error = (args[0].starts_with("-") ? "Unknown option: " : "Unknown command: ") + args[0];
        return std::nullopt;
    }
    options.command = CliOptions::Command::Convert;

    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string value;
        bool hasValue = false;
        // Only long options are split at '=': "--out-dir=/tmp" gives arg "--out-dir" and value
        // "/tmp", while "-v=1" stays whole and is rejected as unknown.
        if (arg.starts_with("--")) {
            if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg.resize(eq);
                hasValue = true;
            }
        }
        // Without an "=value", the next argument is consumed whatever it looks like, so "--out-dir
        // --json" sets outDir to "--json".
        const auto takeValue = [&]() -> bool {
            if (hasValue)
                return true;
            if (i + 1 >= args.size()) {
                error = "The option " + arg + " needs a value";
                return false;
            }
            value = args[++i];
            return true;
        };
        if (arg == "--out-dir") {
            if (!takeValue())
                return std::nullopt;
            // A repeated option overwrites the earlier value.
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
                error = "The option --lang takes zh or en, not " + value;
                return std::nullopt;
            }
        } else if (arg == "--json" || arg == "--verbose" || arg == "-v") {
            // The message quotes the whole argument, e.g. "--json=1".
            if (hasValue) {
                error = "The option " + arg + " takes no value: " + args[i];
                return std::nullopt;
            }
            (arg == "--json" ? options.json : options.verbose) = true;
        } else if (arg.starts_with("-") && arg != "-") {
            // A lone "-" is not treated as an option; it falls through and is taken as the source
            // path.
            error = "Unknown option: " + args[i];
            return std::nullopt;
        } else if (options.source.empty()) {
            options.source = arg;
        } else {
            error = "More than one source project given: " + options.source.string() + ", " + arg;
            return std::nullopt;
        }
    }
    // The checks run in this order, so only the first problem found is reported.
    if (options.source.empty()) {
        error = "No source project given";
        return std::nullopt;
    }
    // extension() takes the last dot part, so "Plant.UMP" is accepted and "x.hmp.bak" is rejected.
    const std::string extension = Lower(options.source.extension().string());
    if (extension != ".hmp" && extension != ".ump") {
        error = "The source project must be a .hmp or .ump file: " + options.source.string();
        return std::nullopt;
    }
    // Only presence is checked here; whether the folder exists is not tested in this function.
    if (options.outDir.empty()) {
        error = "No folder for the new project given (--out-dir PARENT)";
        return std::nullopt;
    }
    return options;
}
