#include "app/gui/dialogargs.h"

#include <algorithm>
#include <string_view>

namespace {

struct QtOption {
    std::string_view name; // without its dash
    bool takesValue;       // the next argument is its value, whatever it reads
    bool inlineValue;      // "-name=value" is taken too
};

// The options Qt 6 takes out of the arguments itself (QCoreApplication, QGuiApplication, QApplication and
// the X11 platform), spelt with one dash or two. Which platform runs is known only once Qt has started, so
// the X11 platform's options are taken whichever it is; on another platform Qt leaves them unused.
constexpr QtOption kQtOptions[] = {
    {"platform", true, false},
    {"platformpluginpath", true, false},
    {"platformtheme", true, false},
    {"plugin", true, false},
    {"qwindowgeometry", true, false},
    {"qwindowicon", true, false},
    {"qwindowtitle", true, false},
    {"session", true, false},
    {"style", true, true},
    {"stylesheet", true, true},
    {"qmljsdebugger", true, true},
    {"reverse", false, false},
    {"widgetcount", false, false},
    {"testability", false, false},
    {"display", true, false},
    {"geometry", true, false},
    {"title", true, false},
    {"icon", true, false},
    {"name", true, false},
    {"visual", true, false},
    {"nograb", false, false},
    {"dograb", false, false},
};

constexpr std::string_view kProgram = "mavo2qx: ";
constexpr std::string_view kSeeUsage = " (mavo2qx --help shows the usage)";

bool IsHelp(std::string_view arg) {
    return arg == "--help" || arg == "-h";
}

// The Qt option an argument names, and whether it carries its value after "="; nullptr when it names none.
const QtOption* FindQtOption(std::string_view arg, bool& hasInlineValue) {
    if (arg.size() < 2 || arg[0] != '-')
        return nullptr;
    std::string_view name = arg.substr(arg.starts_with("--") ? 2 : 1);
    const std::size_t equals = name.find('=');
    hasInlineValue = equals != std::string_view::npos;
    name = name.substr(0, equals);
    const auto* found = std::find_if(std::begin(kQtOptions), std::end(kQtOptions),
                                     [name](const QtOption& option) { return option.name == name; });
    if (found == std::end(kQtOptions) || (hasInlineValue && !found->inlineValue))
        return nullptr;
    return found;
}

DialogArguments UsageError(std::string line) {
    DialogArguments result;
    result.command = DialogArguments::Command::UsageError;
    result.errorLine = std::move(line);
    return result;
}

} // namespace

DialogArguments ParseDialogArguments(std::span<const char* const> args) {
    DialogArguments result;
    // Asking for the usage is never an error, wherever it is asked.
    if (std::any_of(args.begin(), args.end(), IsHelp)) {
        result.command = DialogArguments::Command::Help;
        return result;
    }
    bool version = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--version") {
            version = true;
            continue;
        }
        if (arg == "--verbose") {
            result.verbose = true;
            continue;
        }
        bool hasInlineValue = false;
        if (const QtOption* option = FindQtOption(arg, hasInlineValue)) {
            if (!option->takesValue || hasInlineValue)
                continue;
            if (i + 1 == args.size())
                return UsageError(std::string(kProgram) + "the option " + std::string(arg) +
                                  " needs a value" + std::string(kSeeUsage));
            ++i;
            continue;
        }
        if (arg.starts_with("-"))
            return UsageError(std::string(kProgram) + "unknown argument " + std::string(arg) +
                              std::string(kSeeUsage));
        // A user who names a project expects it to be opened or converted: say where that is done.
        return UsageError(std::string(kProgram) +
                          "a project is chosen in the dialog, not on the command line: " + std::string(arg) +
                          " (mavo2qx-cli convert converts one without a window)");
    }
    if (version)
        result.command = DialogArguments::Command::Version;
    return result;
}
