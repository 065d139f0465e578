// mavo2qx answers --help and --version before Qt starts, with or without a display: the usage or the
// version on stdout, exit status 0, and no window.
#include "app/gui/app.h"
#include "buildversion.h"
#include "support/clirun.h"

#include <gtest/gtest.h>

namespace {

TEST(DialogArgsTest, HelpAndVersionNeedNoDisplay) {
    convtest::TempFolder temp;
    const std::string usage = kDialogUsage;
    const std::string version = std::string("mavo2qx ") + MAVO2QX_VERSION + "\n";
    // Without a display Qt would end the program; with one (here the offscreen platform) the dialog would
    // open and wait for its user, which the time limit ends.
    const char* const noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM";
    const char* const display = "env QT_QPA_PLATFORM=offscreen";
    struct Case {
        const char* env;
        const char* args;
        const std::string& out;
    };
    const Case cases[] = {
        {noDisplay, "--help", usage},      {noDisplay, "-h", usage},
        {noDisplay, "--version", version}, {display, "--verbose --help", usage},
        {display, "--version", version},
    };
    const std::filesystem::path err = temp.Path() / "stderr.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.env) + " " + c.args);
        const clitest::CliRun run =
            clitest::Shell(std::string(c.env) + " timeout 60 " + clitest::Quote(MAVO2QX_DIALOG) + " " +
                               c.args + " 2>" + clitest::Quote(err.string()),
                           err);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
    }
    EXPECT_NE(usage.find("Usage: mavo2qx"), std::string::npos);
    EXPECT_NE(usage.find("SoftLang.INI"), std::string::npos);
}

// An argument that is neither the program's nor Qt's is refused with one line and status 2, as every program
// of the tree refuses one, instead of opening the window; Qt's own options are still taken.
TEST(DialogArgsTest, AnUnknownArgumentIsRefused) {
    convtest::TempFolder temp;
    const std::filesystem::path err = temp.Path() / "stderr.txt";
    const clitest::CliRun run = clitest::Shell("env QT_QPA_PLATFORM=offscreen timeout 60 " +
                                                   clitest::Quote(MAVO2QX_DIALOG) +
                                                   " -platform offscreen --verbose --convert x.hmp 2>" +
                                                   clitest::Quote(err.string()),
                                               err);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("mavo2qx: unknown argument --convert (mavo2qx --help shows the usage)\n"),
              std::string::npos)
        << run.err;
}

} // namespace
