// The shared conversion helpers, the number texts and the target project model.
#include "foundation/convhelpers.h"
#include "foundation/numtext.h"
#include "foundation/qxproject.h"
#include "test_folder.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// The fixture source projects under the source tree that ReadSrcPrjInfo reads.
const fs::path kProjects = fs::path(MAVO_SOURCE_DIR) / "tests/fixtures/projects";

// Joins the slots with '\x02' between them and none at either end, so {"a", "b"} gives "a\x02b".
// This is the eight-slot form that ParseCharSizeList returns.
std::string Join8(std::initializer_list<const char*> slots) {
    std::string out;
    for (const char* s : slots) {
        if (!out.empty()) {
            out += '\x02';
        }
        out += s;
    }
    return out;
}

// Uses TestFolder's Root, Put and Read helpers unchanged.
class HelperFiles : public TestFolder {};

} // namespace

// TextToInt works like stream extraction: it skips leading whitespace, reads an optional sign and
// then digits up to the first other character. No digits gives 0, so "0x10" reads 0 because 'x'
// ends the number. Values out of range are clamped to INT_MAX or INT_MIN, and leading zeros do not
// matter.
TEST(NumberTexts, TextToIntReadsLikeStreamExtraction) {
    struct Case {
        const char* text;
        int value;
    };
    const Case cases[] = {{"12", 12},
                          {"  -7x", -7},
                          {"+3", 3},
                          {"abc", 0},
                          {"", 0},
                          {"-", 0},
                          {"0x10", 0},
                          {"-0x", 0},
                          {"\t42 43", 42},
                          {"2147483647", INT_MAX},
                          {"-2147483648", INT_MIN},
                          {"99999999999", INT_MAX},
                          {"-99999999999", INT_MIN},
                          {"000000000000000000000000012", 12}};
    for (const Case& c : cases) {
        EXPECT_EQ(TextToInt(c.text), c.value) << '"' << c.text << '"';
    }
    // ScanInts stops at the first text that cannot be read: it reads 1 and -2, then the 'x' ends
    // it. It returns 2, and out[2] keeps its old 9.
    int out[3] = {9, 9, 9};
    EXPECT_EQ(ScanInts("1 -2x 3", out), 2u);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], -2);
    EXPECT_EQ(out[2], 9);
}

// ScaleInt truncates toward zero: 15*0.5=7.5 gives 7 and -7.5 gives -7. Results beyond the int
// range saturate, and NaN gives 0.
TEST(NumberTexts, ScaleIntTruncatesTowardZeroWithinTheIntRange) {
    EXPECT_EQ(ScaleInt(15, 0.5f), 7);
    EXPECT_EQ(ScaleInt(-15, 0.5f), -7);
    EXPECT_EQ(ScaleInt(640, 1.25f), 800);
    EXPECT_EQ(ScaleInt(INT_MAX, 2.0f), INT_MAX);
    EXPECT_EQ(ScaleInt(INT_MIN, 2.0f), INT_MIN);
    EXPECT_EQ(ScaleInt(5, std::nanf("")), 0);
}

TEST(ConversionHelpers, ParseCharSizeList) {
    // FontSizeList returns a shared list by reference, so the test sets it here and clears it at
    // the end.
    FontSizeList() = {"20", "21", "22", "23", "24", "25"};
    struct Case {
        std::string value;
        std::string expected;
    };
    // Each '\x02'-separated token fills one of eight slots, and slots with no token get "14". A
    // token that is a prefix of a known size pair takes the FontSizeList entry at that pair's
    // index. So "8 16" gives "21", "16 16" gives "23", and "" gives "20" because it matches the
    // first pair. Plain numbers such as "24" and "9" are kept, unmatched text gives "14", and
    // tokens past the eighth are dropped.
    const Case cases[] = {
        {"8 16\x02"
         "24 32",
         Join8({"21", "24", "14", "14", "14", "14", "14", "14"})},
        {"16 16", Join8({"23", "23", "23", "23", "23", "23", "23", "23"})},
        {"24\x02"
         "9",
         Join8({"24", "9", "14", "14", "14", "14", "14", "14"})},
        {"24\x02", Join8({"24", "20", "14", "14", "14", "14", "14", "14"})}, // an empty last token
        {"",
         Join8({"20", "20", "20", "20", "20", "20", "20", "20"})}, // the empty token is a prefix of "6 12"
        {"12 2", Join8({"22", "22", "22", "22", "22", "22", "22", "22"})}, // a prefix of "12 24"
        {"7 7", Join8({"14", "14", "14", "14", "14", "14", "14", "14"})},
        {"X", Join8({"14", "14", "14", "14", "14", "14", "14", "14"})},
        {"1\x02"
         "2\x02"
         "3\x02"
         "4\x02"
         "5\x02"
         "6\x02"
         "7\x02"
         "8\x02"
         "9",
         Join8({"1", "2", "3", "4", "5", "6", "7", "8"})},
    };
    for (const Case& c : cases) {
        std::string text = c.value;
        EXPECT_EQ(ParseCharSizeList(text), c.expected) << c.value;
        // The argument is rewritten to the result as well as returned.
        EXPECT_EQ(text, c.expected);
    }
    FontSizeList().clear(); // before the driver fills it a cell size gets the default
    std::string text = "8 16";
    // With the list empty, a token that would pick a list entry gets "14" instead.
    EXPECT_EQ(ParseCharSizeList(text), Join8({"14", "14", "14", "14", "14", "14", "14", "14"}));
}

TEST_F(HelperFiles, GalleryNameMap) {
    CGalleryNameMap names;
    std::string text = "仪表/表盘.zek";
    // Load returns an error text, here including the system's message, or "" on success. Until a
    // map has loaded, Apply returns "" and leaves its argument unchanged.
    EXPECT_NE(names.Load(Root() / "missing.xml").find("No such file or directory"), std::string::npos);
    EXPECT_FALSE(names.Loaded());
    EXPECT_EQ(names.Apply(text), "");
    EXPECT_EQ(text, "仪表/表盘.zek");
    const fs::path map = Put("ZEKPath.xml", R"(<Gallery><Hmi Name="开关" EN_Name="Switch"/>
        <Hmi Name="仪表" EN_Name="Meter"/><Hmi Name="表" EN_Name="never reached"/></Gallery>)");
    EXPECT_EQ(names.Load(map), "");
    // A leading Name segment is replaced by its EN_Name, and the argument is rewritten too. A path
    // that no entry matches comes back unchanged.
    EXPECT_EQ(names.Apply(text), "Meter/表盘.zek");
    EXPECT_EQ(text, "Meter/表盘.zek");
    std::string other = "Display/a.zek";
    EXPECT_EQ(names.Apply(other), "Display/a.zek");
    const fs::path empty = Put("Empty.xml", R"(<Gallery><Hmi Name="" EN_Name="EN/"/></Gallery>)");
    EXPECT_EQ(names.Load(empty), "");
    // An empty Name matches every path, so "EN/" is put in front of "Display/a.zek".
    EXPECT_EQ(names.Apply(other), "EN/Display/a.zek");
}

TEST_F(HelperFiles, ValuesOfAnEditorInstallationAndASourceProject) {
    Put("Editor/HMITYPE.HMI", R"(<HMISet codeoem="7"/>)");
    // ReadCodeOem reads codeoem from the HMITYPE.HMI file in the executable's folder. A folder
    // without that file, or a bare name with no folder, gives "".
    EXPECT_EQ(ReadCodeOem(Root() / "Editor" / "Desk.exe"), "7");
    EXPECT_EQ(ReadCodeOem(Root() / "Other" / "Desk.exe"), "");
    EXPECT_EQ(ReadCodeOem("Desk.exe"), "");
    // A Wine prefix is a folder of the system's: a backslash in its name is no separator.
    Put("wine\\prefix/Editor/HMIType.hmi", R"(<HMISet codeoem="9"/>)");
    // The file name matches here even though its case differs from "HMITYPE.HMI".
    EXPECT_EQ(ReadCodeOem(Root() / "wine\\prefix" / "Editor" / "Desk.exe"), "9");

    int width = -1, height = -1;
    const fs::path small =
        Put("small.hmp", R"(<project><HmiSet Type="S" Width="320" Height="200"/></project>)");
    // A type of "S" comes back empty while the width and height are still stored.
    EXPECT_EQ(ReadPrjHmiSet(small, width, height), "");
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);
    const fs::path big =
        Put("big.hmp", R"(<project><HmiSet Type="MV-570" Width="640" Height="480"/></project>)");
    EXPECT_EQ(ReadPrjHmiSet(big, width, height), "MV-570");
    EXPECT_EQ(width, 640);
    width = height = -1;
    // A missing file, or a project without HmiSet, returns "" and leaves width and height at -1.
    EXPECT_EQ(ReadPrjHmiSet(Root() / "missing.hmp", width, height), "");
    EXPECT_EQ(ReadPrjHmiSet(Put("none.hmp", "<project/>"), width, height), "");
    EXPECT_EQ(width, -1);
    EXPECT_EQ(height, -1);

    // ReadSrcPrjInfo fills HmiType and one PlcType slot per Connection in order, and unused slots
    // stay empty.
    _SrcPrjInfo info;
    info.PrjPath = kProjects / "windows_made/Demo.hmp";
    ASSERT_TRUE(ReadSrcPrjInfo(info));
    EXPECT_EQ(info.HmiType, "MV-570");
    EXPECT_EQ(info.PlcType[0], "KORVANET");
    EXPECT_EQ(info.PlcType[1], "");
    std::string plcs = "<project><HmiSet Type=\"" + std::string(300, 'T') + "\"/><PlcSet>";
    for (int i = 0; i < 12; ++i) {
        plcs += "<Connection><PLC Type=\"P" + std::to_string(i) + "\"/></Connection>";
    }
    info.PrjPath = Put("plcs.hmp", plcs + "</PlcSet></project>");
    ASSERT_TRUE(ReadSrcPrjInfo(info));
    // A 300-character type is cut to 259 characters, and with twelve PLCs the tenth is found in
    // slot 9.
    EXPECT_EQ(info.HmiType, std::string(259, 'T'));
    EXPECT_EQ(info.PlcType[9], "P9");
    info.PrjPath = Root() / "missing.hmp";
    EXPECT_FALSE(ReadSrcPrjInfo(info));
}

TEST(ConversionHelpers, WareSoftPathAndNodeTexts) {
    // The brand and "/WareSoft" are appended to the path; an empty brand gives "".
    EXPECT_EQ(MakeWareSoftPath("/HMI/QXAppName/", "Brand"), "/HMI/QXAppName/Brand/WareSoft");
    EXPECT_EQ(MakeWareSoftPath("/HMI/QXAppName/", ""), "");

    pugi::xml_document doc;
    ASSERT_TRUE(
        doc.load_string("<HMI><A><WareSoft>Desk</WareSoft><WareSoft/><WareSoft>Sim</WareSoft></A></HMI>"));
    std::set<std::string> texts = {"old"};
    // An empty query leaves the set untouched. Any other query replaces the set's contents with
    // the non-empty texts it selects, so "old" and the empty node both drop out.
    CollectNodeTexts(doc, "", texts);
    EXPECT_EQ(texts, std::set<std::string>{"old"});
    CollectNodeTexts(doc, "/HMI/A/WareSoft", texts);
    EXPECT_EQ(texts, (std::set<std::string>{"Desk", "Sim"}));
    CollectNodeTexts(doc, "/HMI/[", texts); // does not compile: selects nothing
    EXPECT_TRUE(texts.empty());
}

TEST(ConversionHelpers, SystemRegisterReferences) {
    std::string suffix;
    // MeasureRegRef returns the length of the register reference, "HSW12" is 5, or -1 when no
    // number follows. A bit number such as ".2" is returned through suffix.
    EXPECT_EQ(MeasureRegRef("HS", suffix, 1), -1);
    EXPECT_EQ(MeasureRegRef("HSW12+", suffix, 1), 5);
    EXPECT_EQ(MeasureRegRef("HSX10.2=", suffix, 0), 5);
    EXPECT_EQ(suffix, ".2");

    const RegisterMap table = {{"HSW12", "LW9000"}, {"HSX11", "LB9000"}};
    std::vector<_RegRef> refs;
    std::set<std::string> unmapped;
    // refs gets each prefix-plus-digits occurrence with its position. "HSW12+HSW3" gives positions
    // 0 and 6, and only HSW3, which is missing from the table, goes to unmapped.
    FindSysRegRefs("HSW12+HSW3", refs, "HSW", unmapped, table);
    ASSERT_EQ(refs.size(), 2u);
    EXPECT_EQ(refs[0].Position, 0);
    EXPECT_EQ(refs[0].Text, "HSW12");
    EXPECT_EQ(refs[1].Position, 6);
    EXPECT_EQ(refs[1].Text, "HSW3");
    EXPECT_EQ(unmapped, std::set<std::string>{"HSW3"});

    unmapped.clear();
    // In "@B_HSX10.2" the reference starts at 3, and its unmapped entry keeps the ".2" bit. HSX11
    // is in the table, so it is found but not added to unmapped.
    FindSysRegRefs("@B_HSX10.2 = @B_HSX11.0 + HSX12+1 + HSX", refs, "HSX", unmapped, table);
    ASSERT_EQ(refs.size(), 3u);
    EXPECT_EQ(refs[0].Text, "HSX10");
    EXPECT_EQ(refs[0].Position, 3);
    EXPECT_EQ(refs[2].Text, "HSX12");
    // HSX11 is mapped; a "+" after the number is no bit number; the bare name is no reference.
    EXPECT_EQ(unmapped, (std::set<std::string>{"HSX10.2", "HSX12"}));

    refs = {{1, "x"}};
    // A text without the prefix leaves refs as it was passed, here one item.
    FindSysRegRefs("HDW12", refs, "HDW", unmapped, table);
    EXPECT_EQ(refs.size(), 1u); // another register name changes nothing
}

TEST(ConversionHelpers, CalcBoundingArea) {
    // Numbers are read as x y pairs and the result is "minx miny maxx maxy": points (5,7), (1,9)
    // and (3,2) give "1 2 5 9". Fewer than two numbers gives "".
    EXPECT_EQ(CalcBoundingArea("5 7 1 9 3 2"), "1 2 5 9");
    EXPECT_EQ(CalcBoundingArea("5"), "");
    EXPECT_EQ(CalcBoundingArea(""), "");
    // The "x" counts as 0, so the points are (-5,7) and (0,2), giving "-5 2 0 7".
    EXPECT_EQ(CalcBoundingArea("  -5  7 x 2 "), "-5 2 0 7");
}

TEST_F(HelperFiles, TargetProjectModel) {
    // Without HMIProject.qx the model has status -1 and empty lists, but still holds the path it
    // looked for.
    const CQxProject missing(Root());
    EXPECT_EQ(missing.m_nStatus, -1);
    EXPECT_EQ(missing.m_prjFilePath, Root() / "HMIProject.qx");
    EXPECT_TRUE(missing.m_screens.empty());
    EXPECT_TRUE(missing.m_groups.empty());

    Put("HMIProject.qx",
        "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<!-- template -->\n"
        "<project><HmiSet Width=\"800\"/><!-- screens --><ScreenSet><ScreenInfo ScrnNo=\"1\"/>"
        "</ScreenSet></project>");
    CQxProject model(Root());
    ASSERT_EQ(model.m_nStatus, 0);
    pugi::xml_document doc;
    ASSERT_EQ(LoadQxProjectFile(doc, model.m_prjFilePath), "");
    // SaveQxProjectFile returns false when it saves. With true it writes a utf-8 declaration and
    // tab indentation, and the template's comments and GB2312 declaration do not survive loading
    // and saving.
    ASSERT_FALSE(SaveQxProjectFile(doc, model.m_prjFilePath, true));
    EXPECT_EQ(Read(model.m_prjFilePath), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                         "<project>\n"
                                         "\t<HmiSet Width=\"800\" />\n"
                                         "\t<ScreenSet>\n"
                                         "\t\t<ScreenInfo ScrnNo=\"1\" />\n"
                                         "\t</ScreenSet>\n"
                                         "</project>\n");
    ASSERT_EQ(LoadQxProjectFile(doc, model.m_prjFilePath), "");
    ASSERT_FALSE(SaveQxProjectFile(doc, model.m_prjFilePath, false));
    // With false the declaration has no encoding.
    EXPECT_EQ(Read(model.m_prjFilePath).substr(0, 31), "<?xml version=\"1.0\"?>\n<project>");
}
