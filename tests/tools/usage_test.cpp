// Every program answers --help with its usage on stdout and exit status 0, and a wrong argument with a
// line on stderr that shows the way to the usage, nothing on stdout and exit status 2.
#include "support/clirun.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;

namespace {

using clitest::Quote;

struct Case {
    std::string program;
    std::string args;
    int status;
    std::string out; // how stdout starts
    std::string err; // how stderr starts
};

void Check(const Case& c, const std::string& prefix, const fs::path& errFile) {
    SCOPED_TRACE(fs::path(c.program).filename().string() + " " + c.args);
    const clitest::CliRun run =
        clitest::Shell(prefix + Quote(c.program) + " " + c.args + " 2>" + Quote(errFile.string()), errFile);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_TRUE(run.out.starts_with(c.out)) << run.out;
    EXPECT_TRUE(c.out.empty() == run.out.empty()) << run.out;
    EXPECT_TRUE(run.err.starts_with(c.err)) << run.err;
    EXPECT_TRUE(c.err.empty() == run.err.empty()) << run.err;
}

TEST(ToolsUsage, HelpAndWrongArguments) {
    const convtest::TempFolder temp;
    const fs::path errFile = temp.Path() / "stderr.txt";
    const std::string cliError =
        "mavo2qx-cli: Unknown option: --bogus (mavo2qx-cli --help shows the usage)\n";
    const Case cases[] = {
        {MAVO2QX_CLI, "--help", 0, "Usage: mavo2qx-cli convert SOURCE.hmp|SOURCE.ump --out-dir PARENT", ""},
        {MAVO2QX_CLI, "-h", 0, "Usage: mavo2qx-cli convert", ""},
        {MAVO2QX_CLI, "--bogus", 2, "", cliError},
        {MAVO2QX_CLI, "convert a.hmp --out-dir /tmp --bogus", 2, "", cliError},
        {ZEK_DUMP, "--help", 0, "usage: zek-dump FILE ", ""},
        {ZEK_DUMP, "a.zek --help", 0, "usage: zek-dump FILE ", ""},
        {ZEK_DUMP, "--bogus", 2, "", "usage: zek-dump FILE "},
        {ZEK_DUMP, "a.zek --save", 2, "", "usage: zek-dump FILE "},
        {ZEK_DUMP, "", 2, "", "usage: zek-dump FILE "},
        {ZEK_RENDER, "--help", 0, "usage: zek-render [OPTIONS] DRAWING OUT.png", ""},
        {ZEK_RENDER, "--size 9x9 --help", 0, "usage: zek-render [OPTIONS] DRAWING OUT.png", ""},
        {ZEK_RENDER, "--bogus a.zek a.png", 2, "", "zek-render: unknown option --bogus\nusage: zek-render"},
        {ZEK_RENDER, "a.zek", 2, "", "usage: zek-render [OPTIONS] DRAWING OUT.png"},
        {GDI_REPLAY, "--help", 0, "usage: gdi-replay [--raw] [--log] [--repeat N] SCRIPT OUT.png", ""},
        {GDI_REPLAY, "--bogus", 2, "", "usage: gdi-replay [--raw]"},
        {GDI_REPLAY, "--repeat 0 a.txt a.png", 2, "", "usage: gdi-replay [--raw]"},
        {MAVO_DUMP, "--help", 0, "usage: mavo-dump PROJECT.hmp [--scale X Y]", ""},
        {MAVO_DUMP, "--bogus", 2, "", "usage: mavo-dump PROJECT.hmp [--scale X Y]"},
        {MAVO_DUMP, "a.hmp --scale 1 x", 2, "", "usage: mavo-dump PROJECT.hmp [--scale X Y]"},
        {PRJGEN, "--help", 0, "usage: prjgen --screens N --parts N --out DIR", ""},
        {PRJGEN, "--bogus 1", 2, "", "prjgen: bad argument --bogus 1\nusage: prjgen"},
        {PRJGEN, "", 2, "", "usage: prjgen --screens N --parts N --out DIR"},
    };
    for (const Case& c : cases)
        Check(c, "", errFile);
}

// The editors' jump helper is a Windows program: it answers the same way under wine.
TEST(ToolsUsage, JumpHelperUnderWine) {
    const fs::path helper = JUMP_EXE;
    if (!fs::exists(helper) || std::system("command -v wine >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs the Windows build (make build-mingw) and wine";
    const convtest::TempFolder temp;
    fs::create_directories(JUMP_PREFIX);
    const std::string wine = "WINEPREFIX=" + Quote(JUMP_PREFIX) + " WINEDEBUG=-all wine ";
    // Wine may say something of its own on stderr while it sets up its prefix: only stdout and the status
    // are compared for --help.
    const clitest::CliRun help = clitest::Shell(wine + Quote(helper.string()) + " --help 2>/dev/null", {});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("usage: mavo2qx-jump.exe DATA TEXT TITLE PROGRAMS")) << help.out;
    for (const char* args : {"", "x text title a.exe", "1 text title"}) {
        SCOPED_TRACE(args);
        const fs::path errFile = temp.Path() / "stderr.txt";
        const clitest::CliRun run = clitest::Shell(
            wine + Quote(helper.string()) + " " + args + " 2>" + Quote(errFile.string()), errFile);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_NE(run.err.find("usage: mavo2qx-jump.exe DATA TEXT TITLE PROGRAMS"), std::string::npos)
            << run.err;
    }
}

} // namespace
