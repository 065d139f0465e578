// Converts the sample project as a user does (mavo2qx-cli with the data folder that sits beside the program)
// and checks the written project with pugixml alone: the project file and its screen list, every screen file
// with its parts in the order and form of the screen file format, the report with an item for every part,
// and a second conversion that writes the same project again.
#include "parts/imaging/picture_scrambler.h"
#include "parts/magick.h"
#include "support/convtest.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <json/json.h>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kSample = fs::path(MAVO_SOURCE_DIR) / "examples" / "FillingLine";

// The target type of each source part type that the conversion converts, after every renaming.
const std::map<std::string, std::string> kTargetTypes = {
    {"BitSwitch", "BitSwitch"},
    {"IndicatorLamp", "IndicatorLamp"},
    {"WordSwitch", "WordSwitch"},
    {"WordShow", "WordShow"},
    {"FunctionSwitch", "FunctionSwitch"},
    {"Numeric", "Numeric"},
    {"String", "String"},
    {"DateDisplay", "DateDisplay"},
    {"TimeDisplay", "TimeDisplay"},
    {"keystoke", "keystoke"},
    {"MeterGraph", "MeterGraph"},
    {"ClockGraph", "Clock"},
    {"BarGraph", "Bar"},
    {"AlarmBar", "RunBar"},
    {"BroadcastBar", "RunBar"},
    {"Text", "Text"},
    {"AlLogDisp", "AlLogDisp"},
    {"LogDisp", "LogDisp"},
    {"InShow", "InShow"},
    {"DirShow", "InShow"},
    {"ListFile", "FileList"},
    {"HisTrend", "HisTrend"},
    {"TrendGraph", "LiveTrend"},
    {"XYGraph", "XYGraph"},
    {"RtXYGraph", "HistoryXYPart"},
    {"DownList", "DownList"},
    {"Bitmap", "Bitmap"},
    {"CmpFuncFunc", "CmpFuncFunc"},
    {"RotatePic", "RotatePic"},
    {"Custom", "Custom_Part"},
    {"Grid", "Grid"},
    {"Line", "Line"},
    {"Circle", "Circle"},
    {"Rect", "Rect"},
    {"PolyLine", "PolyLine"},
    {"LineScale", "LineScale"},
    {"ArcScale", "ArcScale"},
    {"Polygon", "Polygon"},
    {"Arc", "Arc"},
    {"AlarmTable", "AlLogDisp"},
    {"AlarmHistory", "AlLogDisp"},
    {"RecipeTrans", "WordSwitch"},
    {"RecipeDisp", "RecipeList"},
    {"HisDiscRecordGraph", "DiscRecord"},
    {"DiscRecordGraph", "DiscRecord"},
};

// A print area is classified but not converted: it stays in the screen file with its template values.
bool Classified(const std::string& type) {
    return kTargetTypes.count(type) != 0 || type == "PrintRect";
}

struct SourcePart {
    std::string type;
    std::string name;
};

// The parts of a source screen file as a user's editor wrote them: top-level parts, and groups as their
// members (nested groups flattened into the group that holds them).
void CollectMembers(const pugi::xml_node& group, std::vector<SourcePart>& members) {
    for (const pugi::xml_node& member : group.children()) {
        const std::string type = member.attribute("PartType").value();
        if (type.empty())
            break;
        if (type == "GroupPart")
            CollectMembers(member, members);
        else if (*member.attribute("PartName").value() != '\0')
            members.push_back({type, member.attribute("PartName").value()});
    }
}

class EndToEndTest : public ::testing::Test {
protected:
    convtest::TempFolder temp;
    fs::path source;
    fs::path out;

    void SetUp() override {
        ASSERT_TRUE(fs::is_directory(kSample)) << kSample;
        source = temp.Copy(kSample);
        out = temp.Path() / "out";
        fs::create_directory(out);
        setenv("XDG_STATE_HOME", (temp.Path() / "state").c_str(), 1);
        // The program finds its data beside itself, as an installed one does.
        unsetenv("MAVO2QX_DATA_DIR");
    }

    fs::path Convert() {
        const std::string command = std::string("'") + MAVO2QX_CLI + "' convert '" +
                                    (source / "FillingLine.hmp").string() + "' --out-dir '" + out.string() +
                                    "' 2>'" + (temp.Path() / "stderr.txt").string() + "'";
        FILE* pipe = popen(command.c_str(), "r");
        EXPECT_NE(pipe, nullptr);
        std::string stdoutText;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            stdoutText.append(buffer, n);
        const int status = pclose(pipe);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << convtest::ReadText(temp.Path() / "stderr.txt");
        return stdoutText.substr(0, stdoutText.find('\n'));
    }
};

TEST_F(EndToEndTest, ConvertsTheSampleProject) {
    const std::map<std::string, std::string> sourceBefore = convtest::Snapshot(source);
    const fs::path project = Convert();
    ASSERT_EQ(project, out / "FillingLine_QX_1");

    pugi::xml_document sourceProject;
    ASSERT_TRUE(sourceProject.load_file((source / "FillingLine.hmp").c_str()));
    pugi::xml_document target;
    ASSERT_TRUE(target.load_file((project / "HMIProject.qx").c_str()));

    // The screen list: the source screens but the system screens (1000 to 1013, 5000 to 5999), in source
    // order, ahead of the template's own entries. Screen 1002, the common window, keeps its screen file.
    std::vector<std::string> expectedScreens;
    std::vector<std::pair<int, std::string>> screenFiles;
    for (const pugi::xpath_node& screen : sourceProject.select_nodes("/project/ScreenSet/ScreenInfo")) {
        const int number = screen.node().attribute("ScrnNo").as_int();
        if (number >= 5000 && number <= 5999)
            continue;
        if (number < 1000 || number > 1013)
            expectedScreens.push_back(screen.node().attribute("ScrnNo").value());
        if (number < 1000 || number > 1013 || number == 1002)
            screenFiles.emplace_back(number, screen.node().attribute("ScrnFile").value());
    }
    std::vector<std::string> screens;
    for (const pugi::xpath_node& screen : target.select_nodes("/project/ScreenSet/ScreenInfo/@ScrnNo"))
        screens.emplace_back(screen.attribute().value());
    ASSERT_GE(screens.size(), expectedScreens.size());
    screens.resize(expectedScreens.size());
    EXPECT_EQ(screens, expectedScreens);
    EXPECT_STREQ(target.select_node("/project/HmiSet/@ConvByMAVO").attribute().value(), "1");

    pugi::xml_document report;
    ASSERT_TRUE(report.load_file((project / "ReportFile" / "Report.xml").c_str()));

    for (const auto& [number, file] : screenFiles) {
        SCOPED_TRACE(file);
        pugi::xml_document sourceScreen;
        ASSERT_TRUE(sourceScreen.load_file((source / "screens" / file).c_str()));
        pugi::xml_document screen;
        ASSERT_TRUE(screen.load_file((project / "screens" / file).c_str()));

        // The parts in source order: the converted ones, then the groups (a group of one member is written
        // as that member).
        std::vector<std::string> expected;
        std::vector<SourcePart> reported;
        for (const pugi::xml_node& part : sourceScreen.child("ScrInfo").children("PartInfo")) {
            const std::string type = part.attribute("PartType").value();
            if (type == "GroupPart")
                continue;
            reported.push_back({type, part.attribute("PartName").value()});
            if (Classified(type))
                expected.push_back(std::string(part.attribute("PartName").value()) + ":" +
                                   (type == "PrintRect" ? type : kTargetTypes.at(type)));
        }
        for (const pugi::xml_node& group : sourceScreen.child("ScrInfo").children("PartInfo")) {
            if (std::string_view(group.attribute("PartType").value()) != "GroupPart")
                continue;
            std::vector<SourcePart> members;
            CollectMembers(group, members);
            std::vector<std::string> kept;
            for (const SourcePart& member : members) {
                reported.push_back(member);
                if (kTargetTypes.count(member.type) != 0)
                    kept.push_back(member.name + ":" + kTargetTypes.at(member.type));
            }
            if (kept.size() > 1) {
                expected.push_back("group:GroupPart");
                for (const std::string& member : kept)
                    expected.push_back("  " + member);
            } else if (kept.size() == 1) {
                expected.push_back(kept.front());
            }
        }
        std::vector<std::string> written;
        for (const pugi::xml_node& part : screen.child("ScrInfo").children("PartInfo")) {
            const std::string type = part.attribute("PartType").value();
            if (type == "GroupPart") {
                written.push_back("group:GroupPart");
                for (const pugi::xml_node& member : part.children("PartInfo"))
                    written.push_back(std::string("  ") + member.attribute("PartName").value() + ":" +
                                      member.attribute("PartType").value());
                continue;
            }
            written.push_back(std::string(part.attribute("PartName").value()) + ":" + type);
        }
        EXPECT_EQ(written, expected);

        // The form of every part: its attributes, then node elements with values only, in name order.
        for (const pugi::xpath_node& hit : screen.select_nodes("//PartInfo[@PartType!='GroupPart']")) {
            const pugi::xml_node part = hit.node();
            EXPECT_STREQ(part.first_attribute().name(), "PartName");
            EXPECT_STREQ(part.first_attribute().next_attribute().name(), "PartType");
            EXPECT_STREQ(part.last_attribute().name(), "PartClassifyType");
            EXPECT_STRNE(part.last_attribute().value(), "");
            std::string previousNode;
            for (const pugi::xml_node& node : part.children()) {
                EXPECT_LE(previousNode, node.name()) << part.attribute("PartName").value();
                previousNode = node.name();
                std::string previousAttr;
                ASSERT_TRUE(node.first_attribute()) << node.name();
                for (const pugi::xml_attribute& attr : node.attributes()) {
                    EXPECT_STRNE(attr.value(), "") << node.name() << "/" << attr.name();
                    EXPECT_LT(previousAttr, attr.name()) << node.name();
                    previousAttr = attr.name();
                }
            }
        }

        // The report has an item for every part of the screen, under the screen's own item, with the level
        // of its kind: information when converted, a warning when its type is not converted.
        pugi::xml_node screenItem;
        for (const pugi::xml_node& item : report.child("Report").children("pLevel"))
            if (item.attribute("ScreenID").as_int() == number && item.attribute("id").as_int() == 1100001)
                screenItem = item;
        ASSERT_TRUE(screenItem) << number;
        std::multiset<std::string> partItems;
        for (const pugi::xml_node& item : screenItem.children("nLevel1")) {
            EXPECT_STREQ(item.attribute("parentTypeID").value(), "1100001");
            EXPECT_STREQ(item.attribute("id").value(), "1200002");
            EXPECT_EQ(item.attribute("ScreenID").as_int(), number);
            for (const pugi::xml_node& finding : item.children("nLevel2"))
                EXPECT_STREQ(finding.attribute("id").value(), "1300003");
            partItems.insert(std::string(item.attribute("PartName").value()) + ":" +
                             item.attribute("ErrorType").value());
        }
        for (const SourcePart& part : reported) {
            const bool converted = kTargetTypes.count(part.type) != 0;
            EXPECT_EQ(partItems.count(part.name + (converted ? ":0" : ":1")), 1U)
                << part.name << " " << part.type;
        }
    }
    EXPECT_TRUE(report.child("Report").child("Summary"));
    EXPECT_TRUE(report.child("Report").child("Register"));

    // The source project is as it was, with nothing added to its folder.
    EXPECT_EQ(convtest::Snapshot(source), sourceBefore);
}

// The sample's fonts, its picture library (one picture of each kind: plain, two states with a transparent
// colour, a PNG) and the drawings its parts show all become the new project's fonts and pictures.
TEST_F(EndToEndTest, FontsPicturesAndDrawingsAreConverted) {
    const fs::path project = Convert();
    auto le32 = [](const std::string& bytes) {
        return bytes.size() < 4 ? -1
                                : static_cast<int>(static_cast<std::uint8_t>(bytes[0]) |
                                                   static_cast<std::uint8_t>(bytes[1]) << 8 |
                                                   static_cast<std::uint8_t>(bytes[2]) << 16 |
                                                   static_cast<std::uint8_t>(bytes[3]) << 24);
    };
    const int sourceFonts = le32(convtest::ReadText(source / "Font.hft"));
    ASSERT_GE(sourceFonts, 0);
    const std::string fonts = convtest::ReadText(project / "Font.hft");
    EXPECT_EQ(le32(fonts), sourceFonts + 6);
    EXPECT_GE(fonts.size(), 4U + (sourceFonts + 6) * 160U);

    pugi::xml_document index;
    ASSERT_TRUE(index.load_file((project / "G_Picture" / "G_Picture.xml").c_str()));
    const pugi::xml_node library = index.child("G_Picture").child("G_bmplib");
    std::map<int, pugi::xml_node> entries;
    for (const pugi::xml_node bmp : library.children("G_bmp"))
        EXPECT_TRUE(entries.emplace(bmp.attribute("nId").as_int(), bmp).second)
            << bmp.attribute("nId").value();
    // The template's fourteen, the sample's three and the rendered ones, all counted.
    EXPECT_EQ(library.attribute("CurBmpTotal").as_int(), static_cast<int>(entries.size()));
    ASSERT_GT(entries.size(), 17U) << "no part picture was rendered";
    EXPECT_STREQ(entries[101].attribute("szFilename").value(), "Bmp101_0.dat");
    EXPECT_STREQ(entries[102].attribute("szFilename").value(), "Bmp102");
    EXPECT_STREQ(entries[102].attribute("nTotalStatus").value(), "2");
    EXPECT_STREQ(entries[103].attribute("szFilename").value(), "Bmp103_0.dat");

    // Every file an entry names is there, a PNG once the scrambler is undone.
    const fs::path pictures = project / "G_Picture" / "G_bmplib";
    auto readPicture = [&](const std::string& name) {
        std::string bytes = convtest::ReadText(pictures / name);
        mavo2qx::imaging::UnscramblePicture(
            std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()));
        EXPECT_EQ(bytes.rfind("\x89PNG\r\n\x1a\n", 0), 0U) << name;
        const fs::path png = temp.Path() / (name + ".png");
        std::ofstream(png, std::ios::binary) << bytes;
        return magick::Read(png);
    };
    for (const auto& [id, bmp] : entries) {
        if (id <= 14 || bmp.attribute("nTotalStatus").as_int() == 0)
            continue;
        std::vector<std::string> files;
        if (bmp.attribute("nTotalStatus").as_int() == 1)
            files.emplace_back(bmp.attribute("szFilename").value());
        for (const pugi::xml_node state : bmp.children("MulStatus"))
            files.emplace_back(state.attribute("szFilename").value());
        EXPECT_FALSE(files.empty()) << id;
        for (const std::string& file : files)
            EXPECT_GT(readPicture(file).width, 0) << file;
    }

    // The converted pictures hold the pixels ImageMagick reads from the sample's own files; the fan's
    // magenta (its transparent colour) has become transparent.
    const fs::path sampleLib = source / "G_Picture" / "G_bmplib";
    EXPECT_EQ(readPicture("Bmp101_0.dat").rgba, magick::Read(sampleLib / "logo.bmp").rgba);
    EXPECT_EQ(readPicture("Bmp103_0.dat").rgba, magick::Read(sampleLib / "tank.png").rgba);
    for (const char* state : {"0", "1"}) {
        magick::Picture expected = magick::Read(sampleLib / ("fan_" + std::string(state) + ".bmp"));
        ASSERT_GT(expected.width, 0);
        int keyed = 0;
        for (std::size_t i = 0; i + 3 < expected.rgba.size(); i += 4)
            if (expected.rgba.compare(i, 3, "\xff\x00\xff", 3) == 0) {
                expected.rgba[i + 3] = '\0';
                ++keyed;
            }
        EXPECT_GT(keyed, 0) << "fan_" << state;
        EXPECT_EQ(readPicture("Bmp102_" + std::string(state) + ".dat").rgba, expected.rgba) << state;
    }

    // Every picture a part shows is in the library.
    for (const fs::directory_entry& file : fs::directory_iterator(project / "screens")) {
        pugi::xml_document screen;
        ASSERT_TRUE(screen.load_file(file.path().c_str()));
        for (const pugi::xpath_node& attr : screen.select_nodes("//@BmpIndex")) {
            const int id = attr.attribute().as_int();
            if (id != -1) {
                EXPECT_EQ(entries.count(id), 1U) << file.path().filename() << " BmpIndex " << id;
            }
        }
    }
}

// The values of one attribute of every element an XPath query selects, in document order.
std::vector<std::string> Values(const pugi::xml_document& doc, const char* query, const char* attr) {
    std::vector<std::string> values;
    for (const pugi::xpath_node& hit : doc.select_nodes(query))
        values.emplace_back(hit.node().attribute(attr).value());
    return values;
}

using Texts = std::vector<std::string>;

TEST_F(EndToEndTest, RecordSetsOfTheSample) {
    const fs::path project = Convert();
    pugi::xml_document records;
    ASSERT_TRUE(records.load_file((project / "ReportRecord.xml").c_str()));
    Texts sections;
    for (const pugi::xml_node& section : records.child("project").children())
        sections.emplace_back(section.name());
    EXPECT_EQ(sections,
              (Texts{"DataGrpSet", "LiveTrendSet", "HisXYTrendSet", "WordAlarmSet", "BitAlarmSet"}));

    // Addresses worked out by hand from data/PLCConverTable.xml: the MODBUS link (1#) reads "4XD" as a
    // double register "4X..._D", the letter-register link (2#) keeps D and M.
    EXPECT_EQ(Values(records, "/project/DataGrpSet/Group", "FileName"), Texts{"产量记录"});
    EXPECT_EQ(Values(records, "/project/DataGrpSet/Group", "MaxSize"), Texts{"0.619888306"});
    EXPECT_EQ(Values(records, "/project/DataGrpSet/Group/Data", "WordAddr"), (Texts{"2#D200", "1#4X100_D"}));
    EXPECT_EQ(Values(records, "/project/DataGrpSet/Group/Data", "DataFormat"), (Texts{"100", "104"}));
    EXPECT_EQ(Values(records, "/project/DataGrpSet/Group/Data", "DigitCount"), (Texts{"5.0", "3.1"}));

    // The live trend, then the disc record as live trend 2 with its timer scaled to an hour's cycle.
    EXPECT_EQ(Values(records, "/project/LiveTrendSet/LiveTrend", "Name"), (Texts{"Trend1", "Trend2"}));
    EXPECT_EQ(Values(records, "/project/LiveTrendSet/LiveTrend", "Timer"), (Texts{"10", "50"}));
    EXPECT_EQ(Values(records, "/project/LiveTrendSet/LiveTrend", "MaxRecord"), (Texts{"1000", "500"}));
    EXPECT_EQ(Values(records, "/project/LiveTrendSet/LiveTrend/Curve", "WordAddr"),
              (Texts{"1#4X100_D", "1#4X101_D", "1#4X100_D", "1#4X101_D"}));

    EXPECT_EQ(Values(records, "/project/HisXYTrendSet/HisXYTrend", "MaxRecord"), Texts{"800"});
    EXPECT_EQ(Values(records, "/project/HisXYTrendSet/HisXYTrend", "TriggAddr"), Texts{"2#M11"});
    EXPECT_EQ(Values(records, "/project/HisXYTrendSet/HisXYTrend/Curve", "XAddr"),
              (Texts{"2#D130", "2#D131", "", "", "", "", "", ""}));
    // Curve labels in the language of the conversion: "曲线 n" or "Curve n", never the label's format text.
    Texts labels;
    for (const char* curves :
         {"/project/LiveTrendSet/LiveTrend[1]/Curve", "/project/HisXYTrendSet/HisXYTrend/Curve"})
        for (const std::string& id : Values(records, curves, "CurveID"))
            labels.push_back(id.substr(0, id.find('\x02')));
    ASSERT_EQ(labels.size(), 10U);
    const bool english = labels[0] == "Curve 1";
    const std::string word = english ? "Curve " : "曲线 ";
    EXPECT_EQ(labels, (Texts{word + "1", word + "2", word + "1", word + "2", word + "3", word + "4",
                             word + "5", word + "6", word + "7", word + "8"}));

    const char* element = "/project/WordAlarmSet/Alarm/ElementAlarm";
    EXPECT_EQ(Values(records, "/project/WordAlarmSet/Alarm", "Name"), (Texts{"温度过高", "压力越限"}));
    EXPECT_EQ(Values(records, element, "AlarmType"), (Texts{"0", "3"}));
    EXPECT_EQ(Values(records, element, "AlarmValue1"), (Texts{"800", ""}));
    EXPECT_EQ(Values(records, element, "AlarmReg1"), (Texts{"", "2#D140"}));
    EXPECT_EQ(Values(records, element, "AlarmReg2"), (Texts{"", "2#D141"}));
    EXPECT_EQ(Values(records, element, "Trigger1"), (Texts{"", "2#M12"}));
    EXPECT_EQ(Values(records, element, "ScreenNo"), (Texts{"3", "-1"}));
    EXPECT_EQ(Values(records, "/project/BitAlarmSet/Alarm", "bitaddr"), Texts{"2#M20"});
    EXPECT_EQ(Values(records, "/project/BitAlarmSet/Alarm", "ScreenNo"), Texts{"-1"});

    // Each set has its item in the report, and what the target cannot take is a finding below it.
    pugi::xml_document report;
    ASSERT_TRUE(report.load_file((project / "ReportFile" / "Report.xml").c_str()));
    std::map<std::string, std::multiset<std::string>> findings;
    for (const pugi::xml_node& item : report.child("Report").children("pLevel")) {
        if (item.attribute("ScreenID").as_int() != -1)
            continue;
        auto& set = findings[item.attribute("PartName").value()];
        for (const pugi::xpath_node& finding : item.select_nodes(".//*[@ErrorType!='0']"))
            set.insert(finding.node().attribute("ErrorType").value());
    }
    EXPECT_EQ(findings["EventError"], std::multiset<std::string>{});
    EXPECT_EQ(findings["TrendError"], std::multiset<std::string>{});
    EXPECT_EQ(findings["XYLogError"], (std::multiset<std::string>{"2", "2"})); // XY as history, own addresses
    EXPECT_EQ(findings["WordAlarmError"], (std::multiset<std::string>{"1"}));  // printing
    EXPECT_EQ(findings["BitAlarmError"], (std::multiset<std::string>{"1"}));   // fast scan
}

// The attributes of the k-th node of a name (from 1) of a part in a written screen file; none when the part
// has fewer nodes of that name.
std::map<std::string, std::string> NodeAttrs(const pugi::xml_document& screen, const std::string& part,
                                             const char* node, int k = 1) {
    std::map<std::string, std::string> attrs;
    const pugi::xpath_node hit = screen.select_node(
        ("//PartInfo[@PartName='" + part + "']/" + node + "[" + std::to_string(k) + "]").c_str());
    for (const pugi::xml_attribute& attr : hit.node().attributes())
        attrs[attr.name()] = attr.value();
    return attrs;
}

// The kinds of the findings (ErrorType) below a part's item of the report.
std::multiset<std::string> FindingKinds(const pugi::xml_document& report, const std::string& part) {
    std::multiset<std::string> kinds;
    for (const pugi::xpath_node& hit :
         report.select_nodes(("//nLevel1[@PartName='" + part + "']/nLevel2").c_str()))
        kinds.insert(hit.node().attribute("ErrorType").value());
    return kinds;
}

// The combined-function button of screen 5 and the disc record graphs of screen 4, with values worked out by
// hand from the sample's screen files, its disc record (the second live trend, a cycle of an hour; the
// live graph's LogID 0 is the first disc record) and the shipped tables (HDX and HDW are the panel's own
// data registers, which keep their names). The steps are written as Label elements in step order.
TEST_F(EndToEndTest, CombinedFunctionAndDiscRecordGraphsAreConverted) {
    const fs::path project = Convert();
    pugi::xml_document steps;
    ASSERT_TRUE(steps.load_file((project / "screens" / "5.hsc").c_str()));
    const std::string button = "一键启动";
    const auto general = NodeAttrs(steps, button, "General");
    EXPECT_EQ(general.at("TotalStep"), "3");
    EXPECT_EQ(general.at("Timer"), "1"); // no timer
    EXPECT_EQ(general.at("IsLoop"), "0");
    EXPECT_EQ(general.at("Trigger"), "0");
    EXPECT_EQ(general.at("Advanced"), "0");
    // Set a bit, write a constant (function 7 has no counterpart and is left out), open a screen.
    const auto set = NodeAttrs(steps, button, "Label", 1);
    EXPECT_EQ(std::tie(set.at("FunType"), set.at("OpType"), set.at("DstBitAddr"), set.at("Status")),
              std::make_tuple("1", "1", "HDX10.0", "0"));
    const auto write = NodeAttrs(steps, button, "Label", 2);
    EXPECT_EQ(std::tie(write.at("FunType"), write.at("DataFormat"), write.at("DstAddr"), write.at("LConst"),
                       write.at("IsLOperandConst"), write.at("Status")),
              std::make_tuple("2", "104", "HDW105", "32767", "1", "1"));
    const auto open = NodeAttrs(steps, button, "Label", 3);
    EXPECT_EQ(std::tie(open.at("FunType"), open.at("OpType"), open.at("ScreenNo"), open.at("Status")),
              std::make_tuple("4", "0", "2", "2"));
    EXPECT_TRUE(NodeAttrs(steps, button, "Label", 4).empty());

    pugi::xml_document discs;
    ASSERT_TRUE(discs.load_file((project / "screens" / "4.hsc").c_str()));
    const auto live = NodeAttrs(discs, "圆盘记录", "General");
    EXPECT_EQ(std::tie(live.at("MeridianNum"), live.at("LatitudeNum"), live.at("InnerCirclePercent"),
                       live.at("LogID"), live.at("TrendTime")),
              std::make_tuple("10", "12", "100", "2", "3600"));
    EXPECT_EQ(NodeAttrs(discs, "圆盘记录", "Channel", 1).at("LineType"), "0");
    EXPECT_TRUE(NodeAttrs(discs, "圆盘记录", "Channel", 2).empty()); // not in use
    const auto history = NodeAttrs(discs, "历史圆盘", "General");
    EXPECT_EQ(std::tie(history.at("TimeSpan"), history.at("MeridianNum"), history.at("LatitudeNum"),
                       history.at("InnerCirclePercent")),
              std::make_tuple("7/2", "1", "6", "50"));

    // Their findings: the step left out; the history graph's open mode without its start address.
    pugi::xml_document report;
    ASSERT_TRUE(report.load_file((project / "ReportFile" / "Report.xml").c_str()));
    EXPECT_EQ(FindingKinds(report, button), std::multiset<std::string>{"2"});
    EXPECT_EQ(FindingKinds(report, "圆盘记录"), std::multiset<std::string>{});
    EXPECT_EQ(FindingKinds(report, "历史圆盘"), (std::multiset<std::string>{"2", "2"}));
}

TEST_F(EndToEndTest, SecondConversionWritesTheSameProject) {
    const fs::path first = Convert();
    const fs::path second = Convert();
    ASSERT_EQ(second, out / "FillingLine_QX_2");
    std::map<std::string, std::string> a = convtest::Snapshot(first);
    std::map<std::string, std::string> b = convtest::Snapshot(second);
    // The report names the folder it was written for.
    for (auto* files : {&a, &b})
        for (auto& [name, content] : *files)
            for (const std::string& folder : {first.filename().string(), second.filename().string()})
                for (std::size_t at; (at = content.find(folder)) != std::string::npos;)
                    content.replace(at, folder.size(), "FillingLine_QX_n");
    EXPECT_EQ(a.size(), b.size());
    for (const auto& [name, content] : a) {
        ASSERT_EQ(b.count(name), 1U) << name;
        EXPECT_TRUE(b.at(name) == content) << name << " differs";
    }
}

TEST_F(EndToEndTest, PlcAddressesConvertInTheScreenFiles) {
    const fs::path project = Convert();
    pugi::xml_document screen;
    ASSERT_TRUE(screen.load_file((project / "screens" / "7.hsc").c_str()));
    // Target addresses of the sample's PLC links, worked out by hand from data/PLCConverTable.xml.
    struct Expected {
        const char* part;
        const char* attr;
        const char* address;
    };
    const std::vector<Expected> expected{
        {"进料流量", "WordAddr", "1#4X100_D"}, {"灌装阀", "BitAddr", "1#0X7"},
        {"液位高位", "BitAddr", "1#4X20.3_B"}, {"工位计时", "WordAddr", "2#TN5"},
        {"输送带运行", "BitAddr", "2#Y10"},    {"步进完成", "BitAddr", "2#D100.5_B"},
        {"称重", "WordAddr", "VW8_D"},         {"安全门", "BitAddr", "I0.3"},
        {"瓶数", "WordAddr", "3#H20"},         {"冷却泵", "BitAddr", "3#CIO10.05"},
        {"气压", "WordAddr", "MW4_D"},         {"急停回路", "BitAddr", "IX0.3"},
        {"备用通道", "WordAddr", "2#ZZ5"}, // no such register: kept as written, and reported
    };
    for (const Expected& e : expected) {
        const pugi::xpath_node general =
            screen.select_node(("//PartInfo[@PartName='" + std::string(e.part) + "']/General").c_str());
        ASSERT_TRUE(general) << e.part;
        EXPECT_STREQ(general.node().attribute(e.attr).value(), e.address) << e.part;
    }

    pugi::xml_document report;
    ASSERT_TRUE(report.load_file((project / "ReportFile" / "Report.xml").c_str()));
    int addressErrors = 0;
    for (const pugi::xpath_node& item : report.select_nodes("//*[@PartName='备用通道'][@ErrorType='2']"))
        addressErrors +=
            std::string(item.node().attribute("caption").value()).find("2#ZZ5") != std::string::npos;
    EXPECT_EQ(addressErrors, 2); // its read and its write address, each named as the source writes it
}

// The sample's numeric parts with their ranges worked out by hand: the source data format and word count give
// the display type (2 in one word 105, in two words 205; 6 in one word 104, in two 204; 0 in two words 200),
// the limits of the real-valued types are the bit patterns of 0.0, 1000.0 and 65535.0, scaled by the
// decimals; the integer type's 99999 is written in hexadecimal.
TEST_F(EndToEndTest, NumericRangesOfTheSample) {
    const fs::path project = Convert();
    const struct {
        const char* screen;
        const char* part;
        const char* dispType;
        const char* dataLimit;
    } expected[] = {
        {"1.hsc", "当前产量", "200", "0200 06 00 0 1869f"},
        {"2.hsc", "灌装温度", "104", "0104 03 01 0 10000"},
        {"6.hsc", "速度上限", "105", "0105 05 00 0 65535"},
        {"7.hsc", "进料流量", "205", "0205 05 00 0 1000"},
        {"7.hsc", "工位计时", "105", "0105 05 00 0 1000"},
        {"7.hsc", "气压", "204", "0204 05 00 0 1000"},
    };
    for (const auto& e : expected) {
        pugi::xml_document screen;
        ASSERT_TRUE(screen.load_file((project / "screens" / e.screen).c_str())) << e.screen;
        const auto format = NodeAttrs(screen, e.part, "DispFormat");
        ASSERT_FALSE(format.empty()) << e.part;
        EXPECT_EQ(format.at("DispType"), e.dispType) << e.part;
        EXPECT_EQ(format.at("DataLimit"), e.dataLimit) << e.part;
    }
}

TEST_F(EndToEndTest, ReportPageHoldsTheReport) {
    // The page in ReportFile reads data.js: one top-level node for each top-level item of Report.xml, in
    // its order, and a screen's node lists that screen's parts.
    const fs::path project = Convert();
    pugi::xml_document report;
    ASSERT_TRUE(report.load_file((project / "ReportFile" / "Report.xml").c_str()));
    const std::string data = convtest::ReadText(project / "ReportFile" / "data.js");
    const std::string prefix = "var data = ";
    ASSERT_EQ(data.compare(0, prefix.size(), prefix), 0);
    Json::Value tree;
    std::string errors;
    const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    ASSERT_TRUE(reader->parse(data.data() + prefix.size(), data.data() + data.size(), &tree, &errors))
        << errors;
    ASSERT_TRUE(tree.isArray());

    std::vector<std::string> expected;
    std::vector<std::string> shown;
    for (const pugi::xml_node& item : report.child("Report").children("pLevel"))
        expected.emplace_back(item.attribute("caption").value());
    for (const Json::Value& node : tree)
        shown.push_back(node["text"].asString());
    EXPECT_EQ(shown, expected);

    int screensWithParts = 0;
    Json::ArrayIndex index = 0;
    for (const pugi::xml_node& item : report.child("Report").children("pLevel")) {
        const Json::Value& node = tree[index++];
        const auto parts = std::distance(item.children("nLevel1").begin(), item.children("nLevel1").end());
        if (parts == 0 || item.attribute("ScreenID").as_int() < 0)
            continue;
        ++screensWithParts;
        EXPECT_EQ(node["children"].size(), static_cast<Json::ArrayIndex>(parts)) << node["text"].asString();
    }
    EXPECT_GT(screensWithParts, 0);
}

TEST_F(EndToEndTest, RecipeAndAddressMappingAreConverted) {
    const fs::path project = Convert();
    // Values worked out by hand from the sample's files: the recipe's data format 0 without the count flag
    // is code 104; its start address is a recipe register and stays; the panel's own data words keep
    // their names.
    pugi::xml_document recipe;
    ASSERT_TRUE(recipe.load_file((project / "Recipe" / "Rep0000.rcp").c_str()));
    const pugi::xml_node style = recipe.child("Recipe").child("DataStyle");
    EXPECT_STREQ(style.attribute("DataFormat").value(), "104");
    EXPECT_STREQ(style.attribute("DispFormat").value(), "104");
    EXPECT_STREQ(style.attribute("StartAddr").value(), "RPW0");
    EXPECT_STREQ(style.attribute("WrTigAddr").value(), "HDX30.0");
    EXPECT_STREQ(recipe.select_node("/Recipe/Record[2]/Col[3]/@ColText").attribute().value(), "HDW410");

    // The word entry: data format 0 is code 100, refresh mode 2 becomes 0, the double-word flags are
    // not written; the bit entry writes no length when it does not write.
    pugi::xml_document mapping;
    ASSERT_TRUE(mapping.load_file((project / "SourAddrToDestAddrInfo_UnBuild.xml").c_str()));
    const pugi::xml_node word = mapping.select_node("/project/SourAddrToDestAddrInfo/WordAddr/Add").node();
    EXPECT_STREQ(word.attribute("DataFormat").value(), "100");
    EXPECT_STREQ(word.attribute("Refresh").value(), "0");
    EXPECT_STREQ(word.attribute("WriteLen").value(), "2");
    EXPECT_FALSE(word.attribute("DWord"));
    const pugi::xml_node bit = mapping.select_node("/project/SourAddrToDestAddrInfo/BitAddr/Add").node();
    EXPECT_STREQ(bit.attribute("EnableWrite").value(), "0");
    EXPECT_FALSE(bit.attribute("WriteLen"));

    pugi::xml_document report;
    ASSERT_TRUE(report.load_file((project / "ReportFile" / "Report.xml").c_str()));
    EXPECT_TRUE(report.select_node("//*[@PartName='AddrMapping']"));
    EXPECT_TRUE(report.select_node("//*[@PartName='FormulaError']"));
}

} // namespace
