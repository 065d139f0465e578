/*
 * Tests how screen files are written. A screen is written in three steps: BeginScreenFile, then
 * AppendScreenPart for each part, then WriteScrernFile with a flag that says whether anything was
 * written. The fixture provides a temporary project folder with a screens subfolder, a target
 * project and a group part name. The tests read the written XML back with pugixml and compare the
 * element names and attributes of each node's children.
 */
#include "driver/converprj.h"
#include "foundation/language.h"
#include "support/convtest.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The element names of the children of a node, with their attributes: "PartInfo(PartName=a,PartType=b)".
std::vector<std::string> Children(const pugi::xml_node& node) {
    std::vector<std::string> children;
    for (const pugi::xml_node& child : node.children()) {
        // Skips text, comment and other non-element children, so that only elements are compared.
        if (child.type() != pugi::node_element)
            continue;
        std::string text = child.name();
        text += "(";
        for (const pugi::xml_attribute& attr : child.attributes())
            text += std::string(attr.name()) + "=" + attr.value() + ",";
        text += ")";
        children.push_back(text);
    }
    return children;
}

class ScreenFileTest : public ::testing::Test {
protected:
    convtest::TempFolder folder;
    CConverPrj converter{convtest::FixtureData()};
    std::unique_ptr<CQxProject> qx;

    void SetUp() override {
        // Screen files are written under screens; the tests expect the writer to create no folders
        // of its own.
        fs::create_directory(folder.Path() / "screens");
        qx = std::make_unique<CQxProject>(folder.Path());
        converter.TargetDir = folder.Path().string();
        // A written group appears with this text as the PartName of its GroupPart element.
        qx->m_groupPartName = "组合";
    }

    // A screen file of parts converted before, in the writer's three steps.
    int Write(const std::string& screenFile, const QxPartList& parts) {
        CXmlTextWriter out;
        bool hasContent = converter.BeginScreenFile(out, *qx, screenFile);
        for (const _qxPartInfo& part : parts)
            hasContent = converter.AppendScreenPart(out, part) || hasContent;
        // The flag tells the last step whether the screen had any content.
        return converter.WriteScrernFile(out, *qx, screenFile, hasContent);
    }

    pugi::xml_node Load(pugi::xml_document& doc, const char* file) {
        EXPECT_TRUE(doc.load_file((folder.Path() / "screens" / file).c_str()));
        return doc.child("ScrInfo");
    }
};

TEST_F(ScreenFileTest, ScreenWithoutContentGetsAnEndTag) {
    ASSERT_EQ(Write("empty.hsc", {}), 0);
    // A part with an empty classification adds no content, so this file must look like the empty
    // one.
    ASSERT_EQ(Write("unclassified.hsc", {{"FlowPart", "Flow", "", {{"General", {{"Area", "1 1 2 2"}}}}}}), 0);
    for (const char* file : {"empty.hsc", "unclassified.hsc"}) {
        const std::string text = convtest::ReadText(folder.Path() / "screens" / file);
        // rfind from position 0 checks for a prefix: the declaration must open the file.
        EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0U) << file;
        EXPECT_NE(text.find("<ScrInfo ></ScrInfo>"), std::string::npos) << file;
    }
}

TEST_F(ScreenFileTest, WritesScriptPartsAndGroupsInOrder) {
    _ScriptInfo script;
    script.ScriptFlag = 1;
    script.InitialAction = "a=1;";
    // Intervals of 0 and -3 are written as 1 and 250 is kept, as the TimerAction check below
    // shows.
    script.Timers = {{0, "t0"}, {-3, "t1"}, {250, "t2"}};
    script.Triggers = {{2, "HSX7000.1", "go"}};
    qx->m_scripts["1.hsc"] = script;

    const QxPartList parts = {
        {"Bar",
         "Tank",
         "Instrument",
         {{"General", {{"Desc", "BAR_tank"}, {"Area", "1 2 3 4"}, {"Empty", ""}}},
          {"AlarmArea0", {{"Status", "1"}}},
          {"AlarmArea1", {{"Status", "2"}}},
          {"AlarmArea2", {{"Status", ""}}}}},
        {"FlowPart", "Skipped", "", {{"General", {{"Area", "1 1 2 2"}}}}},
        {"BitSwitch",
         "Lamp",
         "Switch",
         {{"General", {{"Area", "5 5 6 6"}}},
          {"Extension", {{"Lock", ""}}},
          {"Label002", {{"Text", "b"}}},
          {"Label001", {{"Text", "a"}}},
          {"AlarmArea0", {{"Status", "3"}}}}},
    };
    qx->m_groups["1.hsc"] = {
        {{"Rect", "r1", "OtherClassType", {{"General", {{"Area", "0 0 1 1"}}}}},
         {"Rect", "r2", "OtherClassType", {{"General", {{"Area", "1 1 2 2"}}}}}},
        {},
        {{"FlowPart", "alone", "", {{"General", {{"Area", "3 3 4 4"}}}}}},
    };
    ASSERT_EQ(Write("1.hsc", parts), 0);

    pugi::xml_document doc;
    const pugi::xml_node root = Load(doc, "1.hsc");
    // The script comes first, then the parts in list order, with the unclassified FlowPart
    // skipped. The two-member group becomes one GroupPart, the empty group is left out, and the
    // single-member group is written as that part itself, even though it is unclassified.
    EXPECT_EQ(Children(root), (std::vector<std::string>{
                                  "Script()",
                                  "PartInfo(PartName=Tank,PartType=Bar,PartClassifyType=Instrument,)",
                                  "PartInfo(PartName=Lamp,PartType=BitSwitch,PartClassifyType=Switch,)",
                                  "PartInfo(PartType=GroupPart,PartName=组合,)",
                                  "PartInfo(PartName=alone,PartType=FlowPart,PartClassifyType=,)",
                              }));
    const pugi::xml_node scriptNode = root.child("Script");
    EXPECT_EQ(Children(scriptNode),
              (std::vector<std::string>{"InitialAction()", "TimerAction()", "TrigAction()"}));
    EXPECT_STREQ(scriptNode.child("InitialAction").text().get(), "a=1;");
    EXPECT_EQ(Children(scriptNode.child("TimerAction")),
              (std::vector<std::string>{"Timer(Interval=1,)", "Timer(Interval=1,)", "Timer(Interval=250,)"}));
    EXPECT_STREQ(scriptNode.child("TimerAction").last_child().text().get(), "t2");
    EXPECT_EQ(Children(scriptNode.child("TrigAction")),
              (std::vector<std::string>{"Trigger(Action=2,BitAddr=HSX7000.1,)"}));

    const pugi::xml_node bar = root.child("PartInfo");
    EXPECT_EQ(Children(bar), (std::vector<std::string>{"AlarmArea(Status=1,)", "AlarmArea(Status=2,)",
                                                       "General(Area=1 2 3 4,Desc=BAR_tank,)"}));
    const pugi::xml_node lamp = bar.next_sibling("PartInfo");
    EXPECT_EQ(Children(lamp), (std::vector<std::string>{"AlarmArea0(Status=3,)", "General(Area=5 5 6 6,)",
                                                        "Label(Text=a,)", "Label(Text=b,)"}));
    const pugi::xml_node group = lamp.next_sibling("PartInfo");
    EXPECT_EQ(Children(group), (std::vector<std::string>{
                                   "PartInfo(PartName=r1,PartType=Rect,PartClassifyType=OtherClassType,)",
                                   "PartInfo(PartName=r2,PartType=Rect,PartClassifyType=OtherClassType,)"}));
}

TEST_F(ScreenFileTest, FileThatCannotBeWrittenFails) {
    // A name inside a subfolder that does not exist fails with -4, and the subfolder is not
    // created.
    EXPECT_EQ(Write("b/x.hsc", {}), -4);
    EXPECT_FALSE(fs::exists(folder.Path() / "screens" / "b"));
}

TEST_F(ScreenFileTest, NameLeavingTheProjectIsRefused) {
    convtest::RecordingSink sink;
    ConvertStatistics statistics;
    // Reports go to this local sink for the rest of the test.
    const ReportScope scope(&sink, statistics);
    // The escaping name still returns 0, but nothing is written outside screens; one error is
    // posted with the file name as its PartName.
    EXPECT_EQ(Write("../escaped.hsc", {}), 0);
    EXPECT_EQ(Write("ok.hsc", {}), 0);
    EXPECT_FALSE(fs::exists(folder.Path() / "escaped.hsc"));
    EXPECT_TRUE(fs::exists(folder.Path() / "screens" / "ok.hsc"));
    ASSERT_EQ(sink.entries.size(), 1U);
    EXPECT_EQ(sink.entries[0].item.ErrorType, kErrorTypeError);
    EXPECT_EQ(sink.entries[0].item.PartName, "../escaped.hsc");
}

} // namespace
