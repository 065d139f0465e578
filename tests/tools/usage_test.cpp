// Every program answers --help with its usage on stdout and exit status 0, and a wrong argument with one line
// on stderr that names it and shows the way to the usage, nothing on stdout and exit status 2.
#include "support/clirun.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace {

using clitest::Quote;

struct Case {
    std::string program;
    std::string args;
    int status;
    std::string out; // how stdout starts
    std::string err; // what the program says on stderr after its name, before the way to the usage
};

void Check(const Case& c, const std::string& prefix, const fs::path& errFile) {
    const std::string name = fs::path(c.program).filename().string();
    SCOPED_TRACE(name + " " + c.args);
    const clitest::CliRun run =
        clitest::Shell(prefix + Quote(c.program) + " " + c.args + " 2>" + Quote(errFile.string()), errFile);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_TRUE(run.out.starts_with(c.out)) << run.out;
    EXPECT_TRUE(c.out.empty() == run.out.empty()) << run.out;
    EXPECT_EQ(run.err, c.err.empty() ? "" : name + ": " + c.err + " (" + name + " --help shows the usage)\n");
}

TEST(ToolsUsage, HelpAndWrongArguments) {
    const convtest::TempFolder temp;
    const fs::path errFile = temp.Path() / "stderr.txt";
    const Case cases[] = {
        {MAVO2QX_CLI, "--help", 0, "Usage: mavo2qx-cli convert SOURCE.hmp|SOURCE.ump --out-dir PARENT", ""},
        {MAVO2QX_CLI, "-h", 0, "Usage: mavo2qx-cli convert", ""},
        {MAVO2QX_CLI, "--bogus", 2, "", "Unknown option: --bogus"},
        {MAVO2QX_CLI, "convert a.hmp --out-dir /tmp --bogus", 2, "", "Unknown option: --bogus"},
        {ZEK_DUMP, "--help", 0, "usage: zek-dump FILE ", ""},
        {ZEK_DUMP, "a.zek --help", 0, "usage: zek-dump FILE ", ""},
        {ZEK_DUMP, "--bogus", 2, "", "Unknown option: --bogus"},
        {ZEK_DUMP, "a.zek --save", 2, "", "The option --save needs a file to save to"},
        {ZEK_DUMP, "a.zek b.zek", 2, "", "More than one drawing given: a.zek, b.zek"},
        {ZEK_DUMP, "", 2, "", "No drawing given"},
        {ZEK_RENDER, "--help", 0, "usage: zek-render [OPTIONS] DRAWING OUT.png", ""},
        {ZEK_RENDER, "--size 9x9 --help", 0, "usage: zek-render [OPTIONS] DRAWING OUT.png", ""},
        {ZEK_RENDER, "--bogus a.zek a.png", 2, "", "Unknown option: --bogus"},
        {ZEK_RENDER, "a.zek", 2, "", "No picture given after the drawing"},
        {ZEK_RENDER, "a.zek a.png b.png", 2, "", "More than a drawing and a picture given: b.png"},
        {ZEK_RENDER, "--size 0x9 a.zek a.png", 2, "", "The option --size takes WxH, each 1..32767, not 0x9"},
        {ZEK_RENDER, "--blink 2 a.zek a.png", 2, "", "The option --blink takes 0 or 1, not 2"},
        {ZEK_RENDER, "--rotate right a.zek a.png", 2, "",
         "The option --rotate takes a whole number of degrees, not right"},
        {ZEK_RENDER, "a.zek a.png --record", 2, "", "The option --record needs a value"},
        {ZEK_RENDER, "--jobs", 2, "", "The option --jobs takes one FILE and nothing else"},
        {ZEK_RENDER, "--bench x a.zek", 2, "", "The option --bench takes SECONDS and one or more drawings"},
        {GDI_REPLAY, "--help", 0, "usage: gdi-replay [--raw] [--log] [--repeat N] SCRIPT OUT.png", ""},
        {GDI_REPLAY, "--bogus", 2, "", "Unknown option: --bogus"},
        {GDI_REPLAY, "--repeat 0 a.txt a.png", 2, "", "The option --repeat takes 1..100000, not 0"},
        {GDI_REPLAY, "a.txt", 2, "", "No picture given after the script"},
        {GDI_REPLAY, "--out-dir", 2, "", "The option --out-dir needs a value"},
        {MAVO_DUMP, "--help", 0, "usage: mavo-dump PROJECT.hmp [--scale X Y]", ""},
        {MAVO_DUMP, "--bogus", 2, "", "Unknown option: --bogus"},
        {MAVO_DUMP, "a.hmp --scale 1 x", 2, "", "The option --scale takes two numbers X Y"},
        {MAVO_DUMP, "", 2, "", "No project given"},
        {PRJGEN, "--help", 0, "usage: prjgen --screens N --parts N --out DIR", ""},
        {PRJGEN, "--bogus 1", 2, "", "Unknown option: --bogus"},
        {PRJGEN, "--screens x --out d", 2, "", "The option --screens takes a number, not x"},
        {PRJGEN, "", 2, "", "The option --out DIR is needed"},
    };
    for (const Case& c : cases)
        Check(c, "", errFile);
}

// The descriptor an open in a line of an strace trace returned, and the path it opened; none for another
// line ("<pid> openat(AT_FDCWD, \"<path>\", <flags>) = <descriptor>").
std::optional<std::pair<int, fs::path>> Opened(const std::string& line) {
    const std::size_t call = line.find(" open");
    const std::size_t start = line.find('"');
    const std::size_t end = start == std::string::npos ? start : line.find('"', start + 1);
    const std::size_t result = line.rfind(") = ");
    if (call == std::string::npos || end == std::string::npos || result == std::string::npos || call > start)
        return std::nullopt;
    return std::make_pair(std::atoi(line.c_str() + result + 4),
                          fs::path(line.substr(start + 1, end - start - 1)));
}

// Each program started with stdin, stdout or stderr closed: none of the files of its work takes a closed
// one's number, where what it writes to that descriptor (its lines on stderr, its dump on stdout) would land,
// and what it prints on the others is whole.
TEST(ToolsUsage, AStandardDescriptorClosedAtTheStartTakesNoFile) {
    const convtest::TempFolder temp;
    const fs::path& work = temp.Path();
    const fs::path drawing = work / "gbk_texts.zek";
    fs::copy_file(fs::path(MAVO_SOURCE_DIR) / "tests/tools/fixtures/gbk_texts.zek", drawing);
    const fs::path script = work / "script.txt";
    std::ofstream(script) << "canvas 4 4 0xFF000000\nRectangle 0 0 3 3\n";
    const fs::path project = temp.Copy(convtest::Fixtures() / "projects" / "Line1") / "Line1.hmp";
    // The dump of the drawing, as ZekDumpPrintsTextsInUtf8 writes it out by hand.
    const std::string dump =
        "zek id=\"\xE6\x8A\xA5\xE8\xAD\xA6\" type=0 width=80 height=30 lst_rotate=0\n"
        "  text style=0x0 dr=0 fg=\"0xff\" bg=\"0x0\" clr=\"0xffffff\" lnstyle=0 lnwid=1 crd=\"2 2 78 28\" "
        "text=\"\xE6\xB8\xA9\xE5\xBA\xA6 25\" flag=0x0\n";
    struct Closed {
        std::string program;
        std::string args;
        std::string closed; // the redirections that close descriptors
        std::string out;    // stdout, where it is open and the program prints on it
    };
    const std::string png = Quote((work / "out.png").string());
    const Closed cases[] = {
        {ZEK_DUMP, Quote(drawing.string()), "2>&-", dump},
        {ZEK_DUMP, Quote(drawing.string()), "<&- 2>&-", dump},
        {ZEK_DUMP, Quote(drawing.string()) + " --save " + Quote((work / "saved.zek").string()),
         "<&- >&- 2>&-", ""},
        {ZEK_RENDER,
         "--record " + Quote((work / "record.txt").string()) + " " + Quote(drawing.string()) + " " + png,
         "<&- 2>&-", ""},
        {ZEK_RENDER, Quote(drawing.string()) + " " + png, ">&-", ""},
        {GDI_REPLAY, Quote(script.string()) + " " + png, "<&- >&- 2>&-", ""},
        {MAVO_DUMP, Quote(project.string()), "<&- 2>&-", "load: 0\n"},
        {PRJGEN, "--screens 1 --parts 4 --out " + Quote((work / "generated").string()), "2>&-", ""},
    };
    const fs::path trace = temp.Path() / "trace.txt";
    for (const Closed& c : cases) {
        SCOPED_TRACE(fs::path(c.program).filename().string() + " " + c.args + " " + c.closed);
        // The shell closes them just for the program, after strace has opened its trace.
        const std::string command = "exec " + Quote(c.program) + " " + c.args + " " + c.closed;
        const clitest::CliRun run = clitest::Shell(
            "env ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" strace -f -qq -o " +
                Quote(trace.string()) + " -e trace=open,openat,creat sh -c " + Quote(command),
            {});
        EXPECT_EQ(run.status, 0);
        if (!c.out.empty()) {
            EXPECT_TRUE(run.out.starts_with(c.out)) << run.out;
        }
        int opened = 0;
        std::istringstream lines(convtest::ReadText(trace));
        for (std::string line; std::getline(lines, line);) {
            const auto open = Opened(line);
            if (!open || !open->second.string().starts_with(work.string()))
                continue;
            ++opened;
            EXPECT_TRUE(open->first > STDERR_FILENO || open->first < 0) << line;
        }
        EXPECT_GT(opened, 0) << "no file of the work was opened";
    }
}

// A program whose closed standard descriptor cannot be pointed at /dev/null (the open of /dev/null fails,
// as where no descriptor is left) ends before any of its work, with status 1 and the reason on stderr.
TEST(ToolsUsage, AClosedStandardDescriptorThatCannotTakeDevNullEndsTheProgram) {
    const convtest::TempFolder temp;
    const fs::path err = temp.Path() / "stderr.txt";
    const std::string drawing =
        Quote((fs::path(MAVO_SOURCE_DIR) / "tests/tools/fixtures/gbk_texts.zek").string());
    const clitest::CliRun run = clitest::Shell(
        "env ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" strace -f -qq -o /dev/null "
        "-e trace=open,openat -e inject=open,openat:error=EMFILE -P /dev/null sh -c " +
            Quote("exec " + Quote(ZEK_DUMP) + " " + drawing + " <&-") + " 2>" + Quote(err.string()),
        err);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "zek-dump: a closed standard descriptor cannot be pointed at /dev/null: Too many open files\n");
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
