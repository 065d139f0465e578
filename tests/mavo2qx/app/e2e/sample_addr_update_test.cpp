// The address update of the converted sample, as the dialog's update worker runs it: the sample's one
// unmapped register, HSX10.0, stands only in the common window 1002 (screens/1002.hsc of the sample),
// which the new project's screen list does not name.
#include "app/core/addrupdate.h"
#include "app/core/report.h"
#include "e2e_support.h"
#include "foundation/fileio.h"

#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

TEST(SampleAddrUpdate, TheCommonWindowTakesTheNewAddress) {
    convtest::TempFolder temp;
    setenv("XDG_STATE_HOME", (temp.Path() / "state").c_str(), 1);
    unsetenv("MAVO2QX_DATA_DIR");
    const fs::path source = temp.Copy(e2e::kSample);
    fs::create_directory(temp.Path() / "out");
    const e2e::CliRun run =
        e2e::ConvertWithCli(source / "FillingLine.hmp", temp.Path() / "out", temp.Path() / "err");
    ASSERT_EQ(run.status, 0) << run.err;
    const fs::path project = run.json["project_dir"].asString();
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

} // namespace
