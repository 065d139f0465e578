/*
 * Checks how CConverPrj turns the source project's screen list into the target's, working on
 * pugixml documents. The fixture's Load parses the source text into a document it keeps, points
 * the converter at it, and parses the target template straight into the converter. ConverScreenSet
 * then writes the converted ScreenInfo entries ahead of those the template already has and returns
 * 0, or -1 and -2 for the absent or empty lists the third test sets up. PlanScreenFiles fills
 * TargetScreenFiles from a project's screen files, and a ConverScreenSet run after it writes the
 * new names into the list.
 */
#include "driver/converprj.h"
#include "support/convtest.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

// Six source screens, of which the tests expect 1, 1014 and 6000 to come out, and 1000, 1013 and
// 5000 to be left out. Screen 1 has sizes to scale, screen 1014 has a picture index of -1 and a
// background setting to keep, and screen 6000 has a picture index close to the int limit.
constexpr const char* kSource = R"(<project><ScreenSet>
    <ScreenInfo ScrnNo="1" ScrnName="Main" Child="0" Width="640" Height="480" Filled="1" BkColor="0xff" FnColor="0x0"
                Pattern="2" BmpIndex="5" ScrnFile="1.hsc" ScreenBgFunc="0" BgScreenNo="7"/>
    <ScreenInfo ScrnNo="1000" ScrnFile="1000.hsc"/>
    <ScreenInfo ScrnNo="1013" ScrnFile="1013.hsc"/>
    <ScreenInfo ScrnNo="1014" ScrnName="Window" Child="1" Width="300" Height="200" BmpIndex="-1" ScrnFile="1014.hsc"
                ScreenBgFunc="2" BgScreenNo="3"/>
    <ScreenInfo ScrnNo="5000" ScrnFile="5000.hsc"/>
    <ScreenInfo ScrnNo="6000" ScrnFile="6000.hsc" ScreenBgFunc="-1" BmpIndex="2147483600"/>
</ScreenSet></project>)";

// Names come in document order, so comparing the vectors also checks the order in which the
// converter writes the attributes.
std::vector<std::string> AttributeNames(const pugi::xml_node& node) {
    std::vector<std::string> names;
    for (const pugi::xml_attribute& attr : node.attributes())
        names.emplace_back(attr.name());
    return names;
}

class ScreenSetTest : public ::testing::Test {
protected:
    CConverPrj converter{convtest::FixtureData()};
    pugi::xml_document sourceDoc; // the source project file's document

    // ASSERT_TRUE in a void helper returns only from Load, so the calling test keeps running after
    // a failed parse and then fails on its own checks.
    void Load(const char* source, const char* target) {
        ASSERT_TRUE(sourceDoc.load_string(source));
        // The source document is a fixture member, so it outlives every call that reads it through
        // the converter.
        converter.SrcPrjDoc = sourceDoc;
        ASSERT_TRUE(converter.DstPrjDoc.load_string(target));
    }
};

TEST_F(ScreenSetTest, ConvertedScreensPrecedeTheTemplateEntries) {
    Load(kSource,
         R"(<project><ScreenSet><ScreenInfo ScrnNo="1000" ScrnName="Keyboard"/></ScreenSet></project>)");
    // Scale factors for sizes: 640 × 1.25 gives the Width of 800 and 480 × 1.2 the Height of 576
    // checked below.
    converter.XScale = 1.25F;
    converter.YScale = 1.2F;
    ASSERT_EQ(converter.ConverScreenSet(), 0);

    std::vector<pugi::xml_node> entries;
    for (pugi::xml_node entry :
         converter.DstPrjDoc.child("project").child("ScreenSet").children("ScreenInfo"))
        entries.push_back(entry);
    // Three converted screens plus the one template entry, which stays last.
    ASSERT_EQ(entries.size(), 4U);
    EXPECT_STREQ(entries[0].attribute("ScrnNo").value(), "1");
    EXPECT_STREQ(entries[1].attribute("ScrnNo").value(), "1014");
    EXPECT_STREQ(entries[2].attribute("ScrnNo").value(), "6000");
    EXPECT_STREQ(entries[3].attribute("ScrnName").value(), "Keyboard");

    // Height comes before Width in the target, and Opened, bInscreen and IsModeScr are inserted
    // between ScrnFile and ScreenBgFunc.
    const std::vector<std::string> order = {
        "ScrnNo",  "ScrnName", "Child",    "Height", "Width",     "Filled",    "BkColor",      "FnColor",
        "Pattern", "BmpIndex", "ScrnFile", "Opened", "bInscreen", "IsModeScr", "ScreenBgFunc", "BgScreenNo"};
    EXPECT_EQ(AttributeNames(entries[0]), order);

    // The picture index 5 is moved up by 100 to 105, and this screen's ScreenBgFunc of 0 and
    // BgScreenNo of 7 both come out as -1.
    const pugi::xml_node main = entries[0];
    EXPECT_STREQ(main.attribute("Width").value(), "800");
    EXPECT_STREQ(main.attribute("Height").value(), "576");
    EXPECT_STREQ(main.attribute("BmpIndex").value(), "105");
    EXPECT_STREQ(main.attribute("Opened").value(), "1");
    EXPECT_STREQ(main.attribute("ScreenBgFunc").value(), "-1");
    EXPECT_STREQ(main.attribute("BgScreenNo").value(), "-1");

    // A picture index of -1 stays -1 rather than becoming 99, and a ScreenBgFunc of 2 keeps its
    // BgScreenNo of 3.
    const pugi::xml_node window = entries[1];
    EXPECT_STREQ(window.attribute("BmpIndex").value(), "-1");
    EXPECT_STREQ(window.attribute("Opened").value(), "0");
    EXPECT_STREQ(window.attribute("Child").value(), "1");
    EXPECT_STREQ(window.attribute("ScreenBgFunc").value(), "2");
    EXPECT_STREQ(window.attribute("BgScreenNo").value(), "3");
    // Attributes the source lacks are copied as empty texts.
    EXPECT_STREQ(entries[2].attribute("ScrnName").value(), "");
    // A picture number at the end of the int range stays in it (2147483600 + 100 is beyond).
    EXPECT_STREQ(entries[2].attribute("BmpIndex").value(), "2147483647");
    EXPECT_STREQ(entries[2].attribute("ScreenBgFunc").value(), "-1");
}

TEST_F(ScreenSetTest, TemplateWithoutEntriesStillGetsTheScreens) {
    Load(kSource, "<project><ScreenSet/></project>");
    ASSERT_EQ(converter.ConverScreenSet(), 0);
    // select_nodes returns its matches in document order, so index 2 is the last converted screen.
    const auto entries = converter.DstPrjDoc.select_nodes("/project/ScreenSet/ScreenInfo");
    ASSERT_EQ(entries.size(), 3U);
    EXPECT_STREQ(entries[2].node().attribute("ScrnNo").value(), "6000");
}

TEST_F(ScreenSetTest, MissingListsAreReported) {
    // A target template with no ScreenSet gives -1. Load replaces both documents, so the second
    // call starts afresh and gets -2 for a source ScreenSet with no entries.
    Load(kSource, "<project/>");
    EXPECT_EQ(converter.ConverScreenSet(), -1);
    Load("<project><ScreenSet/></project>", "<project><ScreenSet/></project>");
    EXPECT_EQ(converter.ConverScreenSet(), -2);
}

TEST_F(ScreenSetTest, ScreenFilesInAFolderGetANameOfTheirOwnInTheScreensFolder) {
    // The target keeps its screens directly in its screens folder: a file in a folder of the source gets
    // the folder joined to its name, and a name no other screen file of the project has, the template's
    // keyboard files included, without regard to case.
    convtest::TempFolder temp;
    converter.TargetDir = temp.Path().string();
    std::filesystem::create_directories(temp.Path() / "screens");
    // A keyboard file already in the target's screens folder, whose name the planner must not
    // reuse.
    std::ofstream(temp.Path() / "screens" / "1000.hsc") << "<ScrInfo/>";
    CQxProject qx(temp.Path());
    // Screens 2, 3 and 4 all flatten to sub_3.hsc once case is ignored. SUB_3.HSC already holds
    // that name, so sub\3.hsc gets _2 and sub/3.hsc gets _3. Screen 7 repeats screen 2's file and
    // shares its entry. .\1000.hsc gets _2 because of the template's 1000.hsc. 1.hsc, SUB_3.HSC
    // and the empty name get no entry.
    qx.m_screens = {
        {1, "1.hsc", "a"},       {2, "sub\\3.hsc", "b"},  {3, "SUB_3.HSC", "c"},      {4, "sub/3.hsc", "d"},
        {5, "a\\b\\c.hsc", "e"}, {6, ".\\1000.hsc", "f"}, {7, "sub\\3.hsc", "again"}, {8, "", ""}};
    converter.PlanScreenFiles(qx);
    const std::map<std::string, std::string> expected{{"sub\\3.hsc", "sub_3_2.hsc"},
                                                      {"sub/3.hsc", "sub_3_3.hsc"},
                                                      {"a\\b\\c.hsc", "a_b_c.hsc"},
                                                      {".\\1000.hsc", "1000_2.hsc"}};
    EXPECT_EQ(converter.TargetScreenFiles, expected);
    // A name with no entry in the plan comes back as it is.
    EXPECT_EQ(converter.TargetScreenFile("1.hsc"), "1.hsc");

    // The screen list names the new file.
    Load(R"(<project><ScreenSet><ScreenInfo ScrnNo="2" ScrnFile="sub\3.hsc"/></ScreenSet></project>)",
         "<project><ScreenSet/></project>");
    // Load only replaces the documents, so the plan made above is still in the converter.
    ASSERT_EQ(converter.ConverScreenSet(), 0);
    EXPECT_STREQ(
        converter.DstPrjDoc.select_node("/project/ScreenSet/ScreenInfo/@ScrnFile").attribute().value(),
        "sub_3_2.hsc");
}

} // namespace
