// The source project reader on the hand-written projects of tests/fixtures/projects and on hostile ones
// made in a temporary folder.
#include "foundation/format.h"
#include "foundation/language.h"
#include "foundation/mavo.h"
#include "foundation/readlimits.h"
#include "foundation/systemreason.h"
#include "support/filesizelimit.h"
#include "support/readonlyfolder.h"
#include "test_folder.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

const fs::path kProjects = fs::path(MAVO_SOURCE_DIR) / "tests/fixtures/projects";

std::vector<int> ScreenNumbers(const CMavo& mavo) {
    std::vector<int> numbers;
    for (const _ScreenEntry& e : mavo.m_screens) {
        numbers.push_back(e.ScrnNo);
    }
    return numbers;
}

std::vector<std::string> PartNames(const PartList& parts) {
    std::vector<std::string> names;
    for (const _mavoPartInfo& p : parts) {
        names.push_back(p.PartName);
    }
    return names;
}

std::vector<std::string> NodeKeys(const _mavoPartInfo& part) {
    std::vector<std::string> keys;
    for (const auto& [key, attrs] : part.Nodes) {
        keys.push_back(key);
    }
    return keys;
}

template <typename Map>
std::vector<std::string> Keys(const Map& map) {
    std::vector<std::string> keys;
    for (const auto& entry : map) {
        keys.push_back(entry.first);
    }
    return keys;
}

std::string Attr(const _mavoPartInfo& part, std::string_view node, std::string_view name) {
    const auto n = part.Nodes.find(node);
    if (n == part.Nodes.end()) {
        return "<no node>";
    }
    const auto a = n->second.find(name);
    return a == n->second.end() ? "<no attribute>" : a->second;
}

std::string FileBytes(const fs::path& file) {
    std::string bytes;
    EXPECT_FALSE(ReadFileBytes(file, bytes)) << file;
    return bytes;
}

const char* const kScreen = R"(<?xml version="1.0" encoding="utf-8"?>
<ScrInfo><PartInfo PartType="BitSwitch" PartName="S"><General Area="1 2 3 4"/></PartInfo></ScrInfo>
)";

// A project folder written in the test's own folder.
class ReaderTest : public TestFolder {
protected:
    fs::path Project(const std::string& screenInfos) {
        Put("prj/Font.hft", std::string(4, '\0'));
        Put("prj/G_Picture/G_Picture.xml", "<G_Picture><G_bmplib/></G_Picture>");
        return Put("prj/P.hmp", "<project><HmiSet Type=\"T\" Width=\"800\" Height=\"480\"/><ScreenSet>" +
                                    screenInfos + "</ScreenSet></project>");
    }
    fs::path Dir() const { return Root() / "prj"; }
};

} // namespace

TEST(MavoReader, WindowsProjectLoadsWithOtherCaseBackslashesSharedScreensGroupsAndScripts) {
    const fs::path dir = kProjects / "windows_made";
    CMavo mavo(dir);
    ASSERT_EQ(mavo.m_nStatus, 0);
    EXPECT_EQ(mavo.m_fontLibPath, dir / "font.HFT");
    EXPECT_EQ(mavo.m_galleryPath, dir / "g_picture" / "G_PICTURE.xml");
    ASSERT_EQ(mavo.LoadPrjFile(dir / "Demo.hmp"), 0);
    EXPECT_EQ(mavo.m_nLoaded, 1);
    EXPECT_EQ(mavo.m_prjFilePath, dir / "Demo.hmp");

    const std::vector<_ScreenEntry> screens = {{1, "1.hsc", "主画面"},
                                               {2, "2.HSC", "Groups"},
                                               {3, "sub\\3.hsc", "In a subfolder"},
                                               {4, "", "Same file as screen 1"}};
    EXPECT_EQ(mavo.m_screens, screens);
    EXPECT_EQ(Keys(mavo.m_parts), (std::vector<std::string>{"1.hsc", "2.HSC", "sub\\3.hsc"}));

    const PartList& first = mavo.m_parts.at("1.hsc");
    ASSERT_EQ(PartNames(first), (std::vector<std::string>{"启动", "Speed"}));
    EXPECT_EQ(first[0].PartType, "BitSwitch");
    EXPECT_EQ(NodeKeys(first[0]), (std::vector<std::string>{"General", "Label001", "Label002"}));
    EXPECT_EQ(Attr(first[0], "Label002", "Text"), "开");
    EXPECT_EQ(Attr(first[0], "General", "Area"), "10 10 90 50"); // no scaling asked
    EXPECT_EQ(PartNames(mavo.m_parts.at("sub\\3.hsc")), std::vector<std::string>{"Lamp"});

    ASSERT_EQ(Keys(mavo.m_scripts), std::vector<std::string>{"1.hsc"});
    const _ScriptInfo& script = mavo.m_scripts.at("1.hsc");
    EXPECT_EQ(script.ScriptFlag, 1);
    EXPECT_EQ(script.InitialAction, "HSW100 = 1;");
    EXPECT_EQ(script.CloseAction, "HSW100 = 0;");
    ASSERT_EQ(script.Timers.size(), 2u);
    EXPECT_EQ(script.Timers[1].Interval, 1000);
    EXPECT_EQ(script.Timers[1].Text, "HSW102 = 0;");
    ASSERT_EQ(script.Triggers.size(), 1u);
    EXPECT_EQ(script.Triggers[0].Action, 1);
    EXPECT_EQ(script.Triggers[0].BitAddr, "M10");
    EXPECT_EQ(script.Triggers[0].Text, "HSX12.3 = 1;");

    // Groups nested three deep become one flat member list of the outermost group.
    ASSERT_EQ(Keys(mavo.m_groups), std::vector<std::string>{"2.HSC"});
    ASSERT_EQ(mavo.m_groups.at("2.HSC").size(), 1u);
    EXPECT_EQ(PartNames(mavo.m_groups.at("2.HSC")[0]),
              (std::vector<std::string>{"Frame", "Dot", "Stroke", "Caption"}));
    EXPECT_EQ(PartNames(mavo.m_parts.at("2.HSC")), std::vector<std::string>{"Title"});
    EXPECT_EQ(mavo.m_groupPartName, "Outer");
    EXPECT_TRUE(mavo.GetSkippedScreenMsgs().empty());

    EXPECT_EQ(mavo.LoadPrjFile(dir / "Demo.hmp"), -1); // loads once
}

TEST(MavoReader, ScreenRulesDecideWhichScreensAreListedAndRead) {
    const fs::path dir = kProjects / "screen_rules";
    CMavo mavo(dir);
    ASSERT_EQ(mavo.LoadPrjFile(dir / "Rules.hmp"), 0);
    // 1005, 1006, 1013, the foreign 1002, 5000, 5999 and the two screens without a file are left out;
    // screen 9 shares the file of screen 1.
    EXPECT_EQ(ScreenNumbers(mavo), (std::vector<int>{1, 1002, 4999, 6000, 9, 999, 1014}));
    EXPECT_EQ(mavo.m_screens[4], (_ScreenEntry{9, "", "Shares the main screen"}));
    EXPECT_EQ(Keys(mavo.m_parts),
              (std::vector<std::string>{"1.hsc", "1002.hsc", "1014.hsc", "4999.hsc", "6000.hsc", "999.hsc"}));
    // Only the system screen whose file is not named after its number leaves a note.
    EXPECT_EQ(mavo.GetSkippedScreenMsgs(),
              std::vector<std::string>{FormatWString(LangText("STR_1058"), 1006)});
}

TEST(MavoReader, Screen1002WithoutItsFileStaysListedAndTheLoadGoesOn) {
    const fs::path dir = kProjects / "screen1002_missing";
    CMavo mavo(dir);
    ASSERT_EQ(mavo.LoadPrjFile(dir / "Missing1002.hmp"), 0);
    EXPECT_EQ(ScreenNumbers(mavo), (std::vector<int>{1, 1002, 2}));
    EXPECT_EQ(Keys(mavo.m_parts), (std::vector<std::string>{"1.hsc", "2.hsc"}));
}

TEST(MavoReader, FailureCodes) {
    struct Case {
        const char* folder;
        const char* project;
        int status;
        int result;
        std::vector<std::string> partsRead; // screen files read before the failure
    };
    const Case cases[] = {
        {"fail_no_font_library", "NoFont.hmp", -1, -1, {}},
        {"fail_no_gallery", "NoGallery.hmp", -1, -1, {}},
        {"fail_project_not_xml", "Broken.hmp", 0, -2, {}},
        {"fail_empty_screenset", "Empty.hmp", 0, -3, {}},
        {"fail_missing_screen_file", "Missing.hmp", 0, -5, {"1.hsc", "2.hsc"}},
        {"fail_part_without_name", "NoName.hmp", 0, -5, {"1.hsc"}},
        {"fail_screen_truncated", "Truncated.hmp", 0, -5, {"1.hsc"}},
        {"fail_screen_empty_file", "EmptyScreen.hmp", 0, -5, {"1.hsc"}},
    };
    for (const Case& c : cases) {
        CMavo mavo(kProjects / c.folder);
        EXPECT_EQ(mavo.m_nStatus, c.status) << c.folder;
        EXPECT_EQ(mavo.LoadPrjFile(kProjects / c.folder / c.project), c.result) << c.folder;
        EXPECT_EQ(Keys(mavo.m_parts), c.partsRead) << c.folder;
    }
    // A failing screen file stops the load with its screen listed and nothing after it.
    CMavo missing(kProjects / "fail_missing_screen_file");
    ASSERT_EQ(missing.LoadPrjFile(kProjects / "fail_missing_screen_file/Missing.hmp"), -5);
    EXPECT_EQ(ScreenNumbers(missing), (std::vector<int>{1, 2, 3}));
}

TEST(MavoReader, Cp936ProjectWithoutDeclarationKeepsItsChineseText) {
    const fs::path dir = kProjects / "cp936_project";
    CMavo mavo(dir);
    ASSERT_EQ(mavo.LoadPrjFile(dir / "中文工程.hmp"), 0);
    ASSERT_EQ(mavo.m_screens.size(), 2u);
    EXPECT_EQ(mavo.m_screens[0].ScrnName, "主画面");
    EXPECT_EQ(mavo.m_screens[1].ScrnName, "报警画面");
    const _mavoPartInfo& part = mavo.m_parts.at("1.hsc").at(0);
    EXPECT_EQ(part.PartName, "启动按钮");
    EXPECT_EQ(Attr(part, "Label001", "Text"), "停止");
    EXPECT_EQ(mavo.m_scripts.at("1.hsc").InitialAction, "// 初始化\nHSW100 = 1;");
    EXPECT_EQ(mavo.m_parts.at("2.hsc").at(0).PartName, "报警表"); // the UTF-8 screen beside it
}

TEST(MavoReader, PartNodesLabelsChannelsRepeatedNodesScriptsAndGroups) {
    const fs::path dir = kProjects / "part_nodes";
    CMavo mavo(dir);
    ASSERT_EQ(mavo.LoadPrjFile(dir / "Nodes.hmp"), 0);
    const PartList& parts = mavo.m_parts.at("1.hsc");
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(NodeKeys(parts[0]), (std::vector<std::string>{"Channel001", "Channel002", "Extension",
                                                            "General", "Label001", "Label002", "Label003"}));
    EXPECT_EQ(Attr(parts[0], "Label003", "Text"), "c");
    EXPECT_EQ(Attr(parts[0], "Channel002", "WordAddr"), "D2");
    EXPECT_EQ(NodeKeys(parts[1]), (std::vector<std::string>{"General", "Label001"})); // counters start again
    EXPECT_EQ(parts[2].Nodes.at("General"), (MavoAttrMap{{"Area", "5 5 6 6"}}));      // the second General

    // An empty InitialAction still makes a script record.
    ASSERT_EQ(mavo.m_scripts.count("2.hsc"), 1u);
    EXPECT_EQ(mavo.m_scripts.at("2.hsc").ScriptFlag, 1);
    EXPECT_EQ(mavo.m_scripts.at("2.hsc").InitialAction, "");
    EXPECT_TRUE(mavo.m_parts.at("2.hsc").empty()); // stored although empty

    // Groups: a member without a type ends its group, one without a name is skipped, an empty group stays.
    const GroupList& groups = mavo.m_groups.at("3.hsc");
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(PartNames(groups[0]), std::vector<std::string>{"R1"});
    EXPECT_EQ(PartNames(groups[1]), std::vector<std::string>{"Kept"});
    EXPECT_TRUE(groups[2].empty());
    EXPECT_EQ(mavo.m_groupPartName, "Empty group");
}

TEST(MavoReader, ScalingRewritesGeometryOfGeneralNodesOnly) {
    const fs::path dir = kProjects / "part_nodes";
    CMavo mavo(dir);
    mavo.m_bScale = true;
    mavo.m_fScaleX = 0.5f;
    mavo.m_fScaleY = 2.0f;
    ASSERT_EQ(mavo.LoadPrjFile(dir / "Nodes.hmp"), 0);
    const PartList& parts = mavo.m_parts.at("1.hsc");
    const MavoAttrMap trend = {
        {"Area", "5 40 15 82"}, {"Width", "3"}, {"Height", "14"}, {"Desc", "not geometry"}};
    EXPECT_EQ(parts[0].Nodes.at("General"), trend);
    EXPECT_EQ(parts[0].Nodes.at("Extension"), (MavoAttrMap{{"Area", "10 20 31 41"}, {"Width", "7"}}));
    const MavoAttrMap polygon = {
        {"PtArray", "2 5 20 10 60"}, {"Point", "5 40"}, {"StartPt", "0 2"}, {"EndPt", "1 6"},
        {"Center", "2 12"},          {"Rx", "4"},       {"Ry", "18"}};
    EXPECT_EQ(parts[1].Nodes.at("General"), polygon);
    // Group members are scaled like any part.
    EXPECT_EQ(Attr(mavo.m_groups.at("3.hsc")[0][0], "General", "Area"), "0 0 5 20");
}

TEST(MavoReader, RescaleGeometryValues) {
    CMavo mavo(kProjects / "windows_made");
    mavo.m_fScaleX = 0.5f;
    mavo.m_fScaleY = 2.0f;
    struct Case {
        const char* name;
        const char* value;
        const char* expected;
    };
    const Case cases[] = {
        {"Area", "10 20 31 41", "5 40 15 82"},
        {"Area", "10 20", "5 40 0 0"},       // missing numbers count as 0
        {"Area", "-15 -0x 7 7", "-7 0 0 0"}, // reading stops at the first unreadable number
        {"Area", "99999999999 -99999999999 0 0", "1073741824 -2147483648 0 0"},
        {"Width", "7", "3"},
        {"Width", "-15", "-7"},
        {"Height", "7", "14"},
        {"Height", "2000000000", "2147483647"}, // held within the int range
        {"Ry", "abc", "0"},
        {"Center", "4 6", "2 12"},
        {"PtArray", "2 10 10 20 30", "2 5 20 10 60"},
        {"PtArray", "7", "7"},           // no blank: unchanged
        {"PtArray", "0 1 2", "0"},       // a count below 1 keeps only the count
        {"PtArray", "3 1 2 3", "3 0 4"}, // only complete points
        {"PtArray", "2000000000 1 1", "2000000000 0 2"},
        {"PtArray", "x 1 1", "0"},
    };
    for (const Case& c : cases) {
        std::string value = c.value;
        mavo.RescaleGeometry(c.name, value);
        EXPECT_EQ(value, c.expected) << c.name << " " << c.value;
    }
}

TEST(MavoReader, FontLibraryIsRescaledInAPrivateCopy) {
    const fs::path dir = kProjects / "font_rescale";
    const std::string before = FileBytes(dir / "Font.hft");
    fs::path copy;
    {
        CMavo mavo(dir);
        EXPECT_FALSE(mavo.ModifyFontLib()); // scaling off: nothing happens
        EXPECT_EQ(mavo.m_fontLibPath, dir / "Font.hft");

        mavo.m_bScale = true;
        mavo.m_fScaleX = 1.0f;
        mavo.m_fScaleY = 0.5f;
        EXPECT_FALSE(mavo.ModifyFontLib());
        copy = mavo.m_fontLibPath;
        EXPECT_NE(copy.parent_path(), dir);
        const std::string after = FileBytes(copy);
        ASSERT_EQ(after.size(), before.size());
        // Heights 15 and -15 at byte 36 of the two records become 7 and -7; nothing else changes.
        std::string expected = before;
        expected.replace(4 + 36, 4, std::string("\x07\x00\x00\x00", 4));
        expected.replace(4 + 96 + 36, 4, std::string("\xf9\xff\xff\xff", 4));
        EXPECT_EQ(after, expected);
        EXPECT_EQ(mavo.LoadPrjFile(dir / "Font.hmp"), 0); // loads with the copy
    }
    EXPECT_EQ(FileBytes(dir / "Font.hft"), before);
    EXPECT_FALSE(fs::exists(copy)); // gone with the reader
}

TEST_F(ReaderTest, FontLibraryRecordCountThatLies) {
    const auto record = [](char height) {
        std::string r(96, '\0');
        r[36] = height;
        return r;
    };
    struct Case {
        const char* what;
        std::string bytes;
        std::string expected;
        bool noted;
    };
    const std::string two = record(20) + record(40);
    const Case cases[] = {
        {"count above the records", std::string("\x05\0\0\0", 4) + two,
         std::string("\x05\0\0\0", 4) + record(10) + record(20), true},
        {"negative count", std::string("\xff\xff\xff\xff", 4) + two, std::string("\xff\xff\xff\xff", 4) + two,
         true},
        {"last record cut off", std::string("\x02\0\0\0", 4) + record(20) + std::string(40, '\x28'),
         std::string("\x02\0\0\0", 4) + record(10) + std::string(40, '\x28'), true},
        {"no count", std::string("\x02\0", 2), std::string("\x02\0", 2), false},
        {"empty file", std::string(), std::string(), false},
    };
    for (const Case& c : cases) {
        Project(R"(<ScreenInfo ScrnNo="1" ScrnFile="1.hsc"/>)");
        Put("prj/Font.hft", c.bytes);
        CMavo mavo(Dir());
        mavo.m_bScale = true;
        mavo.m_fScaleY = 0.5f;
        EXPECT_FALSE(mavo.ModifyFontLib()) << c.what;
        EXPECT_EQ(Read(mavo.m_fontLibPath), c.expected) << c.what;
        EXPECT_EQ(Read(Dir() / "Font.hft"), c.bytes) << c.what;
        EXPECT_EQ(mavo.GetSkippedScreenMsgs().size(), c.noted ? 1u : 0u) << c.what;
    }
}

TEST(MavoReader, ScreenFileNamesLeavingTheProjectAreRefusedAndNoted) {
    const fs::path dir = kProjects / "hostile_screen_names";
    CMavo mavo(dir);
    ASSERT_EQ(mavo.LoadPrjFile(dir / "Hostile.hmp"), 0);
    EXPECT_EQ(ScreenNumbers(mavo), (std::vector<int>{1, 8}));
    EXPECT_EQ(Keys(mavo.m_parts), (std::vector<std::string>{"1.hsc", "8.hsc"}));
    const std::vector<std::string> notes = mavo.GetSkippedScreenMsgs();
    ASSERT_EQ(notes.size(), 6u);
    EXPECT_EQ(notes[0], FormatLangText("STR_1091", 2, std::string("..\\..\\etc\\passwd")));
}

// The nodes of a part as "Key{name=value,...}" in map order.
std::string NodesText(const _mavoPartInfo& part) {
    std::string text;
    for (const auto& [key, attrs] : part.Nodes) {
        text += (text.empty() ? "" : " ") + key + "{";
        bool first = true;
        for (const auto& [name, value] : attrs) {
            text += (first ? "" : ",") + name.str() + "=" + value.str();
            first = false;
        }
        text += "}";
    }
    return text;
}

TEST_F(ReaderTest, PartsOfOneTypeReadAsWrittenWhateverThePartsBeforeThem) {
    // Parts of one type mostly repeat the nodes and attribute names of the part before; each of these
    // differs from its neighbours in one way.
    Put("prj/screens/1.hsc", R"(<ScrInfo>
<PartInfo PartType="Lamp" PartName="same1"><General Area="1 2 3 4" Color="5"/><Label Text="a"/></PartInfo>
<PartInfo PartType="Lamp" PartName="same2"><General Area="6 7 8 9" Color="10"/><Label Text="b"/></PartInfo>
<PartInfo PartType="Lamp" PartName="order"><General Color="11" Area="1 1 2 2"/><Label Text="c"/></PartInfo>
<PartInfo PartType="Lamp" PartName="more"><General Area="3" Color="12" Extra="e"/><Label Text="d"/></PartInfo>
<PartInfo PartType="Lamp" PartName="fewer"><General Area="5"/><Label Text="e"/></PartInfo>
<PartInfo PartType="Lamp" PartName="renamed"><General Area="7" Colour="13"/><Label Text="f"/></PartInfo>
<PartInfo PartType="Lamp" PartName="label2"><General Area="9" Color="14"/><Label Text="g"/><Label Text="h"/></PartInfo>
<PartInfo PartType="Lamp" PartName="same3"><General Area="1 2 3 4" Color="15"/><Label Text="i"/></PartInfo>
<PartInfo PartType="Lamp" PartName="node"><Genera1 Area="0"/><Label Text="j"/></PartInfo>
<PartInfo PartType="Lamp" PartName="twice1"><General Area="1" Area="2"/></PartInfo>
<PartInfo PartType="Lamp" PartName="twice2"><General Area="3" Area="4"/></PartInfo>
<PartInfo PartType="Lamp" PartName="long1"><General An_attribute_name_of_forty_bytes_xxxxxxxx="L" Area="3"/></PartInfo>
<PartInfo PartType="Lamp" PartName="long2"><General An_attribute_name_of_forty_bytes_xxxxxxxy="M" Area="4"/></PartInfo>
<PartInfo PartType="Lamp" PartName="text"><General Area="4" Color="&amp;"/>text<Label Text="k"/></PartInfo>
<PartInfo PartType="Lamp" PartName="notext"><General Area="5" Color="&lt;"/><Label Text="l"/></PartInfo>
<PartInfo PartType="Lamp" PartName="general2a"><General Area="6" Color="x"/><General Area="7"/></PartInfo>
<PartInfo PartType="Lamp" PartName="general2b"><General Area="8" Color="y"/><General Area="9"/></PartInfo>
<PartInfo PartType="Lamp" PartName="empty"/>
<PartInfo PartType="Lamp" PartName="same4"><General Area="1 2 3 4" Color="16"/><Label Text="m"/></PartInfo>
</ScrInfo>)");
    const fs::path prj = Project(R"(<ScreenInfo ScrnNo="1" ScrnFile="1.hsc"/>)");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"same1", "General{Area=1 2 3 4,Color=5} Label001{Text=a}"},
        {"same2", "General{Area=6 7 8 9,Color=10} Label001{Text=b}"},
        {"order", "General{Area=1 1 2 2,Color=11} Label001{Text=c}"},
        {"more", "General{Area=3,Color=12,Extra=e} Label001{Text=d}"},
        {"fewer", "General{Area=5} Label001{Text=e}"},
        {"renamed", "General{Area=7,Colour=13} Label001{Text=f}"},
        {"label2", "General{Area=9,Color=14} Label001{Text=g} Label002{Text=h}"},
        {"same3", "General{Area=1 2 3 4,Color=15} Label001{Text=i}"},
        {"node", "Genera1{Area=0} Label001{Text=j}"},
        {"twice1", "General{Area=1}"},
        {"twice2", "General{Area=3}"},
        {"long1", "General{An_attribute_name_of_forty_bytes_xxxxxxxx=L,Area=3}"},
        {"long2", "General{An_attribute_name_of_forty_bytes_xxxxxxxy=M,Area=4}"},
        {"text", "General{Area=4,Color=&} Label001{Text=k}"},
        {"notext", "General{Area=5,Color=<} Label001{Text=l}"},
        {"general2a", "General{Area=7}"},
        {"general2b", "General{Area=9}"},
        {"empty", ""},
        {"same4", "General{Area=1 2 3 4,Color=16} Label001{Text=m}"},
    };
    CMavo mavo(Dir());
    ASSERT_EQ(mavo.LoadPrjFile(prj), 0);
    const PartList& parts = mavo.m_parts.at("1.hsc");
    ASSERT_EQ(parts.size(), expected.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(parts[i].PartName, expected[i].first);
        EXPECT_EQ(NodesText(parts[i]), expected[i].second) << expected[i].first;
    }

    // Scaled, the geometry of every General node is rewritten, repeated parts as much as the first.
    CMavo scaled(Dir());
    scaled.m_bScale = true;
    scaled.m_fScaleX = 2.0f;
    scaled.m_fScaleY = 3.0f;
    ASSERT_EQ(scaled.LoadPrjFile(prj), 0);
    const PartList& scaledParts = scaled.m_parts.at("1.hsc");
    EXPECT_EQ(NodesText(scaledParts[0]), "General{Area=2 6 6 12,Color=5} Label001{Text=a}");
    EXPECT_EQ(NodesText(scaledParts[1]), "General{Area=12 21 16 27,Color=10} Label001{Text=b}");
    EXPECT_EQ(NodesText(scaledParts[18]), "General{Area=2 6 6 12,Color=16} Label001{Text=m}");
}

TEST_F(ReaderTest, LinksOutOfTheProjectAreNotFollowed) {
    Put("outside.hsc", kScreen);
    Put("prj/screens/1.hsc", kScreen);
    const fs::path prj = Project(R"(<ScreenInfo ScrnNo="1" ScrnFile="1.hsc"/>
                                    <ScreenInfo ScrnNo="2" ScrnFile="2.hsc"/>)");
    fs::create_symlink(Root() / "outside.hsc", Dir() / "screens/2.hsc");
    CMavo mavo(Dir());
    ASSERT_EQ(mavo.LoadPrjFile(prj), 0);
    EXPECT_EQ(Keys(mavo.m_parts), std::vector<std::string>{"1.hsc"});
    EXPECT_EQ(mavo.GetSkippedScreenMsgs().size(), 1u);

    // A font library that is a link out of the project is not taken.
    fs::remove(Dir() / "Font.hft");
    fs::create_symlink(Root() / "outside.hsc", Dir() / "Font.hft");
    EXPECT_EQ(CMavo(Dir()).m_nStatus, -1);
}

// Each file the reader cannot take is named by what it is. A file of a section that leads out of the project
// or whose link cannot be followed is not read, and a note says so; the font library, without which nothing
// is read, refuses the load as a link out or as missing, each in its own words. A screen whose link cannot be
// followed is a screen that cannot be read, with the link's reason.
TEST_F(ReaderTest, FilesThatCannotBeTakenAreNamedByWhatTheyAre) {
    Put("outside.xml", "<Recipe/>");
    Put("prj/screens/1.hsc", kScreen);
    const fs::path prj = Project(R"(<ScreenInfo ScrnNo="1" ScrnFile="1.hsc"/>)");
    fs::create_directories(Dir() / "Recipe");
    fs::create_symlink(Root() / "outside.xml", Dir() / "Recipe/Rep0000.rcp");
    fs::create_symlink("/dev/zero", Dir() / "SourAddrToDestAddrInfo_UnBuild.xml");
    fs::create_symlink("UserProtoInfo.xml", Dir() / "UserProtoInfo.xml");
    {
        CMavo mavo(Dir());
        ASSERT_EQ(mavo.LoadPrjFile(prj), 0) << mavo.GetLoadFailure();
        EXPECT_TRUE(mavo.m_recipePath.empty());
        EXPECT_TRUE(mavo.m_addrMapPath.empty());
        EXPECT_TRUE(mavo.m_userProtoPath.empty());
        EXPECT_EQ(mavo.GetSkippedScreenMsgs(),
                  (std::vector<std::string>{FormatLangText("STR_9433", "Recipe/Rep0000.rcp"),
                                            FormatLangText("STR_9433", "SourAddrToDestAddrInfo_UnBuild.xml"),
                                            FormatLangText("STR_9434", "UserProtoInfo.xml",
                                                           SystemReason(std::make_error_code(
                                                               std::errc::too_many_symbolic_link_levels)))}));
    }
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string failure;
    } const cases[] = {
        {"a font library linked out", [&] { fs::create_symlink(Root() / "outside.xml", Dir() / "Font.hft"); },
         "Font.hft: " + LangText("STR_2503")},
        {"a font library linked to /dev/zero", [&] { fs::create_symlink("/dev/zero", Dir() / "Font.hft"); },
         "Font.hft: " + LangText("STR_2503")},
        {"no font library", [] {}, "Font.hft: " + LangText("STR_2504")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(Dir() / "Font.hft");
        c.make();
        CMavo mavo(Dir());
        EXPECT_EQ(mavo.m_nStatus, -1);
        EXPECT_EQ(mavo.LoadPrjFile(prj), -1);
        EXPECT_EQ(mavo.GetLoadFailure(), c.failure);
    }
    Put("prj/Font.hft", std::string(4, '\0'));
    fs::create_symlink("2.hsc", Dir() / "screens/2.hsc");
    CMavo mavo(Dir());
    EXPECT_EQ(
        mavo.LoadPrjFile(Put("prj/P.hmp", "<project><ScreenSet><ScreenInfo ScrnNo=\"2\" ScrnFile=\"2.hsc\"/>"
                                          "</ScreenSet></project>")),
        -5);
    EXPECT_EQ(mavo.GetLoadFailure(),
              (Dir() / "screens/2.hsc").string() + ": " +
                  SystemReason(std::make_error_code(std::errc::too_many_symbolic_link_levels)));
}

// Screen 1002 may be missing; one that is there and does not load is a damaged file like any other: the load
// goes on, the screen stays listed without parts, and a note names the file and why.
TEST_F(ReaderTest, AScreen1002ThatDoesNotLoadIsNoted) {
    Put("prj/screens/1.hsc", kScreen);
    const fs::path prj = Project(R"(<ScreenInfo ScrnNo="1" ScrnFile="1.hsc"/>
                                    <ScreenInfo ScrnNo="1002" ScrnFile="1002.hsc"/>)");
    const fs::path screen = Dir() / "screens/1002.hsc";
    struct Case {
        const char* what;
        std::function<void()> make;
        bool noted;
        std::string reason; // after the file's path (empty: any)
    } const cases[] = {
        {"missing", [] {}, false, ""},
        {"cut short", [&] { Put("prj/screens/1002.hsc", std::string(kScreen).substr(0, 60)); }, true, ""},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(screen.c_str(), 0644), 0); }, true, "not a regular file"},
        {"a link to itself", [&] { fs::create_symlink("1002.hsc", screen); }, true,
         "Too many levels of symbolic links"},
        {"a part without its name",
         [&] { Put("prj/screens/1002.hsc", R"(<ScrInfo><PartInfo PartType="Rect"/></ScrInfo>)"); }, true,
         LangText("STR_1094")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(screen);
        c.make();
        CMavo mavo(Dir());
        ASSERT_EQ(mavo.LoadPrjFile(prj), 0) << mavo.GetLoadFailure();
        EXPECT_EQ(ScreenNumbers(mavo), (std::vector<int>{1, 1002}));
        EXPECT_EQ(Keys(mavo.m_parts), std::vector<std::string>{"1.hsc"});
        const std::vector<std::string> notes = mavo.GetSkippedScreenMsgs();
        if (!c.noted) {
            EXPECT_TRUE(notes.empty()) << ::testing::PrintToString(notes);
            continue;
        }
        ASSERT_EQ(notes.size(), 1U);
        const std::string start = FormatLangText("STR_9432", screen.string() + ": ");
        EXPECT_TRUE(notes[0].starts_with(start)) << notes[0];
        EXPECT_GT(notes[0].size(), start.size()) << notes[0];
        EXPECT_NE(notes[0].find(c.reason, start.size()), std::string::npos) << notes[0];
    }
}

TEST_F(ReaderTest, HostileScreenFiles) {
    // Groups nested as deep as a file may nest (the screen, the top group, the groups, the bottom part and
    // its General element), read without recursion; one level more is a screen file that does not load,
    // which says why.
    const auto screen = [](std::size_t groups) {
        std::string deep = R"(<ScrInfo><PartInfo PartType="GroupPart" PartName="Top">)";
        for (std::size_t i = 0; i < groups; ++i) {
            deep += R"(<PartInfo PartType="GroupPart" PartName="G">)";
        }
        deep += R"(<PartInfo PartType="Rect" PartName="Bottom"><General Area="1 1 2 2"/></PartInfo>)";
        for (std::size_t i = 0; i < groups; ++i) {
            deep += "</PartInfo>";
        }
        return deep + R"(<PartInfo PartType="Rect" PartName="After"/></PartInfo></ScrInfo>)";
    };
    const fs::path prj = Project(R"(<ScreenInfo ScrnNo="1" ScrnFile="1.hsc"/>)");
    Put("prj/screens/1.hsc", screen(kMaxXmlDepth - 4));
    {
        CMavo mavo(Dir());
        ASSERT_EQ(mavo.LoadPrjFile(prj), 0);
        EXPECT_EQ(PartNames(mavo.m_groups.at("1.hsc").at(0)), (std::vector<std::string>{"Bottom", "After"}));
    }
    Put("prj/screens/1.hsc", screen(kMaxXmlDepth - 3));
    {
        CMavo mavo(Dir());
        EXPECT_EQ(mavo.LoadPrjFile(prj), -5);
        EXPECT_NE(mavo.GetLoadFailure().find(FormatLangText("STR_9769", static_cast<int>(kMaxXmlDepth))),
                  std::string::npos)
            << mavo.GetLoadFailure();
    }
    // A screen file far beyond any real screen is refused before it is read (a sparse file: no disk used).
    {
        std::ofstream(Dir() / "screens/1.hsc").close();
        fs::resize_file(Dir() / "screens/1.hsc", 200u << 20);
        CMavo mavo(Dir());
        EXPECT_EQ(mavo.LoadPrjFile(prj), -5);
        EXPECT_TRUE(mavo.m_parts.empty());
    }
    // Numbers that do not fit, or are no numbers, in the project file's screen list.
    {
        Put("prj/screens/1.hsc", kScreen);
        const fs::path odd = Project(R"(<ScreenInfo ScrnNo="99999999999" ScrnFile="1.hsc"/>
                                        <ScreenInfo ScrnNo="-0x" ScrnFile="2.hsc"/>)");
        Put("prj/screens/2.hsc", kScreen);
        CMavo mavo(Dir());
        ASSERT_EQ(mavo.LoadPrjFile(odd), 0);
        EXPECT_EQ(ScreenNumbers(mavo), (std::vector<int>{INT_MAX, 0}));
    }
}

// A screen file whose root element is no screen: the screen is kept without parts (its script is read), and
// the note that the worker posts says which file and what it holds.
TEST_F(ReaderTest, ScreenFileThatHoldsNoScreenIsNoted) {
    Put("prj/screens/1.hsc", kScreen);
    Put("prj/screens/2.hsc", R"(<Screen><PartInfo PartType="BitSwitch" PartName="S"/>)"
                             R"(<Script><InitialAction>HSW1 = 1;</InitialAction></Script></Screen>)");
    const fs::path prj =
        Project(R"(<ScreenInfo ScrnNo="1" ScrnFile="1.hsc"/><ScreenInfo ScrnNo="2" ScrnFile="2.hsc"/>)");
    CMavo mavo(Dir());
    ASSERT_EQ(mavo.LoadPrjFile(prj), 0) << mavo.GetLoadFailure();
    EXPECT_EQ(ScreenNumbers(mavo), (std::vector<int>{1, 2}));
    EXPECT_TRUE(mavo.m_parts.at("2.hsc").empty());
    EXPECT_EQ(mavo.m_scripts.at("2.hsc").InitialAction, "HSW1 = 1;");
    EXPECT_EQ(mavo.GetSkippedScreenMsgs(),
              (std::vector<std::string>{FormatLangText("STR_9768", "screens/2.hsc", "Screen")}));
}

namespace {

// A project from Chinese Windows, unpacked here: its project file in CP936 names a screen file by a Chinese
// name, and the disk holds that name in CP936 bytes too (written by hand below).
TEST_F(ReaderTest, ScreenFilesNamedInCp936AreFound) {
    Put("prj/screens/\xC9\xFA\xB2\xFA\xBC\xE0\xBF\xD8.hsc", kScreen); // 生产监控.hsc
    Put("prj/screens/1.HSC", kScreen);
    Project("");
    const fs::path prj =
        Put("prj/P.hmp", "<project><ScreenSet>"
                         "<ScreenInfo ScrnNo=\"1\" ScrnFile=\"1.hsc\"/>"
                         "<ScreenInfo ScrnNo=\"2\" ScrnFile=\"\xC9\xFA\xB2\xFA\xBC\xE0\xBF\xD8.hsc\"/>"
                         "</ScreenSet></project>");
    CMavo mavo(Dir());
    ASSERT_EQ(mavo.LoadPrjFile(prj), 0) << mavo.GetLoadFailure();
    EXPECT_EQ(Keys(mavo.m_parts), (std::vector<std::string>{"1.hsc", "生产监控.hsc"}));
    EXPECT_EQ(PartNames(mavo.m_parts.at("生产监控.hsc")), std::vector<std::string>{"S"});
}

// Files of the project that are no regular files are not read, and nothing waits on them; a load that fails
// says which file and why.
TEST_F(ReaderTest, SpecialFilesAreNotReadAndTheFailureSaysWhy) {
    Put("prj/screens/1.hsc", kScreen);
    const fs::path prj =
        Project(R"(<ScreenInfo ScrnNo="1" ScrnFile="1.hsc"/><ScreenInfo ScrnNo="2" ScrnFile="2.hsc"/>)");
    ASSERT_EQ(mkfifo((Dir() / "screens/2.hsc").c_str(), 0644), 0);
    {
        CMavo mavo(Dir());
        EXPECT_EQ(mavo.LoadPrjFile(prj), -5);
        EXPECT_EQ(mavo.GetLoadFailure(), (Dir() / "screens/2.hsc").string() + ": not a regular file");
    }
    fs::remove(Dir() / "screens/2.hsc");
    fs::create_symlink("/dev/zero", Dir() / "screens/2.hsc");
    {
        CMavo mavo(Dir());
        EXPECT_EQ(mavo.LoadPrjFile(prj), 0);
        EXPECT_EQ(mavo.GetSkippedScreenMsgs(),
                  (std::vector<std::string>{FormatLangText("STR_1091", 2, "2.hsc")}));
        EXPECT_TRUE(mavo.GetLoadFailure().empty());
    }
    // The project file itself.
    const fs::path fifoProject = Dir() / "fifo.hmp";
    ASSERT_EQ(mkfifo(fifoProject.c_str(), 0644), 0);
    {
        CMavo mavo(Dir());
        EXPECT_EQ(mavo.LoadPrjFile(fifoProject), -2);
        EXPECT_EQ(mavo.GetLoadFailure(), fifoProject.string() + ": not a regular file");
    }
    // A font library that is a FIFO is not copied for rescaling: the reader keeps using it where it is.
    fs::remove(Dir() / "Font.hft");
    ASSERT_EQ(mkfifo((Dir() / "Font.hft").c_str(), 0644), 0);
    {
        CMavo mavo(Dir());
        mavo.m_bScale = true;
        mavo.m_fScaleY = 0.5f;
        EXPECT_FALSE(mavo.ModifyFontLib());
        EXPECT_EQ(mavo.m_fontLibPath, Dir() / "Font.hft");
    }
}

// A rescaled copy that cannot be written, its file or its folder, is returned with the reason: the fonts
// would otherwise keep their old heights without a word. The reader goes on naming the source library.
TEST_F(ReaderTest, FontLibraryCopyThatCannotBeWrittenIsAFailure) {
    Project(R"(<ScreenInfo ScrnNo="1" ScrnFile="1.hsc"/>)");
    Put("prj/Font.hft", std::string("\x01\0\0\0", 4) + std::string(96, '\x14'));
    const fs::path tmp = Root() / "tmp";
    fs::create_directory(tmp);
    const char* const oldTmp = std::getenv("TMPDIR");
    const std::string restoreTmp = oldTmp != nullptr ? oldTmp : "";
    setenv("TMPDIR", tmp.c_str(), 1);
    struct Case {
        const char* what;
        bool folderRefused; // the temporary folder cannot be made; else the copy is past the size limit
    } const cases[] = {{"copy too large", false}, {"temporary folder refused", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMavo mavo(Dir());
        mavo.m_bScale = true;
        mavo.m_fScaleY = 0.5f;
        std::optional<WriteFailure> failed;
        std::error_code expected;
        if (c.folderRefused) {
            const convtest::ReadOnlyFolder readOnly(tmp);
            ASSERT_EQ(readOnly.Failure(), "");
            expected = readOnly.Error();
            failed = mavo.ModifyFontLib();
        } else {
            const convtest::FileSizeLimit limit(16);
            expected = std::make_error_code(std::errc::file_too_large);
            failed = mavo.ModifyFontLib();
        }
        ASSERT_TRUE(failed.has_value());
        EXPECT_EQ(failed->Reason, expected);
        if (c.folderRefused)
            EXPECT_EQ(failed->File, tmp);
        else
            EXPECT_EQ(failed->File.filename(), "FontTemp.hft");
        EXPECT_EQ(failed->File.string().rfind(tmp.string(), 0), 0U) << failed->File;
        EXPECT_EQ(mavo.m_fontLibPath, Dir() / "Font.hft");
    }
    if (oldTmp != nullptr)
        setenv("TMPDIR", restoreTmp.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

} // namespace
