// mavo2qx reads its command line before Qt starts, with or without a display: --help and --version answer
// on stdout with exit status 0, a wrong argument is one line on stderr with exit status 2, and Qt's own
// options (with their values) are left for Qt.
#include "app/gui/app.h"
#include "app/gui/dialogargs.h"
#include "buildversion.h"
#include "support/clirun.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <vector>

namespace {

using Command = DialogArguments::Command;

const std::string kSeeUsage = " (mavo2qx --help shows the usage)";

TEST(DialogArgsTest, ProgramOptionsQtOptionsAndMistakes) {
    struct Case {
        std::vector<const char*> args;
        Command command;
        bool verbose;
        std::string errorLine;
    };
    const std::string project = "mavo2qx: a project is chosen in the dialog, not on the command line: ";
    const std::string cli = " (mavo2qx-cli convert converts one without a window)";
    const Case cases[] = {
        {{}, Command::Open, false, ""},
        {{"--verbose"}, Command::Open, true, ""},
        {{"--help"}, Command::Help, false, ""},
        {{"-h"}, Command::Help, false, ""},
        // Asking for the usage is never a mistake, wherever it stands.
        {{"--no-such-option", "--help"}, Command::Help, false, ""},
        {{"--version"}, Command::Version, false, ""},
        {{"--verbose", "--version"}, Command::Version, true, ""},
        {{"--version", "Plant.hmp"}, Command::UsageError, false, project + "Plant.hmp" + cli},
        {{"--no-such-option"},
         Command::UsageError,
         false,
         "mavo2qx: unknown argument --no-such-option" + kSeeUsage},
        {{"-"}, Command::UsageError, false, "mavo2qx: unknown argument -" + kSeeUsage},
        {{"Plant.hmp"}, Command::UsageError, false, project + "Plant.hmp" + cli},
        // Qt's options as Qt spells them: one dash or two, a value as the next argument whatever it reads,
        // "=" for the style, the style sheet and the QML debugger only.
        {{"-platform", "offscreen", "--verbose"}, Command::Open, true, ""},
        {{"--platform", "xcb", "-reverse", "--widgetcount"}, Command::Open, false, ""},
        {{"-qwindowtitle", "-not-an-option", "-style=Fusion", "--stylesheet=my.qss"},
         Command::Open,
         false,
         ""},
        {{"-display", ":1", "-geometry", "800x600", "-name", "n", "-title", "t", "-icon", "i.png", "-visual",
          "32", "-nograb", "-dograb"},
         Command::Open,
         false,
         ""},
        {{"-qmljsdebugger=port:3768", "-session", "s1", "-testability", "-plugin", "evdevtablet"},
         Command::Open,
         false,
         ""},
        {{"-platformpluginpath", "/p", "-platformtheme", "gtk3", "-qwindowgeometry", "1x1", "-qwindowicon",
          "i"},
         Command::Open,
         false,
         ""},
        // The value of a Qt option is Qt's; what follows it is the program's again.
        {{"-style", "Fusion", "Plant.hmp"}, Command::UsageError, false, project + "Plant.hmp" + cli},
        {{"-style"}, Command::UsageError, false, "mavo2qx: the option -style needs a value" + kSeeUsage},
        {{"-platform=offscreen"},
         Command::UsageError,
         false,
         "mavo2qx: unknown argument -platform=offscreen" + kSeeUsage},
        {{"---style", "Fusion"},
         Command::UsageError,
         false,
         "mavo2qx: unknown argument ---style" + kSeeUsage},
        {{"-Style", "Fusion"}, Command::UsageError, false, "mavo2qx: unknown argument -Style" + kSeeUsage},
        {{"-verbose"}, Command::UsageError, false, "mavo2qx: unknown argument -verbose" + kSeeUsage},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const char* arg : c.args)
            line += std::string(arg) + " ";
        SCOPED_TRACE(line);
        const DialogArguments parsed = ParseDialogArguments(c.args);
        EXPECT_EQ(parsed.command, c.command);
        EXPECT_EQ(parsed.verbose, c.verbose);
        EXPECT_EQ(parsed.errorLine, c.errorLine);
    }
}

// The program as a user starts it. Without a display Qt would end it with its own lines and status 134; with
// one (here the offscreen platform) the dialog would open and wait for its user, which the time limit ends.
TEST(DialogArgsTest, TheProgramAnswersBeforeQtStarts) {
    convtest::TempFolder temp;
    const std::string usage = kDialogUsage;
    const std::string version = std::string("mavo2qx ") + MAVO2QX_VERSION + "\n";
    const char* const noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM";
    const char* const display = "env QT_QPA_PLATFORM=offscreen";
    const std::string project = "mavo2qx: a project is chosen in the dialog, not on the command line: ";
    const std::string cli = " (mavo2qx-cli convert converts one without a window)\n";
    struct Case {
        const char* env;
        const char* args;
        int status;
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        {noDisplay, "--help", 0, usage, ""},
        {noDisplay, "-h", 0, usage, ""},
        {noDisplay, "--version", 0, version, ""},
        {display, "--verbose --help", 0, usage, ""},
        {display, "--version", 0, version, ""},
        {noDisplay, "--no-such-option", 2, "",
         "mavo2qx: unknown argument --no-such-option" + kSeeUsage + "\n"},
        {noDisplay, "Plant.hmp", 2, "", project + "Plant.hmp" + cli},
        {noDisplay, "-style", 2, "", "mavo2qx: the option -style needs a value" + kSeeUsage + "\n"},
        {display, "-platform offscreen --verbose --convert x.hmp", 2, "",
         "mavo2qx: unknown argument --convert" + kSeeUsage + "\n"},
        {display, "-style Fusion Plant.hmp", 2, "", project + "Plant.hmp" + cli},
    };
    const std::filesystem::path err = temp.Path() / "stderr.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.env) + " " + c.args);
        const clitest::CliRun run =
            clitest::Shell(std::string(c.env) + " timeout 60 " + clitest::Quote(MAVO2QX_DIALOG) + " " +
                               c.args + " 2>" + clitest::Quote(err.string()),
                           err);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        // Nothing but the program's own line: no word of Qt's.
        EXPECT_EQ(run.err, c.err);
    }
    EXPECT_NE(usage.find("Usage: mavo2qx"), std::string::npos);
    EXPECT_NE(usage.find("SoftLang.INI"), std::string::npos);
}

// Without a display the program says so in one line of its own, in the interface language, and ends with
// status 1: Qt's lines and its abort (status 134) are not for the user. Whether a display answers is Qt's
// to find: nothing listens on display :65123.
TEST(DialogArgsTest, WithoutADisplayTheProgramSaysSoInOneLine) {
    convtest::TempFolder temp;
    // The interface language chosen in the state folder, as a user chooses it.
    const auto withLanguage = [&temp](int language) {
        const std::filesystem::path state = temp.Path() / ("state" + std::to_string(language));
        std::filesystem::create_directories(state / "mavo2qx");
        std::ofstream(state / "mavo2qx" / "SoftLang.INI") << "[MAVO2QX]\nLANGUAGEID=" << language << "\n";
        return "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_STATE_HOME=" +
               clitest::Quote(state.string());
    };
    const std::string zh = withLanguage(0);
    const std::string en = withLanguage(1);
    struct Case {
        std::string env;
        const char* args;
        std::string err;
    };
    const Case cases[] = {
        {zh, "", "mavo2qx: 没有可以打开窗口的显示器；mavo2qx-cli 不需要显示器即可转换\n"},
        {en, "", "mavo2qx: There is no display to open the window on; mavo2qx-cli converts without one\n"},
        {zh + " DISPLAY=:65123", "",
         "mavo2qx: 没有可以打开窗口的显示器（:65123）；mavo2qx-cli 不需要显示器即可转换\n"},
        {en + " DISPLAY=:65123", "",
         "mavo2qx: There is no display to open the window on (:65123); mavo2qx-cli converts without one\n"},
        // Qt's own option names the display.
        {en, "-display :65123",
         "mavo2qx: There is no display to open the window on (:65123); mavo2qx-cli converts without one\n"},
    };
    const std::filesystem::path err = temp.Path() / "stderr.txt";
    const auto run = [&](const std::string& env, const char* args) {
        return clitest::Shell(env + " timeout 60 " + clitest::Quote(MAVO2QX_DIALOG) + " " + args + " 2>" +
                                  clitest::Quote(err.string()),
                              err);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env + " " + c.args);
        const clitest::CliRun result = run(c.env, c.args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err);
    }

    // A platform that does not start for another reason is not called a missing display: the line gives
    // Qt's reason.
    const clitest::CliRun result = run(en + " DISPLAY=:65123 QT_QPA_PLATFORM=nosuchplatform", "");
    EXPECT_EQ(result.status, 1);
    const std::string start = "mavo2qx: The window cannot be opened, since Qt's platform did not start (";
    const std::string end = "); mavo2qx-cli converts without a window\n";
    EXPECT_EQ(result.err.substr(0, start.size()), start) << result.err;
    EXPECT_NE(result.err.find("\"nosuchplatform\""), std::string::npos) << result.err;
    ASSERT_GE(result.err.size(), end.size());
    EXPECT_EQ(result.err.substr(result.err.size() - end.size()), end) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
}

} // namespace
