// The project saved on Windows (tests/fixtures/projects/windows_made) converted end to end by mavo2qx-cli.
// Expected values worked out by hand from its files: the screen list of Demo.hmp, the parts of its screen
// files, its 640 x 480 panel on the 800 x 480 target (x scaled by 800 / 640 and truncated), and the script
// registers HSW100, HSW101, HSW102 and HSX12.3, which data/Register.xml does not list.
#include "e2e_support.h"

#include <set>

namespace fs = std::filesystem;

namespace {

// "name:type" of every part of a written screen, a group as "group" followed by its members indented.
std::vector<std::string> Parts(const fs::path& screenFile) {
    pugi::xml_document screen;
    EXPECT_TRUE(screen.load_file(screenFile.c_str())) << screenFile;
    std::vector<std::string> parts;
    for (const pugi::xml_node& part : screen.child("ScrInfo").children("PartInfo")) {
        if (std::string_view(part.attribute("PartType").value()) == "GroupPart") {
            parts.emplace_back("group");
            for (const pugi::xml_node& member : part.children("PartInfo"))
                parts.push_back(std::string("  ") + member.attribute("PartName").value() + ":" +
                                member.attribute("PartType").value());
            continue;
        }
        parts.push_back(std::string(part.attribute("PartName").value()) + ":" +
                        part.attribute("PartType").value());
    }
    return parts;
}

TEST(WindowsMadeProject, ConvertsEndToEnd) {
    convtest::TempFolder temp;
    setenv("XDG_STATE_HOME", (temp.Path() / "state").c_str(), 1);
    unsetenv("MAVO2QX_DATA_DIR");
    const fs::path source =
        temp.Copy(fs::path(MAVO_SOURCE_DIR) / "tests" / "fixtures" / "projects" / "windows_made");
    const std::map<std::string, std::string> sourceBefore = convtest::Snapshot(source);
    fs::create_directory(temp.Path() / "out");
    const e2e::CliRun run =
        e2e::ConvertWithCli(source / "Demo.hmp", temp.Path() / "out", temp.Path() / "err");
    ASSERT_EQ(run.status, 0) << run.err;
    const fs::path project = run.json["project_dir"].asString();
    EXPECT_EQ(project, temp.Path() / "out" / "windows_made_QX_1");

    // The screen list: the four screens in source order, screen 3's file moved out of its folder, screen 4
    // on the file of screen 1; the template's keyboards after them.
    pugi::xml_document target;
    ASSERT_TRUE(target.load_file((project / "HMIProject.qx").c_str()));
    std::vector<std::string> list;
    for (const pugi::xpath_node& hit : target.select_nodes("/project/ScreenSet/ScreenInfo")) {
        const pugi::xml_node entry = hit.node();
        list.push_back(std::string(entry.attribute("ScrnNo").value()) + " " +
                       entry.attribute("ScrnFile").value() + " " + entry.attribute("ScrnName").value());
    }
    ASSERT_GE(list.size(), 4U);
    EXPECT_EQ(std::vector<std::string>(list.begin(), list.begin() + 4),
              (std::vector<std::string>{"1 1.hsc 主画面", "2 2.HSC Groups", "3 sub_3.hsc In a subfolder",
                                        "4 1.hsc Same file as screen 1"}));

    // The screen files: each listed file, directly in screens, and nothing in a folder of its own.
    std::set<std::string> written;
    for (const fs::directory_entry& entry : fs::directory_iterator(project / "screens")) {
        EXPECT_TRUE(entry.is_regular_file()) << entry.path();
        written.insert(entry.path().filename().string());
    }
    for (const char* name : {"1.hsc", "2.HSC", "sub_3.hsc"})
        EXPECT_EQ(written.count(name), 1U) << name;

    EXPECT_EQ(Parts(project / "screens" / "1.hsc"),
              (std::vector<std::string>{"启动:BitSwitch", "Speed:Numeric"}));
    // The groups nested three deep are one group of their converted members.
    EXPECT_EQ(Parts(project / "screens" / "2.HSC"),
              (std::vector<std::string>{"Title:Text", "group", "  Frame:Rect", "  Dot:Circle",
                                        "  Stroke:Line", "  Caption:Text"}));
    EXPECT_EQ(Parts(project / "screens" / "sub_3.hsc"), std::vector<std::string>{"Lamp:IndicatorLamp"});

    pugi::xml_document screen1;
    ASSERT_TRUE(screen1.load_file((project / "screens" / "1.hsc").c_str()));
    const pugi::xml_node script = screen1.child("ScrInfo").child("Script");
    EXPECT_STREQ(script.child_value("InitialAction"), "HSW100 = 1;");
    EXPECT_STREQ(script.child_value("CloseAction"), "HSW100 = 0;");
    EXPECT_EQ(std::distance(script.child("TimerAction").children("Timer").begin(),
                            script.child("TimerAction").children("Timer").end()),
              2);
    EXPECT_STREQ(script.child("TrigAction").child("Trigger").child_value(), "HSX12.3 = 1;");
    // 10 and 90 times 1.25, truncated; the height is the source's.
    EXPECT_STREQ(screen1.select_node("//PartInfo[@PartName='启动']/General/@Area").attribute().value(),
                 "12 10 112 50");

    // The report: the moved screen file is a warning of screen 3, and the script registers wait for the
    // user's addresses.
    pugi::xml_document report;
    ASSERT_TRUE(report.load_file((project / "ReportFile" / "Report.xml").c_str()));
    int movedNotes = 0;
    for (const e2e::ReportEntry& entry : e2e::ReportEntries(report))
        movedNotes += entry.errorType == 1 && entry.screenId == 3 &&
                      entry.caption.find("sub\\3.hsc") != std::string::npos &&
                      entry.caption.find("sub_3.hsc") != std::string::npos;
    EXPECT_EQ(movedNotes, 1);
    // Every screen's item names the screen, the one sharing screen 1's file too.
    std::map<int, std::string> screenItems;
    for (const pugi::xpath_node& hit : report.select_nodes("/Report/pLevel[@ScreenID!='-1']"))
        screenItems[hit.node().attribute("ScreenID").as_int()] = hit.node().attribute("caption").value();
    ASSERT_EQ(screenItems.size(), 4U);
    for (const auto& [no, name] : std::map<int, std::string>{
             {1, "主画面"}, {2, "Groups"}, {3, "In a subfolder"}, {4, "Same file as screen 1"}}) {
        EXPECT_TRUE(screenItems[no].ends_with(": " + name) || screenItems[no].ends_with("：" + name))
            << no << ": " << screenItems[no];
    }
    std::vector<std::string> registers;
    for (const pugi::xml_node& reg : report.child("Report").child("Register").children("Reg"))
        registers.emplace_back(reg.text().get());
    EXPECT_EQ(registers, (std::vector<std::string>{"HSW100", "HSW101", "HSW102", "HSX12.3"}));
    EXPECT_EQ(run.json["error_items"].asInt(), e2e::CountOfKinds(report, {2, 4, 5}));

    EXPECT_EQ(convtest::Snapshot(source), sourceBefore);
}

} // namespace
