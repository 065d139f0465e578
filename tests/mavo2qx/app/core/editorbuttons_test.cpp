// What the editor, report and source-information buttons do without their dialog: the editor lists,
// the start of an editor, the report page and the source-information text.
#include "app/core/editorlaunch.h"
#include "app/core/editorlists.h"
#include "app/core/srcprjinfo.h"
#include "foundation/convhelpers.h"
#include "foundation/language.h"
#include "foundation/systemreason.h"
#include "test_folder.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <regex>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Native editor entry: the first field is set true and the last field, the Wine prefix, is left
// empty, which EditorLaunchRequest treats as "run directly".
_InstalledApp App(std::string name, std::string program) {
    return {true, std::move(name), std::move(program), {}};
}

// A missing file's reason, as the messages give it in the interface language.
std::string NoSuchFile() {
    // Expected messages embed the system's reason text, so it is produced through the same
    // SystemReason call rather than written out.
    return SystemReason(std::make_error_code(std::errc::no_such_file_or_directory));
}

// Reduces a list to its program paths so that both the contents and the order can be compared in
// one expectation.
std::vector<std::string> ProgramsOf(const std::vector<_InstalledApp>& apps) {
    std::vector<std::string> programs;
    for (const _InstalledApp& app : apps)
        programs.push_back(app.ProgramPath.string());
    return programs;
}

// Only the exact lower-case suffixes .hmp and .ump give a kind. Upper or mixed case, a folder
// named x.hmp, and the empty path all give 0.
TEST(EditorListTest, KindOfTheSourceProject) {
    const struct {
        const char* path;
        int kind;
    } cases[] = {
        {"/p/Line/Line.hmp", kEditorMavoHmp},
        {"/p/Line/Line.ump", kEditorMavoUmp},
        {"/p/Line/LINE.HMP", 0},
        {"/p/Line/Line.Ump", 0},
        {"/p/x.hmp/Line.qx", 0},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MavoEditorKindOf(c.path), c.kind) << c.path;
}

TEST(EditorListTest, BrandNarrowingLastsAcrossRefills) {
    CBaseApp finder;
    // The test writes into the finder's own list through the reference InstalledApps returns, so
    // FillEditorList reads exactly these four entries.
    finder.InstalledApps(kEditorQx) = {App("TU40Studio QX 2.1", "/a/PanelDesk.exe"),
                                       App("QX Designer", "/b/PanelDesk.exe"), App("", "/c/PanelDesk.exe"),
                                       App("TU40Studio QX 3", "/d/PanelDesk.exe")};
    const std::set<std::string> names{"TU40Studio", "QX"};
    // With edition 1 only the two "TU40Studio QX" entries are kept. "QX Designer" and the nameless
    // entry are dropped even though "QX" is one of the names.
    auto list = FillEditorList(finder, kEditorQx, 1, names);
    ASSERT_TRUE(list);
    EXPECT_EQ(ProgramsOf(*list), (std::vector<std::string>{"/a/PanelDesk.exe", "/d/PanelDesk.exe"}));

    // A later filling offers no more, whatever it is asked for.
    list = FillEditorList(finder, kEditorQx, 0, names);
    ASSERT_TRUE(list);
    // The first call narrowed the finder's own list, so edition 0 afterwards still sees only those
    // two entries.
    EXPECT_EQ(list->size(), 2U);
}

TEST(EditorListTest, EditionZeroOffersEveryEditorAndNoNamesLeavesTheList) {
    CBaseApp finder;
    finder.InstalledApps(kEditorMavoHmp) = {App("Anything", "/a/Desk.exe"), App("", "/b/Desk.exe")};
    const std::set<std::string> names{"Mavo Designer"};
    // Edition 0 keeps every entry whatever its display name, including the one with no name.
    auto list = FillEditorList(finder, kEditorMavoHmp, 0, names);
    ASSERT_TRUE(list);
    EXPECT_EQ(ProgramsOf(*list), (std::vector<std::string>{"/a/Desk.exe", "/b/Desk.exe"}));
    EXPECT_FALSE(FillEditorList(finder, kEditorMavoUmp, 2, {})); // no names for *.ump: left as it is
    // A source of no Mavo type has no Mavo editor list.
    list = FillEditorList(finder, MavoEditorKindOf("/p/LINE.HMP"), 0, names);
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->empty());
}

// An editor whose program is gone (its folder keeps the marker the finder knows it by) is taken out of the
// list, in its order among the others; a link to a program is a program.
class MissingEditorTest : public TestFolder {};

// The missing entries are B's program (absent), the folder B itself (not a program file) and E's
// program (absent folder). The symlink to a real program stays, and both lists keep their original
// relative order.
TEST_F(MissingEditorTest, EditorsWithoutTheirProgramAreTakenOut) {
    const fs::path there = Put("A/Desk.exe", "");
    fs::create_directories(Root() / "B");
    fs::create_symlink(there, Root() / "linked.exe");
    std::vector<_InstalledApp> editors{App("A", there.string()), App("B", (Root() / "B/Desk.exe").string()),
                                       App("C", (Root() / "linked.exe").string()),
                                       App("D", (Root() / "B").string()),
                                       App("E", (Root() / "E/Desk.exe").string())};
    const std::vector<_InstalledApp> missing = TakeMissingPrograms(editors);
    EXPECT_EQ(ProgramsOf(editors),
              (std::vector<std::string>{there.string(), (Root() / "linked.exe").string()}));
    EXPECT_EQ(ProgramsOf(missing),
              (std::vector<std::string>{(Root() / "B/Desk.exe").string(), (Root() / "B").string(),
                                        (Root() / "E/Desk.exe").string()}));
}

TEST(SoftWareNameTest, ShippedFileNamesTheEditorsOfEveryKind) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((fs::path(MAVO_SOURCE_DIR) / "data/SoftWareName.xml").c_str()));
    // A default of -1 makes a missing attribute fail the check instead of reading as 0.
    EXPECT_EQ(doc.document_element().attribute("HmiType").as_int(-1), 0);
    for (const char* kind : {"QXAppName", "MavoAppName", "MavoUAppName"}) {
        std::set<std::string> names;
        // For each of the three name nodes, the path MakeWareSoftPath builds must gather at least
        // one editor name from the shipped file.
        CollectNodeTexts(doc, MakeWareSoftPath(std::string("/HMI/") + kind + "/", "ZAMOR"), names);
        EXPECT_FALSE(names.empty()) << kind;
    }
}

class SrcPrjInfoTest : public TestFolder {
protected:
    // Language 1 is set once for the suite; the expected texts below are English.
    static void SetUpTestSuite() { SetProcessLanguage(1); }
};

TEST_F(SrcPrjInfoTest, ThreeConnectionsGiveThreeNumberedLines) {
    _SrcPrjInfo info;
    info.PrjPath = Put("Line/Line.hmp", R"x(<?xml version="1.0" encoding="utf-8"?>
<project><HmiSet Type="MAVO 7 (800x480)" Width="800" Height="480"/>
  <PlcSet><Connection><PLC Type="Modbus RTU"/></Connection><Connection><PLC Type="FX3U"/></Connection>
          <Connection><PLC Type="S7-200"/></Connection></PlcSet></project>)x");
    ASSERT_TRUE(ReadSrcPrjInfo(info));
    // The creation time is passed in as text and appears verbatim after "Created: ". The PLC lines
    // are numbered in the order the Connection elements appear.
    EXPECT_EQ(FormatSrcPrjInfoText(info, "2024- 1- 2  3: 4: 5"),
              "Source project: " + info.PrjPath.string() +
                  "\nPanel model: MAVO 7 (800x480)\nPLC 1: Modbus RTU\nPLC 2: FX3U\nPLC 3: S7-200\n"
                  "Created: 2024- 1- 2  3: 4: 5\n");
}

TEST_F(SrcPrjInfoTest, WithoutConnectionsTheNoPlcLine) {
    _SrcPrjInfo info;
    info.PrjPath = Put("Line/Line.hmp", R"(<project><HmiSet Type="MAVO 4"/><PlcSet/></project>)");
    ASSERT_TRUE(ReadSrcPrjInfo(info));
    // With an empty PlcSet, a single "PLC: none" line replaces the numbered lines. An empty time
    // leaves "Created: " with nothing after it.
    EXPECT_EQ(FormatSrcPrjInfoText(info, ""),
              "Source project: " + info.PrjPath.string() + "\nPanel model: MAVO 4\nPLC: none\nCreated: \n");
}

TEST_F(SrcPrjInfoTest, CreationTimeOfAFile) {
    const fs::path file = Put("Line/Line.hmp", "<project/>");
    // The time is padded with spaces, not zeros: month, day, hour, minute and second each take two
    // characters with a leading space, the form "2024- 1- 2  3: 4: 5" used above.
    EXPECT_TRUE(std::regex_match(FormatCreationTime(file),
                                 std::regex(R"(\d{4}-[ 1]\d-[ 0-3]\d [ 12]\d:[ 0-5]\d:[ 0-5]\d)")))
        << FormatCreationTime(file);
    // A file that cannot be looked at gives an empty string rather than an error.
    EXPECT_EQ(FormatCreationTime(Root() / "missing.hmp"), "");
}

TEST(EditorLaunchTest, WindowsEditorsRunUnderWineInTheirPrefix) {
    const _InstalledApp editor{true, "QX Designer", "/home/u/.wine/drive_c/QX/PanelDesk.exe",
                               "/home/u/.wine"};
    // Shell text in the folder name must reach wine untouched, because the request carries
    // arguments as a vector. The project file becomes a Z: path with backslashes, ending in
    // HMIProject.qx.
    const SpawnRequest request = EditorLaunchRequest(editor, NewProjectFile("/out/Line $(rm -rf ~)_QX_1"));
    EXPECT_EQ(request.Program, "wine");
    EXPECT_EQ(request.Args, (std::vector<std::string>{"/home/u/.wine/drive_c/QX/PanelDesk.exe",
                                                      R"(Z:\out\Line $(rm -rf ~)_QX_1\HMIProject.qx)"}));
    EXPECT_EQ(request.Env,
              (std::vector<std::pair<std::string, std::string>>{{"WINEPREFIX", "/home/u/.wine"}}));

    // With no prefix the program itself is run, the project goes as one argument despite its
    // space, and no environment is added.
    const SpawnRequest native = EditorLaunchRequest(App("", "/opt/mavo/Desk.exe"), "/p/a b/Line.hmp");
    EXPECT_EQ(native.Program, "/opt/mavo/Desk.exe");
    EXPECT_EQ(native.Args, (std::vector<std::string>{"/p/a b/Line.hmp"}));
    EXPECT_TRUE(native.Env.empty());
}

class SpawnTest : public TestFolder {};

TEST_F(SpawnTest, ArgumentsReachTheProgramUnchanged) {
    // The program writes its folder, WINEPREFIX and arguments, one a line, and renames the file when done.
    const fs::path script =
        Put("bin/show-args", "#!/bin/sh\n{ pwd; printf '%s\\n' \"$WINEPREFIX\" \"$@\"; } > \"$0.tmp\"\n"
                             "mv \"$0.tmp\" \"$0.out\"\n");
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    fs::create_directories(Root() / "work dir");
    // A space, command substitution, a semicolon, quotes and an empty string: each must arrive as
    // exactly one argument. The absence of the "injected" file shows no shell interpreted them.
    const std::vector<std::string> args{"a b", "$(touch injected)", "; echo x", "\"q\"", ""};
    // The request fields are program, arguments, working folder and extra environment.
    // SpawnDetached returns an error_code, empty on a successful start.
    ASSERT_FALSE(SpawnDetached({script.string(), args, Root() / "work dir", {{"WINEPREFIX", "/pfx"}}}));

    const fs::path out = script.string() + ".out";
    // Polls for at most 600 × 50 ms = 30 seconds.
    for (int i = 0; i < 600 && !fs::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Expected lines: the canonical working folder, the WINEPREFIX value, then every argument in
    // order.
    std::vector<std::string> expected{fs::canonical(Root() / "work dir").string(), "/pfx"};
    expected.insert(expected.end(), args.begin(), args.end());
    EXPECT_EQ(lines, expected);
    EXPECT_FALSE(fs::exists(Root() / "work dir/injected"));
}

TEST_F(SpawnTest, FailuresToStartAreReported) {
    // A missing program is reported synchronously as no_such_file_or_directory. A missing working
    // folder only has to give some error.
    EXPECT_EQ(SpawnDetached({(Root() / "missing").string(), {}, {}, {}}),
              std::errc::no_such_file_or_directory);
    EXPECT_TRUE(SpawnDetached({"/bin/true", {}, Root() / "no such folder", {}}));
}

// The end of a started program is seen by whoever watches it: an opener tells its failure only so.
TEST_F(SpawnTest, TheEndOfAProgramIsReported) {
    struct Case {
        const char* script;
        int exitCode;
    };
    // A shell killed by signal 9 is expected to report 128 + 9 = 137, the exit code a shell gives
    // for that signal.
    const Case cases[] = {{"exit 0", 0}, {"exit 3", 3}, {"kill -KILL $$", 128 + 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // The end record is shared so that whatever watches the child can set ended and exitCode
        // after SpawnDetached has returned.
        auto end = std::make_shared<ProgramEnd>();
        ASSERT_FALSE(SpawnDetached({"/bin/sh", {"-c", c.script}, {}, {}}, end));
        for (int i = 0; i < 600 && !end->ended; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(end->ended);
        EXPECT_EQ(end->exitCode, c.exitCode);
    }
}

class ReportPageOpenTest : public TestFolder {};

// Report.xml is absent, yet data.js is still written and the page is still opened; the message
// names the missing report with the reason.
TEST_F(ReportPageOpenTest, MissingReportStillWritesDataAndOpensThePage) {
    Put("Line_QX_1/ReportFile/index.html", "<html/>");
    std::vector<SpawnRequest> started;
    // A project named relative to the working folder: the page is opened by its absolute path.
    const fs::path project = fs::relative(Root() / "Line_QX_1");
    ASSERT_TRUE(project.is_relative());
    const std::string message = OpenReportPage(project, [&](const SpawnRequest& r) {
        started.push_back(r);
        return std::error_code();
    });
    const fs::path report = fs::absolute(project) / "ReportFile" / "Report.xml";
    EXPECT_EQ(message, FormatLangText("STR_9854", report.string(), NoSuchFile()));
    EXPECT_TRUE(fs::is_regular_file(Root() / "Line_QX_1/ReportFile/data.js"));
    ASSERT_EQ(started.size(), 1U);
    EXPECT_EQ(started[0].Program, "xdg-open");
    ASSERT_EQ(started[0].Args.size(), 1U);
    EXPECT_TRUE(fs::path(started[0].Args[0]).is_absolute());
    EXPECT_TRUE(fs::equivalent(started[0].Args[0], Root() / "Line_QX_1/ReportFile/index.html"));
    EXPECT_TRUE(fs::equivalent(started[0].WorkDir, Root() / "Line_QX_1/ReportFile"));
}

TEST_F(ReportPageOpenTest, EachFailureIsOneMessageNamingTheFile) {
    // No project folder: the page is not there, and nothing is started.
    bool spawned = false;
    const auto noOpener = [&](const SpawnRequest&) {
        spawned = true;
        return std::make_error_code(std::errc::no_such_file_or_directory);
    };
    const fs::path gonePage = Root() / "gone/ReportFile/index.html";
    // Without the page, the message names the page's path and the opener is never called.
    EXPECT_EQ(OpenReportPage(Root() / "gone", noOpener),
              FormatLangText("STR_9853", gonePage.string(), NoSuchFile()));
    EXPECT_FALSE(spawned);

    // The page is there and its data up to date, but the opener cannot be started: why, and the page to
    // open by hand.
    const fs::path page = Put("A_QX_1/ReportFile/index.html", "<html/>");
    Put("A_QX_1/ReportFile/Report.xml", "<Report/>");
    Put("A_QX_1/ReportFile/data.js", "var data = {\"children\": null};\n");
    const std::string message = OpenReportPage(Root() / "A_QX_1", noOpener);
    // When the opener cannot start, the STR_9859 reason is wrapped in STR_9601 together with the
    // page path.
    EXPECT_EQ(message, FormatLangText("STR_9601", FormatLangText("STR_9859", "xdg-open", NoSuchFile()),
                                      page.string()));
    EXPECT_TRUE(spawned);
}

// xdg-open says why it opened nothing only by its exit code: the message says what the code means.
TEST(DesktopOpenFailureTest, ExitCodesAreExplained) {
    const struct {
        int exitCode;
        const char* meaning; // none: the bare failure
    } cases[] = {{1, "STR_9871"}, {2, "STR_9872"}, {3, "STR_9873"},
                 {4, "STR_9874"}, {5, nullptr},    {137, nullptr}};
    for (const auto& c : cases) {
        const std::string failure = FormatLangText("STR_9858", "xdg-open", c.exitCode);
        EXPECT_EQ(DesktopOpenFailure({}, c.exitCode),
                  c.meaning ? FormatLangText("STR_9870", failure, LangText(c.meaning)) : failure)
            << c.exitCode;
    }
    const std::error_code missing = std::make_error_code(std::errc::no_such_file_or_directory);
    // A start error takes precedence: with an error_code set, the message is STR_9859 whatever the
    // exit code.
    EXPECT_EQ(DesktopOpenFailure(missing, 0), FormatLangText("STR_9859", "xdg-open", NoSuchFile()));
}

} // namespace
