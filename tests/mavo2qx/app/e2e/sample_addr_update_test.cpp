// The address update of the converted sample, as the dialog's update worker runs it: the sample's one
// unmapped register, HSX10.0, stands only in the common window 1002 (screens/1002.hsc of the sample),
// which the new project's screen list does not name. With every register of the project edited, the update
// writes what one regular expression of every old address writes.
#include "app/core/addrupdate.h"
#include "app/core/report.h"
#include "driver/addrreplacer.h"
#include "e2e_support.h"
#include "foundation/fileio.h"
#include "foundation/reportitem.h"
#include "memory/allocationrecord.h"
#include "support/addrreplace_reference.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <new>
#include <regex>
#include <set>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace {

fs::path ConvertedSample(const convtest::TempFolder& temp) {
    setenv("XDG_STATE_HOME", (temp.Path() / "state").c_str(), 1);
    unsetenv("MAVO2QX_DATA_DIR");
    const fs::path source = temp.Copy(e2e::kSample);
    fs::create_directory(temp.Path() / "out");
    const e2e::CliRun run =
        e2e::ConvertWithCli(source / "FillingLine.hmp", temp.Path() / "out", temp.Path() / "err");
    EXPECT_EQ(run.status, 0) << run.err;
    return run.json["project_dir"].asString();
}

TEST(SampleAddrUpdate, TheCommonWindowTakesTheNewAddress) {
    convtest::TempFolder temp;
    const fs::path project = ConvertedSample(temp);
    ASSERT_FALSE(project.empty());
    const fs::path commonWindow = project / "screens" / "1002.hsc";
    ASSERT_NE(convtest::ReadText(commonWindow).find(R"(BitAddr="HSX10.0")"), std::string::npos);

    CReportDocument report;
    ASSERT_TRUE(report.Load(project / "ReportFile" / "Report.xml"));
    std::vector<std::string> registers;
    for (const pugi::xml_node& reg : report.RegisterNode().children("Reg"))
        registers.emplace_back(reg.text().get());
    ASSERT_EQ(registers, std::vector<std::string>{"HSX10.0"});

    // HSX10.0 is row 0 of the register list; HSX99.9 is in no file of the project.
    CConverPrj converter{fs::path(MAVO_BINARY_DIR) / "share" / "mavo2qx"};
    const AddrEditMap edits{{"HSX10.0", {0, "HDX900.1"}}, {"HSX99.9", {1, "HDX900.2"}}};
    const AddrUpdateResult result = ApplyAddrEdits(converter, project, edits, report);
    EXPECT_EQ(result.replaceResult, 0);
    EXPECT_EQ(result.outcomes,
              (std::map<std::string, AddrEditOutcome>{{"HSX10.0", AddrEditOutcome::Applied},
                                                      {"HSX99.9", AddrEditOutcome::NotFound}}));

    const std::string window = convtest::ReadText(commonWindow);
    EXPECT_NE(window.find(R"(BitAddr="HDX900.1")"), std::string::npos);
    EXPECT_EQ(window.find("HSX10.0"), std::string::npos);
    const pugi::xml_node reg = report.RegisterNode().child("Reg");
    EXPECT_STREQ(reg.attribute("modify").value(), "1");
    EXPECT_STREQ(reg.attribute("dstAddr").value(), "HDX900.1");
}

// A second name of the common window, made by the programs a user makes one with: the window takes its new
// address once, and every name sees it.
TEST(SampleAddrUpdate, AScreenUnderASecondNameTakesItsNewAddressOnce) {
    convtest::TempFolder temp;
    const fs::path converted = ConvertedSample(temp);
    ASSERT_FALSE(converted.empty());
    const std::string before = convtest::ReadText(converted / "screens" / "1002.hsc");
    ASSERT_NE(before.find(R"(BitAddr="HSX10.0")"), std::string::npos);
    const auto count = [](const std::string& text, const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };

    struct Case {
        const char* what;
        const char* command; // %P the project, %S its screens folder
        const char* second;  // the window's second name, likewise
    };
    const std::vector<Case> cases{
        {"ln", "ln %S/1002.hsc %S/1002_backup.hsc", "%S/1002_backup.hsc"},
        {"cp -al of the window", "cp -al %S/1002.hsc %S/1002_backup.hsc", "%S/1002_backup.hsc"},
        {"cp -al of the project, kept beside it", "cp -al %P %P_kept", "%P_kept/screens/1002.hsc"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const fs::path project = temp.Path() / ("case" + std::to_string(++n)) / converted.filename();
        fs::create_directories(project.parent_path());
        fs::copy(converted, project, fs::copy_options::recursive);
        const auto expand = [&](std::string text, bool quoted) {
            for (const auto& [key, path] :
                 {std::pair{std::string("%S"), project / "screens"}, std::pair{std::string("%P"), project}})
                for (std::size_t at; (at = text.find(key)) != std::string::npos;)
                    text.replace(at, 2, quoted ? e2e::Quote(path.string()) : path.string());
            return text;
        };
        // To the shell a quoted name and what follows it ("%P_kept") are one word.
        ASSERT_EQ(std::system(expand(c.command, true).c_str()), 0) << c.what;
        const fs::path second = expand(c.second, false);
        ASSERT_TRUE(fs::equivalent(second, project / "screens" / "1002.hsc")) << c.what;

        CReportDocument report;
        ASSERT_TRUE(report.Load(project / "ReportFile" / "Report.xml"));
        CConverPrj converter{fs::path(MAVO_BINARY_DIR) / "share" / "mavo2qx"};
        const AddrUpdateResult result =
            ApplyAddrEdits(converter, project, {{"HSX10.0", {0, "LHSX10.0"}}}, report);
        EXPECT_EQ(result.replaceResult, 0) << c.what;
        EXPECT_TRUE(result.failures.empty()) << c.what;

        const std::string window = convtest::ReadText(project / "screens" / "1002.hsc");
        EXPECT_NE(window.find(R"(BitAddr="LHSX10.0")"), std::string::npos) << c.what;
        EXPECT_EQ(window.find("LLHSX"), std::string::npos) << c.what;
        EXPECT_EQ(count(window, "LHSX10.0"), count(before, "HSX10.0")) << c.what;
        EXPECT_EQ(convtest::ReadText(second), window) << c.what;
        EXPECT_TRUE(fs::equivalent(second, project / "screens" / "1002.hsc")) << c.what;
    }
}

// Every text of the converted project that reads like a register (letters, a number, a bit number; with a
// connection in front or not) is edited, a third of them to the old address of the next one.
TEST(SampleAddrUpdate, EveryRegisterEditedIsWrittenAsTheRegularExpressionWritesIt) {
    convtest::TempFolder temp;
    const fs::path project = ConvertedSample(temp);
    ASSERT_FALSE(project.empty());
    // The project's XML files: the screens, the project file, the tables and the report.
    std::map<fs::path, std::string> before;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(project)) {
        const fs::path ext = entry.path().extension();
        if (entry.is_regular_file() && (ext == ".hsc" || ext == ".qx" || ext == ".xml"))
            before[entry.path()] = convtest::ReadText(entry.path());
    }

    const std::regex registerLike("(\\d+#)?[A-Za-z]{1,4}\\d+(\\.\\d+)?");
    const std::regex run("[^\"= \t<\r\n']+");
    std::set<std::string> registers;
    for (const auto& [file, text] : before)
        for (auto it = std::sregex_iterator(text.begin(), text.end(), run); it != std::sregex_iterator();
             ++it)
            if (std::regex_match(it->str(), registerLike))
                registers.insert(it->str());
    ASSERT_GT(registers.size(), 20U);
    AddrEditMap edits;
    int row = 0;
    for (auto it = registers.begin(); it != registers.end(); ++it, ++row) {
        const auto next = std::next(it);
        const bool chained = row % 3 == 0 && next != registers.end() && IsValidAddrText(*next);
        edits[*it] = {row, chained ? *next : "LW" + std::to_string(9000 + row)};
    }

    const CAddrReplacer replacer(edits);
    for (const auto& [file, text] : before) {
        std::set<std::string> expectedReplaced;
        const std::string expected = convtest::ReplaceAddrReference(text, edits, expectedReplaced);
        std::set<std::string> replaced;
        const std::optional<std::string> written = replacer.Apply(text, replaced);
        EXPECT_EQ(written.value_or(text), expected) << file;
        EXPECT_EQ(replaced, expectedReplaced) << file;
    }

    // The update itself: every file it rewrote holds what the regular expression makes of it.
    CConverPrj converter{fs::path(MAVO_BINARY_DIR) / "share" / "mavo2qx"};
    AddrReplaceOutcome outcome;
    ASSERT_EQ(converter.UpdataScreenAddr(project, edits, &outcome), 0);
    EXPECT_TRUE(outcome.failures.empty());
    int rewritten = 0;
    for (const auto& [file, text] : before) {
        const std::string now = convtest::ReadText(file);
        if (now == text)
            continue;
        ++rewritten;
        std::set<std::string> ignored;
        EXPECT_EQ(now, convtest::ReplaceAddrReference(text, edits, ignored)) << file;
    }
    EXPECT_GT(rewritten, 5);
}

TEST(SampleAddrUpdate, ARegisterInNoFileIsNotMarked) {
    convtest::TempFolder temp;
    const fs::path project = temp.Path() / "P_QX_1";
    fs::create_directories(project / "screens");
    std::ofstream(project / "HMIProject.qx")
        << R"(<project><ScreenSet><ScreenInfo ScrnNo="1" ScrnFile="1.hsc"/>
        </ScreenSet></project>)";
    std::ofstream(project / "screens" / "1.hsc") << R"(<ScrInfo><P A="HSW12"/></ScrInfo>)";
    CReportDocument report;
    const fs::path reportFile = temp.Path() / "Report.xml";
    std::ofstream(reportFile) << "<Report><Register><Reg>HSW12</Reg><Reg>HSW13</Reg><Reg>HSW14</Reg>"
                                 "</Register></Report>";
    ASSERT_TRUE(report.Load(reportFile));
    CConverPrj converter{fs::path(MAVO_BINARY_DIR) / "share" / "mavo2qx"};
    const AddrUpdateResult result = ApplyAddrEdits(
        converter, project, {{"HSW12", {0, "LW1"}}, {"HSW13", {1, "LW2"}}, {"HSW14", {2, "C:/x"}}}, report);
    EXPECT_EQ(result.outcomes, (std::map<std::string, AddrEditOutcome>{{"HSW12", AddrEditOutcome::Applied},
                                                                       {"HSW13", AddrEditOutcome::NotFound},
                                                                       {"HSW14", AddrEditOutcome::Invalid}}));
    std::vector<std::string> marks;
    for (const pugi::xml_node& reg : report.RegisterNode().children("Reg"))
        marks.push_back(std::string(reg.text().get()) + "=" + reg.attribute("dstAddr").value() + "/" +
                        reg.attribute("modify").value());
    EXPECT_EQ(marks, (std::vector<std::string>{"HSW12=LW1/1", "HSW13=/", "HSW14=/"}));
}

// What killed writes into the project left (files of the program's temporary form that no writer holds) is
// removed by the update, and nothing of the user's beside it, however much its name looks like one.
TEST(SampleAddrUpdate, OnlyLeftoversOfKilledWritesAreRemoved) {
    convtest::TempFolder temp;
    const fs::path project = temp.Path() / "P_QX_1";
    fs::create_directories(project / "screens");
    fs::create_directories(project / "ReportFile");
    std::ofstream(project / "HMIProject.qx")
        << R"(<project><ScreenSet><ScreenInfo ScrnNo="1" ScrnFile="1.hsc"/></ScreenSet></project>)";
    std::ofstream(project / "screens" / "1.hsc") << R"(<ScrInfo><P A="HSW12"/></ScrInfo>)";
    const std::vector<fs::path> users = {
        project / "screens" / ".notes.2024061512", project / ".HMIProject.qx.backup0001",
        project / "ReportFile" / ".mine.abcdefghij", project / "screens" / ".1.hsc.mavo2qx-"};
    for (const fs::path& file : users)
        std::ofstream(file) << "the user's";
    // Writes killed half-way, in a child that ends without cleaning up.
    const pid_t pid = ::fork();
    if (pid == 0) {
        CAtomicFileWriter screen(project / "screens" / "1.hsc");
        CAtomicFileWriter page(project / "ReportFile" / "data.js");
        ::_exit(screen.Write("<ScrInfo>") || page.Write("var") ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const auto count = [](const fs::path& folder) {
        return std::distance(fs::directory_iterator(folder), fs::directory_iterator());
    };
    ASSERT_EQ(count(project / "screens"), 4);
    ASSERT_EQ(count(project / "ReportFile"), 2);

    CReportDocument report;
    const fs::path reportFile = temp.Path() / "Report.xml";
    std::ofstream(reportFile) << "<Report><Register><Reg>HSW12</Reg></Register></Report>";
    ASSERT_TRUE(report.Load(reportFile));
    CConverPrj converter{fs::path(MAVO_BINARY_DIR) / "share" / "mavo2qx"};
    const AddrUpdateResult result = ApplyAddrEdits(converter, project, {{"HSW12", {0, "LW1"}}}, report);
    EXPECT_EQ(result.replaceResult, 0);
    EXPECT_EQ(convtest::ReadText(project / "screens" / "1.hsc"), R"(<ScrInfo><P A="LW1"/></ScrInfo>)");
    for (const fs::path& file : users)
        EXPECT_EQ(convtest::ReadText(file), "the user's") << file;
    EXPECT_EQ(count(project / "screens"), 3);
    EXPECT_EQ(count(project / "ReportFile"), 1);
}

// An allocation that failed without a word while the update runs (an attribute pugixml could not make, left
// out; the allocator tells the record of failed allocations of it) ends the update as memory that ran out
// before its next write: here it fails as the first screen's progress is handed on, before the common window,
// which alone holds the register, is rewritten. Every file of the project keeps its text, and the register is
// not marked in the report.
TEST(SampleAddrUpdate, AnAllocationThatFailedWithoutAWordWritesNothingAfterIt) {
    class CFailingAtFirstScreen final : public IReportSink {
    public:
        void Item(const _ReportItemInfo&, std::optional<int>) override {}
        void Progress(int percent) override {
            if (percent > 10 && percent < 90 && !failed) {
                failed = true;
                MavoNoteFailedAllocation();
            }
        }
        void Finished(bool, std::string_view) override {}
        bool failed = false;
    };
    convtest::TempFolder temp;
    const fs::path project = ConvertedSample(temp);
    ASSERT_FALSE(project.empty());
    const std::map<std::string, std::string> before = convtest::Snapshot(project);
    CReportDocument report;
    ASSERT_TRUE(report.Load(project / "ReportFile" / "Report.xml"));
    CConverPrj converter{fs::path(MAVO_BINARY_DIR) / "share" / "mavo2qx"};
    CFailingAtFirstScreen sink;
    ConvertStatistics statistics;
    const ReportScope scope(&sink, statistics);
    EXPECT_THROW(ApplyAddrEdits(converter, project, {{"HSX10.0", {0, "HDX900.1"}}}, report), std::bad_alloc);
    EXPECT_TRUE(sink.failed);
    EXPECT_EQ(convtest::Snapshot(project), before);
    EXPECT_FALSE(report.RegisterNode().child("Reg").attribute("modify"));
}

} // namespace
