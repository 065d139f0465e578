// The drawing tools together and each on its own, run as a user runs them: what zek-render records,
// gdi-replay draws into the very picture zek-render drew; each tool says why a drawing or a file fails;
// zek-dump prints a drawing's texts in UTF-8; each tool's help tells what every option does and what a script
// is.
#include "support/asuser.h"
#include "support/clirun.h"
#include "support/faultinject/faultrun.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using clitest::Quote;

const fs::path kSource = MAVO_SOURCE_DIR;

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

clitest::CliRun RunTool(const std::string& program, const std::string& args, const fs::path& errFile) {
    return clitest::Shell(Quote(program) + " " + args + " 2>" + Quote(errFile.string()), errFile);
}

struct RecordCase {
    std::string drawing; // below the source tree
    std::string options;
    std::string canvas; // the record's first line, from the drawing's size (or --size, turned)
    std::string call;   // a call the record must hold: the kind of drawing the case is there for
};

// Real drawings with text, gradients, hatch patterns, clipping, meters and shipped parts, in states, turns,
// sizes and params; each is recorded while drawn, replayed, and the two pictures compared pixel by pixel.
TEST(DrawingTools, RecordingReplaysToTheSamePicture) {
    const RecordCase cases[] = {
        {"tests/zekengine/drawings/text.zek", "", "canvas 100 40 0xFFFE01FE", "DrawTextA"},
        {"tests/zekengine/drawings/gradients_a.zek", "", "canvas 100 72 0xFFFE01FE",
         "CreateDIBPatternBrushPt"},
        {"tests/zekengine/drawings/gradients_b.zek", "--param 1=22 --rotate 270", "canvas 72 100 0xFFFE01FE",
         "CreateDIBPatternBrushPt"},
        {"tests/zekengine/drawings/hatches.zek", "", "canvas 100 50 0xFFFE01FE", "CreatePatternBrush"},
        {"tests/zekengine/drawings/meters.zek", "--scale 0:6=55 --scale 33:6=35", "canvas 100 100 0xFFFE01FE",
         "IntersectClipRect"},
        {"tests/zekengine/drawings/meter_dials.zek", "--size 150x90", "canvas 150 90 0xFFFE01FE", "TextOutA"},
        {"tests/zekengine/drawings/lamp.zek", "--status 1 --rotate 90 --size 128x128",
         "canvas 128 128 0xFFFE01FE", "Ellipse"},
        {"tests/zekengine/drawings/blink.zek", "--param 1=15 --param 2=0xff --blink 1 --flags 3",
         "canvas 60 60 0xFFFE01FE", "CreatePatternBrush"},
        {"tests/zekengine/drawings/shapes.zek", "--status all", "canvas 100 100 0xFFFE01FE", "Chord"},
        {"data/zek/Display/dp_zc00.zek", "--rotate 90", "canvas 30 160 0xFFFE01FE", "SelectObject"},
        {"data/zek/Switch/bs_001.zek", "--status 1", "canvas 120 50 0xFFFE01FE", "SelectObject"},
    };
    const convtest::TempFolder temp;
    const fs::path err = temp.Path() / "stderr.txt";
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.drawing + " " + c.options);
        const fs::path drawn = temp.Path() / "drawn.png";
        const fs::path replayed = temp.Path() / "replayed.png";
        const fs::path script = temp.Path() / "record.txt";
        const clitest::CliRun render =
            RunTool(ZEK_RENDER,
                    c.options + " --canvas 0xFFFE01FE --raw --record " + Quote(script.string()) + " " +
                        Quote((kSource / c.drawing).string()) + " " + Quote(drawn.string()),
                    err);
        ASSERT_EQ(render.status, 0) << render.err;
        const std::string record = ReadBytes(script);
        EXPECT_EQ(record.substr(0, record.find('\n')), c.canvas);
        EXPECT_NE(record.find("\n" + c.call + " "), std::string::npos) << record;

        const clitest::CliRun replay =
            RunTool(GDI_REPLAY, "--raw " + Quote(script.string()) + " " + Quote(replayed.string()), err);
        ASSERT_EQ(replay.status, 0) << replay.err;

        const std::string ours = ReadBytes(fs::path(drawn).replace_extension(".bgra"));
        const std::string theirs = ReadBytes(fs::path(replayed).replace_extension(".bgra"));
        ASSERT_EQ(ours.size(), theirs.size());
        ASSERT_EQ(ours.size() % 4, 0u);
        size_t differing = 0;
        size_t painted = 0;
        for (size_t i = 0; i < ours.size(); i += 4) {
            differing += ours.compare(i, 4, theirs, i, 4) != 0;
            painted += ours.compare(i, 4, "\xFE\x01\xFE\xFF") != 0;
        }
        EXPECT_EQ(differing, 0u) << "of " << ours.size() / 4 << " pixels";
        EXPECT_GT(painted, 0u) << "the drawing drew nothing";
        EXPECT_EQ(ReadBytes(drawn), ReadBytes(replayed)) << "the PNG files differ";
    }
}

// An object made before the recording started is made again by the script: the replay draws with a pen
// the script itself made, where a record that named it -1 was refused.
TEST(DrawingTools, RecordingMakesTheObjectsItFindsSelected) {
    const convtest::TempFolder temp;
    const fs::path err = temp.Path() / "stderr.txt";
    const fs::path script = temp.Path() / "record.txt";
    ASSERT_EQ(RunTool(ZEK_RENDER,
                      "--record " + Quote(script.string()) + " " +
                          Quote((kSource / "tests/zekengine/drawings/lamp.zek").string()) + " " +
                          Quote((temp.Path() / "lamp.png").string()),
                      err)
                  .status,
              0);
    const std::string record = ReadBytes(script);
    EXPECT_EQ(record.find(" -1\n"), std::string::npos) << record;
    // Every object a line names was made by an earlier line.
    std::istringstream lines(record);
    int made = 0;
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        std::istringstream words(line);
        std::string name;
        words >> name;
        if (name == "SelectObject" || name == "DeleteObject") {
            int object = -1;
            words >> object;
            EXPECT_GE(object, 1) << "line " << number << ": " << line;
            EXPECT_LE(object, made) << "line " << number << ": " << line;
        }
        if (name.starts_with("Create") || name == "GetStockObject")
            ++made;
    }
    EXPECT_GT(made, 0);
}

// A drawing whose file name is GBK bytes, as drawings made on Chinese Windows are named, is drawn as under
// any other name (the name is not text for the wide-character open).
TEST(DrawingTools, ZekRenderDrawsADrawingNamedInGbk) {
    const convtest::TempFolder temp;
    const fs::path err = temp.Path() / "stderr.txt";
    const fs::path named = temp.Path() / "\xce\xc2\xb6\xc8.zek"; // 温度
    fs::copy_file(kSource / "tests/zekengine/drawings/lamp.zek", named);
    const fs::path ours = temp.Path() / "gbk.png";
    const fs::path plain = temp.Path() / "plain.png";
    const clitest::CliRun run = RunTool(ZEK_RENDER, Quote(named.string()) + " " + Quote(ours.string()), err);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(
        RunTool(ZEK_RENDER,
                Quote((kSource / "tests/zekengine/drawings/lamp.zek").string()) + " " + Quote(plain.string()),
                err)
            .status,
        0);
    EXPECT_EQ(ReadBytes(ours), ReadBytes(plain));
}

struct FailureCase {
    std::string name;   // the file below the test's folder
    bool asUser;        // run as a user whom the file's modes bind
    std::string dump;   // zek-dump's line on stderr, after "zek-dump: FILE: "
    std::string render; // zek-render's, after "zek-render: FILE: "
};

// Every reason a drawing cannot be read, as each tool says it after the file's name.
TEST(DrawingTools, EachToolSaysWhyADrawingCannotBeRead) {
    const convtest::TempFolder temp;
    const fs::path dir = temp.Path() / "drawings";
    fs::create_directory(dir);
    const std::string lamp = ReadBytes(kSource / "tests/zekengine/drawings/lamp.zek");
    WriteBytes(dir / "locked.zek", lamp);
    WriteBytes(dir / "picture.zek", "<?xml version=\"1.0\"?>\r\n<svg width=\"3\" />\r\n");
    // Offset 27: the end of the text, inside the start tag of rect.
    WriteBytes(dir / "cut.zek", "<zek width=\"9\"><rect crd=\"1");
    WriteBytes(dir / "empty.zek", "");
    std::string deep = "<zek>";
    for (int i = 0; i < 300; ++i)
        deep += "<g>";
    for (int i = 0; i < 300; ++i)
        deep += "</g>";
    WriteBytes(dir / "deep.zek", deep + "</zek>");
    fs::create_directory(dir / "folder.zek");
    convtest::GiveToUser(temp.Path());
    ASSERT_EQ(::chmod((dir / "locked.zek").c_str(), 0), 0);

    const std::string notRead = "cannot be read: ";
    const FailureCase cases[] = {
        {"missing.zek", false, notRead + "No such file or directory", notRead + "No such file or directory"},
        {"locked.zek", true, notRead + "Permission denied", notRead + "Permission denied"},
        {"folder.zek", false, notRead + "not a regular file", notRead + "not a regular file"},
        {"picture.zek", false, "not a ZEK drawing: its outermost element is <svg>, not <zek>",
         "not a ZEK drawing: its outermost element is <svg>, not <zek>"},
        {"cut.zek", false, "not a ZEK drawing: malformed XML at offset 27: the text ends inside a start tag",
         "not a ZEK drawing: malformed XML at offset 27: the text ends inside a start tag"},
        {"empty.zek", false, "not a ZEK drawing: the file is empty", "not a ZEK drawing: the file is empty"},
        {"deep.zek", false, "not read: its elements nest more than 256 levels deep",
         "not read: its elements nest more than 256 levels deep"},
    };
    const fs::path err = temp.Path() / "stderr.txt";
    const fs::path png = temp.Path() / "out.png";
    for (const FailureCase& c : cases) {
        const std::string file = (dir / c.name).string();
        const std::pair<std::string, std::string> runs[] = {
            {std::string(ZEK_DUMP) + " " + Quote(file), "zek-dump: " + file + ": " + c.dump + "\n"},
            {std::string(ZEK_RENDER) + " " + Quote(file) + " " + Quote(png.string()),
             "zek-render: " + file + ": " + c.render + "\n"},
        };
        for (const auto& [command, expected] : runs) {
            SCOPED_TRACE(command);
            fs::remove(err); // made again by the run, as whichever user runs it
            const auto work = [&] {
                const clitest::CliRun run = clitest::Shell(command + " 2>" + Quote(err.string()), err);
                return std::to_string(run.status) + "\n" + run.out + "|" + run.err;
            };
            const std::optional<std::string> result = c.asUser ? convtest::RunAsUser(work) : work();
            ASSERT_TRUE(result.has_value());
            EXPECT_EQ(*result, "1\n|" + expected);
        }
        EXPECT_FALSE(fs::exists(png));
    }
}

// A picture, its raw words or its record that cannot be written: the file and the system's reason.
TEST(DrawingTools, ZekRenderSaysWhyAFileCannotBeWritten) {
    const convtest::TempFolder temp;
    const fs::path shut = temp.Path() / "shut";
    fs::create_directory(shut);
    convtest::GiveToUser(temp.Path());
    ASSERT_EQ(::chmod(shut.c_str(), 0555), 0);
    const std::string lamp = Quote((kSource / "tests/zekengine/drawings/lamp.zek").string());
    const fs::path err = temp.Path() / "stderr.txt";
    const fs::path missing = temp.Path() / "no-folder";
    struct Case {
        std::string args;
        fs::path file;
        std::string reason;
    };
    const Case cases[] = {
        {lamp + " " + Quote((missing / "lamp.png").string()), missing / "lamp.png",
         "No such file or directory"},
        {lamp + " " + Quote((shut / "lamp.png").string()), shut / "lamp.png", "Permission denied"},
        {"--record " + Quote((shut / "lamp.txt").string()) + " " + lamp + " " +
             Quote((temp.Path() / "lamp.png").string()),
         shut / "lamp.txt", "Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const std::optional<std::string> result = convtest::RunAsUser([&] {
            const clitest::CliRun run = RunTool(ZEK_RENDER, c.args, err);
            return std::to_string(run.status) + "|" + run.err;
        });
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, "1|zek-render: " + c.file.string() + ": cannot be written: " + c.reason + "\n");
    }
}

// A script that cannot be read or is no script, and a picture that cannot be written: the tool, the file and
// why.
TEST(DrawingTools, GdiReplaySaysWhyAScriptOrPictureFails) {
    const convtest::TempFolder temp;
    const fs::path shut = temp.Path() / "shut";
    fs::create_directory(shut);
    const fs::path script = temp.Path() / "good.txt";
    WriteBytes(script, "canvas 4 4 0xFF000000\nRectangle 0 0 3 3\n");
    const fs::path locked = temp.Path() / "locked.txt";
    WriteBytes(locked, "canvas 4 4 0xFF000000\n");
    const fs::path drawing = temp.Path() / "drawing.txt";
    WriteBytes(drawing, ReadBytes(kSource / "tests/zekengine/drawings/lamp.zek"));
    const fs::path folder = temp.Path() / "folder.txt";
    fs::create_directory(folder);
    convtest::GiveToUser(temp.Path());
    ASSERT_EQ(::chmod(shut.c_str(), 0555), 0);
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    const fs::path png = temp.Path() / "out.png";
    const fs::path err = temp.Path() / "stderr.txt";
    struct Case {
        fs::path script;
        fs::path png;
        std::string err;
    };
    const Case cases[] = {
        {temp.Path() / "missing.txt", png,
         (temp.Path() / "missing.txt").string() + ": cannot be read: No such file or directory\n"},
        {locked, png, locked.string() + ": cannot be read: Permission denied\n"},
        {folder, png, folder.string() + ": cannot be read: not a regular file\n"},
        {drawing, png,
         drawing.string() + ": line 1: the script must start with 'canvas W H 0xAARRGGBB' (1..16384)\n"},
        {script, shut / "out.png", (shut / "out.png").string() + ": cannot be written: Permission denied\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script.string());
        const std::optional<std::string> result = convtest::RunAsUser([&] {
            const clitest::CliRun run =
                RunTool(GDI_REPLAY, Quote(c.script.string()) + " " + Quote(c.png.string()), err);
            return std::to_string(run.status) + "|" + run.err;
        });
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, "1|gdi-replay: " + c.err);
    }
}

// A jobs file that cannot be read: zek-render says why in the words it gives for a drawing, and draws none of
// it.
TEST(DrawingTools, ZekRenderSaysWhyAJobsFileCannotBeRead) {
    const convtest::TempFolder temp;
    const fs::path err = temp.Path() / "stderr.txt";
    const fs::path folder = temp.Path() / "jobs";
    fs::create_directory(folder);
    const fs::path missing = temp.Path() / "missing.txt";
    const std::pair<fs::path, std::string> cases[] = {
        {folder, "cannot be read: not a regular file"},
        {missing, "cannot be read: No such file or directory"},
    };
    for (const auto& [jobs, reason] : cases) {
        SCOPED_TRACE(jobs.string());
        const clitest::CliRun run = RunTool(ZEK_RENDER, "--jobs " + Quote(jobs.string()), err);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "zek-render: " + jobs.string() + ": " + reason + "\n");
    }
}

// A script's canvas has one limit for what zek-render records and what gdi-replay draws: a picture beyond it
// is not recorded (nor drawn), a script beyond it is refused, each naming the size; one at it goes through.
TEST(DrawingTools, OneCanvasLimitForRecordingAndReplay) {
    const convtest::TempFolder temp;
    const fs::path err = temp.Path() / "stderr.txt";
    const std::string lamp = Quote((kSource / "tests/zekengine/drawings/lamp.zek").string());
    const fs::path record = temp.Path() / "record.txt";
    const fs::path png = temp.Path() / "lamp.png";
    const std::string recording =
        "--record " + Quote(record.string()) + " " + lamp + " " + Quote(png.string());

    const clitest::CliRun wide = RunTool(ZEK_RENDER, "--size 16385x2 " + recording, err);
    EXPECT_EQ(wide.status, 1);
    EXPECT_EQ(wide.err, "zek-render: " + record.string() +
                            ": cannot be recorded: a canvas of 16385x2 pixels is outside 1..16384 a side\n");
    EXPECT_FALSE(fs::exists(record));
    EXPECT_FALSE(fs::exists(png));

    const fs::path script = temp.Path() / "wide.txt";
    WriteBytes(script, "canvas 2 16385 0xFF000000\nRectangle 0 0 1 1\n");
    const clitest::CliRun refused =
        RunTool(GDI_REPLAY, Quote(script.string()) + " " + Quote(png.string()), err);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "gdi-replay: " + script.string() +
                               ": line 1: a canvas of 2x16385 pixels is outside 1..16384 a side\n");

    ASSERT_EQ(RunTool(ZEK_RENDER, "--size 16384x2 " + recording, err).status, 0) << ReadBytes(err);
    EXPECT_EQ(ReadBytes(record).substr(0, ReadBytes(record).find('\n')), "canvas 16384 2 0x00000000");
    const clitest::CliRun replayed = RunTool(
        GDI_REPLAY, Quote(record.string()) + " " + Quote((temp.Path() / "replayed.png").string()), err);
    EXPECT_EQ(replayed.status, 0) << replayed.err;
}

// A save to a folder says why it cannot be.
TEST(DrawingTools, ZekDumpSaysWhyASaveFails) {
    const convtest::TempFolder temp;
    const fs::path err = temp.Path() / "stderr.txt";
    const fs::path folder = temp.Path() / "adir.zek";
    fs::create_directory(folder);
    const clitest::CliRun run = RunTool(ZEK_DUMP,
                                        Quote((kSource / "tests/zekengine/drawings/lamp.zek").string()) +
                                            " --save " + Quote(folder.string()),
                                        err);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "zek-dump: " + folder.string() + ": cannot be written: Is a directory\n");
}

// A drawing that draws nothing (one wider than a draw takes) is a failure: zek-render says so after its name,
// exits with 1 and writes no picture.
TEST(DrawingTools, ZekRenderFailsADrawingThatDrawsNothing) {
    const convtest::TempFolder temp;
    const fs::path err = temp.Path() / "stderr.txt";
    const fs::path drawing = temp.Path() / "wide.zek";
    WriteBytes(drawing, "<zek width=\"40000\" height=\"2\"><rect crd=\"0 0 40000 2\" /></zek>");
    const fs::path png = temp.Path() / "wide.png";
    for (const char* options : {"", "--raw"}) {
        SCOPED_TRACE(options);
        const clitest::CliRun run =
            RunTool(ZEK_RENDER,
                    std::string(options) + " " + Quote(drawing.string()) + " " + Quote(png.string()), err);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "zek-render: " + drawing.string() + ": nothing drawn\n");
        EXPECT_FALSE(fs::exists(png));
        EXPECT_FALSE(fs::exists(fs::path(png).replace_extension(".bgra")));
    }
}

// What a run is started under for memory to run out in any one allocation above `mb` megabytes (MiB): the
// address sanitizer's limit on one allocation, and the failing allocator of the tests (support/faultinject),
// which turns the null the sanitizer then gives into std::bad_alloc, as where memory runs out.
std::string OneAllocationAtMost(int mb) {
    return faultrun::WithFaultInjection(":allocator_may_return_null=1:max_allocation_size_mb=" +
                                        std::to_string(mb));
}

// Memory that runs out in a drawing tool: one line on stderr that says so (after the file's name where
// there is one), exit status 1, no abort. A picture whose every row is a few bytes short of the limit
// (49 x 16000 words, 3,136,000 bytes, under 3 MiB) is written whole, though a copy of it with a filter
// byte a row (3,152,000 bytes) would pass the limit.
TEST(DrawingTools, MemoryThatRunsOutEndsEachToolWithOneLine) {
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the limit on one allocation is the address sanitizer's";
#endif
    const convtest::TempFolder temp;
    const fs::path err = temp.Path() / "stderr.txt";
    // 1.9 MB: a drawing the library reads (at most 2 MiB), not in one allocation of at most 1 MiB.
    const fs::path large = temp.Path() / "large.zek";
    WriteBytes(large, "<zek width=\"10\" height=\"10\">" + std::string(1900000, ' ') +
                          "<rect crd=\"0 0 5 5\" /></zek>");
    const fs::path longScript = temp.Path() / "long.txt";
    std::string comments;
    for (int i = 0; i < 20000; ++i)
        comments += "# " + std::string(97, '.') + "\n";
    WriteBytes(longScript, "canvas 4 4 0xFF000000\n" + comments + "Rectangle 0 0 3 3\n");
    const fs::path tall = temp.Path() / "tall.txt";
    WriteBytes(tall, "canvas 49 16000 0xFF102030\nRectangle 0 0 3 3\n");
    const std::string lamp = Quote((kSource / "tests/zekengine/drawings/lamp.zek").string());
    const fs::path png = temp.Path() / "out.png";
    struct Case {
        const char* what;
        std::string program;
        std::string args;
        int mb;
        int status;
        std::string err; // the end of stderr (the sanitizer says a word of its own before it)
    } const cases[] = {
        {"a drawing read", ZEK_DUMP, Quote(large.string()), 1, 1,
         "zek-dump: " + large.string() + ": not read: out of memory\n"},
        {"a drawing opened", ZEK_RENDER, Quote(large.string()) + " " + Quote(png.string()), 1, 1,
         "zek-render: " + large.string() + ": not read: out of memory\n"},
        {"a script read", GDI_REPLAY, Quote(longScript.string()) + " " + Quote(png.string()), 1, 1,
         "gdi-replay: out of memory\n"},
        {"a picture beyond the limit", ZEK_RENDER, "--size 50x16000 " + lamp + " " + Quote(png.string()), 3,
         1, "zek-render: out of memory\n"},
        {"a drawn picture's PNG", ZEK_RENDER, "--size 49x16000 " + lamp + " " + Quote(png.string()), 3, 0,
         ""},
        {"a replayed picture's PNG", GDI_REPLAY, Quote(tall.string()) + " " + Quote(png.string()), 3, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(png);
        const clitest::CliRun run = clitest::Shell(
            OneAllocationAtMost(c.mb) + Quote(c.program) + " " + c.args + " 2>" + Quote(err.string()), err);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_TRUE(run.err.ends_with(c.err)) << run.err;
        if (c.status != 0) {
            EXPECT_FALSE(fs::exists(png));
            continue;
        }
        // An outside reader takes the whole picture, every chunk's check included.
        const clitest::CliRun read = clitest::Shell("identify -regard-warnings -format '%w %h' " +
                                                        Quote(png.string()) + " 2>" + Quote(err.string()),
                                                    err);
        EXPECT_EQ(read.out, "49 16000") << read.err;
    }
}

// Memory that runs out while zek-render draws: the draw fails, and zek-render says so (exit 1, no picture)
// rather than writing a picture with a part left out. Once a meter's object, made from the C heap at the
// first draw, fails: the first allocation the drawing library makes itself (not through operator new) after
// the drawing was opened, which the fault's trace confirms. Once a gradient fill's pattern, a header beyond
// the 512 x 512 picture it fills, passes the address sanitizer's limit on one allocation (1 MiB), which the
// picture itself, exactly 1 MiB, does not: the same picture with a solid fill is drawn.
TEST(DrawingTools, ZekRenderDrawsNothingWhereMemoryRunsOutInTheDraw) {
    const convtest::TempFolder temp;
    const fs::path err = temp.Path() / "stderr.txt";
    const fs::path trace = temp.Path() / "trace.txt";
    const fs::path meter = kSource / "tests/zekengine/views/fixtures/meter.zek";
    const auto filled = [&](const char* name, const char* draft) {
        const fs::path drawing = temp.Path() / name;
        WriteBytes(
            drawing,
            std::string("<zek width=\"512\" height=\"512\"><rect crd=\"0 0 512 512\" style=\"0x1\" dr=\"") +
                draft + "\" fg=\"0xffc000\" bg=\"0x2000c0\" lnwid=\"0\" /></zek>");
        return drawing;
    };
    const fs::path png = temp.Path() / "out.png";
    struct Case {
        const char* what;
        fs::path drawing;
        std::string env;
        bool drawn;
        std::string fired; // what the trace says of the fault; empty: no trace
    } const cases[] = {
        {"a meter's object", meter,
         faultrun::WithFailingAllocation({"open:" + meter.string(), 1, "object:libzekengine"}, trace), false,
         "failed allocation 1 after open " + meter.string() + " "},
#if defined(__SANITIZE_ADDRESS__)
        {"a gradient fill", filled("gradient.zek", "14"), OneAllocationAtMost(1), false, ""},
        {"a solid fill", filled("solid.zek", "1"), OneAllocationAtMost(1), true, ""},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(png);
        fs::remove(trace);
        const clitest::CliRun run =
            clitest::Shell(c.env + Quote(ZEK_RENDER) + " " + Quote(c.drawing.string()) + " " +
                               Quote(png.string()) + " 2>" + Quote(err.string()),
                           err);
        EXPECT_EQ(fs::exists(png), c.drawn);
        if (c.drawn) {
            EXPECT_EQ(run.status, 0) << run.err;
            continue;
        }
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(
            run.err.ends_with("zek-render: " + c.drawing.string() + ": nothing drawn: out of memory\n"))
            << run.err;
        if (!c.fired.empty()) {
            const std::string fired = ReadBytes(trace);
            EXPECT_NE(fired.find(c.fired), std::string::npos) << fired;
            EXPECT_NE(fired.find("libzekengine"), std::string::npos) << fired;
        }
    }
}

// Memory that runs out inside the font library (FreeType), at each of its first allocations after it opened
// a font file: zek-render says that it ran out (nothing drawn, or out of memory where FreeType did not say
// so) and writes no picture, rather than one with a text left out; the trace confirms each fault.
TEST(DrawingTools, ZekRenderDrawsNoTextWhereTheFontLibraryRunsOutOfMemory) {
    const convtest::TempFolder temp;
    const fs::path err = temp.Path() / "stderr.txt";
    const fs::path trace = temp.Path() / "trace.txt";
    const fs::path text = kSource / "tests/zekengine/drawings/text.zek";
    const fs::path png = temp.Path() / "out.png";
    for (unsigned long nth = 1; nth <= 6; ++nth) {
        SCOPED_TRACE(nth);
        fs::remove(trace);
        const clitest::CliRun run =
            clitest::Shell(faultrun::WithFailingAllocation({"open:*.tt*", nth, "object:libfreetype"}, trace) +
                               Quote(ZEK_RENDER) + " " + Quote(text.string()) + " " + Quote(png.string()) +
                               " 2>" + Quote(err.string()),
                           err);
        EXPECT_NE(ReadBytes(trace).find("failed allocation " + std::to_string(nth) + " after open "),
                  std::string::npos);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.err == "zek-render: " + text.string() + ": nothing drawn: out of memory\n" ||
                    run.err == "zek-render: out of memory\n")
            << run.err;
        EXPECT_FALSE(fs::exists(png));
    }
}

// One run of a sweep: the position of its fault, the run, what the fault injection's trace says of the fault,
// and the folder the run wrote into (empty before it).
struct SweptRun {
    unsigned long nth = 0;
    clitest::CliRun run;
    faultrun::FiredFault fired;
    fs::path out;
};

// A sweep's runs go a few at a time: each spends most of its time starting and ending the tool.
constexpr unsigned long kRunsAtOnce = 4;

// What is left in `folder`, by name.
std::vector<std::string> Left(const fs::path& folder) {
    std::vector<std::string> left;
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    return left;
}

// Runs the tool once for every allocation of a stretch, from the first counted after the fault's event to the
// run's last one: `command(nth, out, trace)` gives the shell command that fails the `nth` allocation, writing
// into the empty folder `out` and tracing into `trace`. The runs go a few at a time, each in a folder of its
// own below `root`; the stretch ends with the first run in which the fault does not fire, at most `limit`
// runs on. `check` sees every run of the stretch, in order. The number of allocations in the stretch; 0 when
// it did not end within `limit`.
template <typename Command, typename Check>
unsigned long SweepToTheEnd(const fs::path& root, unsigned long limit, Command command, Check check) {
    for (unsigned long from = 1; from <= limit; from += kRunsAtOnce) {
        std::vector<std::future<SweptRun>> runs;
        for (unsigned long nth = from; nth < from + kRunsAtOnce && nth <= limit; ++nth) {
            runs.push_back(std::async(std::launch::async, [&command, &root, nth] {
                SweptRun swept;
                swept.nth = nth;
                const fs::path folder = root / std::to_string(nth);
                swept.out = folder / "out";
                fs::create_directories(swept.out);
                const fs::path trace = folder / "trace.txt";
                const fs::path err = folder / "stderr.txt";
                swept.run = clitest::Shell(command(nth, swept.out, trace) + " 2>" + Quote(err.string()), err);
                swept.fired = faultrun::ReadFiredFault(trace);
                return swept;
            }));
        }
        unsigned long ended = 0;
        for (std::future<SweptRun>& run : runs) {
            const SweptRun swept = run.get();
            if (ended == 0 && swept.fired.line.empty())
                ended = swept.nth;
            if (ended == 0) {
                SCOPED_TRACE("allocation " + std::to_string(swept.nth));
                check(swept);
            }
        }
        if (ended != 0)
            return ended - 1;
    }
    return 0;
}

// What a tool is run under for its `nth` allocation after `event` (among those `scope` names, see
// faultrun::AllocationFault) to fail, traced into `trace`. Memory that runs out may leave what the program
// would free at its end: no leak to judge.
std::string FailingAllocation(const std::string& event, unsigned long nth, const std::string& scope,
                              const fs::path& trace) {
    return "export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\"; " +
           faultrun::WithFailingAllocation({event, nth, scope}, trace);
}

// Memory that runs out at each allocation of zek-render's run from an event of the run to its last one: from
// the drawing's open, through a turned meter recorded as it is drawn (objects deleted from destructors), and
// from the open of the script's temporary file on, where the files are written. Each fault fires where it
// was meant, as the trace says; no run aborts; a run that fails says it ran out of memory and leaves nothing
// in its folder (no temporary file, no picture, no script), and one that ends well wrote what the run without
// a fault wrote.
TEST(DrawingTools, ZekRenderLeavesNothingWhereMemoryRunsOut) {
    const convtest::TempFolder temp;
    const fs::path err = temp.Path() / "stderr.txt";
    const fs::path fixtures = kSource / "tests/zekengine/views/fixtures";
    const std::string meter = (fixtures / "meter.zek").string();
    const std::string wide = (fixtures / "wide.zek").string();
    struct Case {
        const char* what;
        std::string options;
        std::string drawing;
        std::string event; // MAVO_FAIL_AFTER; a '*' stands for the run's own folder
    } const cases[] = {
        {"a turned meter, recorded", "--rotate 90 --scale 1:0=50 --param 1=12", meter, "open:" + meter},
        {"a script and a picture written", "", wide, "open:*/out/.rec.txt.*.tmp"},
    };
    const auto args = [](const Case& c, const fs::path& out) {
        return c.options + " --record " + Quote((out / "rec.txt").string()) + " " + Quote(c.drawing) + " " +
               Quote((out / "out.png").string());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path root = temp.Path() / "runs";
        fs::remove_all(root);
        const fs::path good = temp.Path() / "good";
        fs::remove_all(good);
        fs::create_directory(good);
        ASSERT_EQ(RunTool(ZEK_RENDER, args(c, good), err).status, 0);
        const std::string picture = ReadBytes(good / "out.png");
        const std::string recorded = ReadBytes(good / "rec.txt");
        const unsigned long stretch = SweepToTheEnd(
            root, 2000,
            [&](unsigned long nth, const fs::path& out, const fs::path& trace) {
                return FailingAllocation(c.event, nth, "", trace) + Quote(ZEK_RENDER) + " " + args(c, out);
            },
            [&](const SweptRun& swept) {
                EXPECT_TRUE(swept.fired.line.starts_with("failed allocation " + std::to_string(swept.nth) +
                                                         " after " + c.event.substr(0, c.event.find(':'))))
                    << swept.fired.line;
                if (swept.run.status == 0) {
                    EXPECT_TRUE(ReadBytes(swept.out / "out.png") == picture)
                        << "a picture other than the one drawn";
                    EXPECT_TRUE(ReadBytes(swept.out / "rec.txt") == recorded)
                        << "a script other than the one recorded";
                    EXPECT_EQ(Left(swept.out), (std::vector<std::string>{"out.png", "rec.txt"}));
                    return;
                }
                EXPECT_EQ(swept.run.status, 1) << swept.run.err;
                EXPECT_TRUE(swept.run.err.ends_with("out of memory\n")) << swept.run.err;
                EXPECT_EQ(Left(swept.out), std::vector<std::string>{});
            });
        EXPECT_GT(stretch, 0u) << "the stretch did not end within the runs swept";
    }
}

// zek-dump --save where memory runs out at each allocation from the open of the file saved to (made there
// where it was not) to the run's last one: the save is made whole or not at all. To a new name: exit 0 and
// the file a save without a fault writes, or exit 1, out of memory said, and nothing there (no empty file, no
// temporary file); over a file that was there: that file as it was.
TEST(DrawingTools, ZekDumpSavesWholeOrNotAtAllWhereMemoryRunsOut) {
    const convtest::TempFolder temp;
    const fs::path err = temp.Path() / "stderr.txt";
    const std::string lamp = (kSource / "tests/zekengine/drawings/lamp.zek").string();
    const fs::path good = temp.Path() / "good.zek";
    ASSERT_EQ(RunTool(ZEK_DUMP, Quote(lamp) + " --save " + Quote(good.string()), err).status, 0);
    const std::string saved = ReadBytes(good);
    ASSERT_FALSE(saved.empty());
    const std::string before = "<zek width=\"1\" height=\"1\"></zek>";
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "over a file" : "to a new name");
        const fs::path root = temp.Path() / (existing ? "over" : "new");
        const unsigned long stretch = SweepToTheEnd(
            root, 2000,
            [&](unsigned long nth, const fs::path& out, const fs::path& trace) {
                if (existing)
                    WriteBytes(out / "out.zek", before);
                return FailingAllocation("open:" + (out / "out.zek").string(), nth, "", trace) +
                       Quote(ZEK_DUMP) + " " + Quote(lamp) + " --save " + Quote((out / "out.zek").string());
            },
            [&](const SweptRun& swept) {
                EXPECT_TRUE(swept.fired.line.starts_with("failed allocation " + std::to_string(swept.nth) +
                                                         " after open " + (swept.out / "out.zek").string()))
                    << swept.fired.line;
                if (swept.run.status == 0) {
                    EXPECT_TRUE(ReadBytes(swept.out / "out.zek") == saved)
                        << "a file other than the one saved";
                } else {
                    EXPECT_EQ(swept.run.status, 1) << swept.run.err;
                    EXPECT_TRUE(swept.run.err.ends_with("out of memory\n")) << swept.run.err;
                    if (existing) {
                        EXPECT_EQ(ReadBytes(swept.out / "out.zek"), before);
                    }
                }
                EXPECT_EQ(Left(swept.out), swept.run.status == 0 || existing
                                               ? std::vector<std::string>{"out.zek"}
                                               : std::vector<std::string>{});
            });
        EXPECT_GT(stretch, 0u) << "the stretch did not end within the runs swept";
    }
}

// gdi-replay where memory runs out at each allocation from the open of its first temporary file (the log's)
// to the run's last one, where its files are written: exit 0 with the picture, its raw words and its log as a
// run without a fault writes them, or exit 1 with one line that says memory ran out and nothing in the
// folder. Out of memory is never said of a picture written whole.
TEST(DrawingTools, GdiReplayLeavesNothingWhereMemoryRunsOut) {
    const convtest::TempFolder temp;
    const fs::path err = temp.Path() / "stderr.txt";
    const fs::path script = temp.Path() / "calls.txt";
    WriteBytes(script, "canvas 40 20 0xFF102030\nCreatePen 0 1 0xff\nSelectObject 1\nRectangle 1 1 30 15\n"
                       "TextOutA 2 2 \"Go\"\n");
    const auto args = [&](const fs::path& out) {
        return "--raw --log --out-dir " + Quote(out.string()) + " " + Quote(script.string());
    };
    const fs::path good = temp.Path() / "good";
    fs::create_directory(good);
    ASSERT_EQ(RunTool(GDI_REPLAY, args(good), err).status, 0) << ReadBytes(err);
    const std::vector<std::string> files{"calls.bgra", "calls.log", "calls.png"};
    ASSERT_EQ(Left(good), files);
    const unsigned long stretch = SweepToTheEnd(
        temp.Path() / "runs", 2000,
        [&](unsigned long nth, const fs::path& out, const fs::path& trace) {
            return FailingAllocation("open:" + (out / ".calls.").string() + "*.tmp", nth, "", trace) +
                   Quote(GDI_REPLAY) + " " + args(out);
        },
        [&](const SweptRun& swept) {
            EXPECT_TRUE(swept.fired.line.starts_with("failed allocation " + std::to_string(swept.nth) +
                                                     " after open " + (swept.out / ".calls.").string()))
                << swept.fired.line;
            if (swept.run.status == 0) {
                EXPECT_EQ(Left(swept.out), files);
                for (const std::string& file : files)
                    EXPECT_TRUE(ReadBytes(swept.out / file) == ReadBytes(good / file)) << file;
                return;
            }
            EXPECT_EQ(swept.run.status, 1) << swept.run.err;
            EXPECT_EQ(swept.run.err, "gdi-replay: out of memory\n");
            EXPECT_EQ(Left(swept.out), std::vector<std::string>{});
        });
    EXPECT_GT(stretch, 0u) << "the stretch did not end within the runs swept";
}

// A text with a byte that is no CP936 (0xFF), drawn where every allocation of the program's own that succeeds
// leaves errno ENOMEM (the preload of staleerrno/), and where each allocation made inside iconv_open, in
// turn, does too (the fault injection's MAVO_FAIL_STALE_ERRNO): the same picture as without, by zek-render
// and by gdi-replay. A stale errno is never taken for memory that ran out.
TEST(DrawingTools, TextsWithAByteNoCodePageHasDrawWhereAllocationsLeaveEnomem) {
    const convtest::TempFolder temp;
    const fs::path err = temp.Path() / "stderr.txt";
    const fs::path drawing = temp.Path() / "text.zek";
    // The byte after a dozen that decode: what was decoded is kept before the byte is passed over, and
    // keeping it allocates.
    WriteBytes(drawing, "<zek width=\"120\" height=\"20\"><text crd=\"0 0 120 20\" fg=\"0xff\">Temperature "
                        "\xFF!</text></zek>");
    const fs::path script = temp.Path() / "text.txt";
    WriteBytes(script,
               "canvas 120 20 0xFF000000\nSetTextColor 0xffffff\nTextOutA 2 2 \"Temperature \\xff!\"\n");
    struct Case {
        const char* program;
        fs::path input;
    } const cases[] = {{ZEK_RENDER, drawing}, {GDI_REPLAY, script}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const auto args = [&](const fs::path& out) {
            return Quote(c.input.string()) + " " + Quote((out / "out.png").string());
        };
        const fs::path good = temp.Path() / "good";
        fs::remove_all(good);
        fs::create_directory(good);
        ASSERT_EQ(RunTool(c.program, args(good), err).status, 0) << ReadBytes(err);
        const std::string picture = ReadBytes(good / "out.png");
        const fs::path alone = temp.Path() / "alone";
        fs::remove_all(alone);
        fs::create_directory(alone);
        const clitest::CliRun run =
            clitest::Shell("env LD_PRELOAD=" + Quote(MAVO_STALE_ERRNO) +
                               " ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0\" " +
                               Quote(c.program) + " " + args(alone) + " 2>" + Quote(err.string()),
                           err);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(ReadBytes(alone / "out.png") == picture) << "a picture other than the one drawn";
        const fs::path root = temp.Path() / "runs";
        fs::remove_all(root);
        const unsigned long stretch = SweepToTheEnd(
            root, 500,
            [&](unsigned long nth, const fs::path& out, const fs::path& trace) {
                // Both preloads: the program's own allocations go to the first, the C allocator's to the
                // second.
                return FailingAllocation("open:" + c.input.string(), nth, "call:iconv_open", trace) +
                       "env MAVO_FAIL_STALE_ERRNO=1 LD_PRELOAD=" +
                       Quote(std::string(MAVO_STALE_ERRNO) + ":" + MAVO_FAULTINJECT) + " " +
                       Quote(c.program) + " " + args(out);
            },
            [&](const SweptRun& swept) {
                EXPECT_TRUE(swept.fired.line.starts_with("ENOMEM left by allocation " +
                                                         std::to_string(swept.nth) + " after open "))
                    << swept.fired.line;
                EXPECT_EQ(swept.run.status, 0) << swept.run.err;
                EXPECT_TRUE(ReadBytes(swept.out / "out.png") == picture)
                    << "a picture other than the one drawn";
            });
        EXPECT_GT(stretch, 0u) << "iconv_open made no allocation to sweep";
    }
}

// The text converter of the C library not opened, at each allocation made inside iconv_open failing in turn
// (the C library then says EINVAL, not only ENOMEM), in the first of two drawings of one zek-render run: the
// first is not drawn, for want of memory, and the second opens the converter again and draws its texts as a
// run without the fault does. A converter that could not be opened is never kept.
TEST(DrawingTools, ZekRenderOpensTheTextConverterAgainAfterItFailed) {
    const convtest::TempFolder temp;
    const fs::path err = temp.Path() / "stderr.txt";
    const std::string text = (kSource / "tests/zekengine/drawings/text.zek").string();
    const fs::path good = temp.Path() / "good.png";
    ASSERT_EQ(RunTool(ZEK_RENDER, Quote(text) + " " + Quote(good.string()), err).status, 0);
    const std::string picture = ReadBytes(good);
    int notDrawn = 0;
    const unsigned long stretch = SweepToTheEnd(
        temp.Path() / "runs", 500,
        [&](unsigned long nth, const fs::path& out, const fs::path& trace) {
            const fs::path jobs = out.parent_path() / "jobs.txt";
            WriteBytes(jobs, text + " " + (out / "first.png").string() + "\n" + text + " " +
                                 (out / "second.png").string() + "\n");
            return FailingAllocation("open:" + text, nth, "call:iconv_open", trace) + Quote(ZEK_RENDER) +
                   " --jobs " + Quote(jobs.string());
        },
        [&](const SweptRun& swept) {
            EXPECT_TRUE(swept.fired.line.starts_with("failed allocation " + std::to_string(swept.nth) +
                                                     " after open " + text + " iconv_open"))
                << swept.fired.line;
            EXPECT_EQ(swept.run.status, 1);
            if (swept.run.err == "zek-render: " + text + ": nothing drawn: out of memory\n") {
                ++notDrawn;
                EXPECT_EQ(Left(swept.out), std::vector<std::string>{"second.png"});
                EXPECT_TRUE(ReadBytes(swept.out / "second.png") == picture)
                    << "a picture other than the one drawn";
                return;
            }
            // An allocation the converter could do without: the run ends with the first drawing.
            EXPECT_EQ(swept.run.err, "zek-render: out of memory\n");
            EXPECT_EQ(Left(swept.out), std::vector<std::string>{});
        });
    EXPECT_GT(stretch, 0u) << "iconv_open made no allocation to sweep";
    EXPECT_GT(notDrawn, 0) << "no fault kept the converter from being opened";
}

// Memory that runs out as fontconfig loads its configuration, which each drawing tool has it load as it
// starts, before anything is drawn: at fontconfig's first allocation, which fontconfig does not report, the
// tool ends there with one line that says memory ran out, and writes nothing.
TEST(DrawingTools, DrawingToolsEndWhereMemoryRunsOutAsTheFontConfigurationLoads) {
    const convtest::TempFolder temp;
    const fs::path err = temp.Path() / "stderr.txt";
    const fs::path trace = temp.Path() / "trace.txt";
    const fs::path script = temp.Path() / "text.txt";
    WriteBytes(script, "canvas 60 20 0xFF000000\nTextOutA 2 2 \"Go\"\n");
    const fs::path png = temp.Path() / "out.png";
    const std::pair<std::string, std::string> cases[] = {
        {ZEK_RENDER, Quote((kSource / "tests/zekengine/drawings/text.zek").string())},
        {GDI_REPLAY, Quote(script.string())},
    };
    for (const auto& [program, input] : cases) {
        SCOPED_TRACE(program);
        fs::remove(trace);
        const clitest::CliRun run =
            clitest::Shell(FailingAllocation("main:*", 1, "object:libfontconfig", trace) + Quote(program) +
                               " " + input + " " + Quote(png.string()) + " 2>" + Quote(err.string()),
                           err);
        const std::string fired = faultrun::ReadFiredFault(trace).line;
        EXPECT_TRUE(fired.starts_with("failed allocation 1 after main * ")) << fired;
        EXPECT_NE(fired.find("libfontconfig"), std::string::npos) << fired;
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, fs::path(program).filename().string() + ": out of memory\n");
        EXPECT_FALSE(fs::exists(png));
    }
}

// The texts of a drawing are kept as the file's GBK bytes: 报警 (b1 a8 be af) as the root's id and 温度
// (ce c2 b6 c8) as a text element's text. zek-dump prints them in UTF-8.
TEST(DrawingTools, ZekDumpPrintsTextsInUtf8) {
    const convtest::TempFolder temp;
    const fs::path err = temp.Path() / "stderr.txt";
    const clitest::CliRun run =
        RunTool(ZEK_DUMP, Quote((kSource / "tests/tools/fixtures/gbk_texts.zek").string()), err);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "zek id=\"\xE6\x8A\xA5\xE8\xAD\xA6\" type=0 width=80 height=30 lst_rotate=0\n"
                       "  text style=0x0 dr=0 fg=\"0xff\" bg=\"0x0\" clr=\"0xffffff\" lnstyle=0 lnwid=1 "
                       "crd=\"2 2 78 28\" text=\"\xE6\xB8\xA9\xE5\xBA\xA6 25\" flag=0x0\n");
}

struct HelpCase {
    std::string program;
    std::vector<std::string> options;
};

// Each tool's help gives every option a line of its own that says what it does, and says what a replay
// script is where the tool reads or writes one.
TEST(DrawingTools, HelpSaysWhatEachOptionDoes) {
    const HelpCase cases[] = {
        {ZEK_RENDER,
         {"--size", "--param", "--scale", "--status", "--rotate", "--blink", "--flags", "--canvas", "--raw",
          "--record", "--jobs", "--bench", "--help"}},
        {GDI_REPLAY, {"--out-dir", "--raw", "--log", "--repeat", "--help"}},
        {ZEK_DUMP, {"--save", "--help"}},
    };
    const convtest::TempFolder temp;
    const fs::path err = temp.Path() / "stderr.txt";
    for (const HelpCase& c : cases) {
        SCOPED_TRACE(c.program);
        const clitest::CliRun run = RunTool(c.program, "--help", err);
        ASSERT_EQ(run.status, 0);
        for (const std::string& option : c.options) {
            // "  --option ARG   what it does", or "  -h, --help   ..."
            std::istringstream lines(run.out);
            bool described = false;
            for (std::string line; std::getline(lines, line);) {
                const size_t at = line.find(option);
                if (line.starts_with("  -") && at != std::string::npos && at < 8) {
                    const size_t gap = line.find("  ", at);
                    described =
                        gap != std::string::npos && line.find_first_not_of(' ', gap) != std::string::npos;
                    break;
                }
            }
            EXPECT_TRUE(described) << option << " in\n" << run.out;
        }
        if (c.program != ZEK_DUMP) {
            EXPECT_NE(run.out.find("A replay script is a text file of drawing calls"), std::string::npos)
                << run.out;
            EXPECT_NE(run.out.find("canvas W H 0xAARRGGBB"), std::string::npos) << run.out;
        }
    }
}

} // namespace
