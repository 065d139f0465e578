// The report page's data.js, made from Report.xml: the tree the page shows, its colours, and the file's
// exact form.
#include "app/core/reportpage.h"
#include "app/core/xml2json.h"
#include "test_folder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <json/json.h>
#include <sstream>
#include <sys/stat.h>

namespace {

// Report.xml with the given items under <Report>; items are written in the file's own form.
std::string ReportXml(const std::string& items) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Report filever=\"1.0\" caption=\"r\">" + items +
           "<Summary Alarm=\"0\" Error=\"0\"><Info>x</Info></Summary><Register/></Report>";
}

std::string Item(const char* tag, const std::string& caption, int errorType, int screen = -1,
                 const std::string& inner = "") {
    return std::string("<") + tag + " caption=\"" + caption + "\" ErrorType=\"" + std::to_string(errorType) +
           "\" ScreenID=\"" + std::to_string(screen) + "\">" + inner + "</" + tag + ">";
}
std::string P(const std::string& c, int e, const std::string& inner = "") {
    return Item("pLevel", c, e, -1, inner);
}
std::string N1(const std::string& c, int e, int s, const std::string& inner = "") {
    return Item("nLevel1", c, e, s, inner);
}
std::string N2(const std::string& c, int e) {
    return Item("nLevel2", c, e);
}

// The tree as one line: colour initial and text, children in brackets; "~" for "children": null, "!" for a
// node without a "children" member.
std::string Shape(const Json::Value& nodes);
std::string ShapeNode(const Json::Value& node) {
    const std::string style = node["a_attr"]["style"].asString();
    std::string out = style.substr(std::string("color:").size(), 1) + ":" + node["text"].asString();
    if (!node.isMember("children"))
        return out + "!";
    if (node["children"].isNull())
        return out + "~";
    return out + "[" + Shape(node["children"]) + "]";
}
std::string Shape(const Json::Value& nodes) {
    std::string out;
    for (const Json::Value& node : nodes)
        out += (out.empty() ? "" : ",") + ShapeNode(node);
    return out;
}

class Xml2JsonTest : public TestFolder {
protected:
    // Exports the report and parses data.js back with jsoncpp.
    Json::Value Export(const std::string& xml) {
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_string(xml.c_str()));
        CXml2Json json;
        json.ReadReport(doc);
        EXPECT_FALSE(json.ToJsFile(Root() / "data.js"));
        const std::string text = Read(Root() / "data.js");
        const std::string prefix = "var data = ";
        EXPECT_EQ(text.substr(0, prefix.size()), prefix);
        Json::Value value;
        std::string errors;
        const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
        const std::string body = text.substr(prefix.size());
        EXPECT_TRUE(reader->parse(body.data(), body.data() + body.size(), &value, &errors)) << errors;
        return value;
    }
};

TEST_F(Xml2JsonTest, TreeAndColours) {
    struct Case {
        const char* name;
        std::string items;
        std::string shape;
    } const cases[] = {
        {"a lone pLevel has null children", P("A", 0), "b:A~"},
        {"ErrorType 7 is black, 3 blue", P("A", 7) + P("B", 3) + P("C", -2) + P("D", 5),
         "b:A~,b:B~,b:C~,r:D~"},
        {"a red grandchild shows through its parents",
         P("A", 0, N1("x", 0, 1, N2("i", 1) + N2("j", 2)) + N1("y", 0, 2, N2("k", 0))),
         "r:A[r:x[b:i!,r:j!],b:y[b:k!]]"},
        {"a red pLevel of blue children turns blue", P("A", 2, N1("x", 1, 1) + N1("y", 3, 2)),
         "b:A[b:x~,b:y~]"},
        {"a pLevel of black children keeps its colour", P("A", 2, N1("x", 0, 1)), "r:A[b:x~]"},
        {"equal pLevel captions keep their own children", P("A", 0, N1("x", 0, 1)) + P("A", 0, N1("y", 0, 2)),
         "b:A[b:x~],b:A[b:y~]"},
        {"equal screen and caption keep their own findings",
         P("A", 0, N1("s", 0, 4, N2("i", 0))) + P("B", 0, N1("s", 0, 4, N2("j", 2))),
         "b:A[b:s[b:i!]],r:B[r:s[r:j!]]"},
        {"only direct children are items of the level below",
         P("A", 0, "<Info>" + N1("x", 2, 1) + "</Info>" + N1("y", 0, 1, "<g>" + N2("i", 2) + "</g>")),
         "b:A[b:y~]"},
        {"after the first level-2 node with children, leaves get an empty array",
         P("A", 0, N1("x", 0, 1) + N1("y", 0, 2, N2("i", 0)) + N1("z", 0, 3)) + P("B", 0),
         "b:A[b:x~,b:y[b:i!],b:z[]],b:B[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Shape(Export(ReportXml(c.items))), c.shape);
    }
}

// A caption is copied in runs up to its first character to escape: one anywhere in a long caption, at
// every offset from the start of a run, is escaped as jsoncpp escapes it and reads back as it was.
TEST_F(Xml2JsonTest, EveryCharacterToEscapeAnywhereInACaption) {
    const std::string prefix = "画面 ";
    const std::string ascii = "0123456789abcdefghij";
    const std::pair<char, std::string> specials[] = {{'"', "\\\""}, {'\\', "\\\\"},      {'\t', "\\t"},
                                                     {'\n', "\\n"}, {'\x01', "\\u0001"}, {'\x1f', "\\u001F"}};
    for (const auto& [special, escaped] : specials) {
        for (std::size_t at = 0; at <= ascii.size(); ++at) {
            std::string caption = prefix + ascii;
            caption.insert(prefix.size() + at, 1, special);
            SCOPED_TRACE(testing::Message() << "character " << int(special) << " at " << at);
            pugi::xml_document doc;
            doc.append_child("Report").append_child("pLevel").append_attribute("caption") = caption.c_str();
            std::ostringstream xml;
            doc.save(xml);
            const Json::Value data = Export(xml.str());
            ASSERT_EQ(data.size(), 1U);
            EXPECT_EQ(data[0]["text"].asString(), caption);
            const std::string written = prefix + ascii.substr(0, at) + escaped + ascii.substr(at);
            EXPECT_NE(Read(Root() / "data.js").find("\"text\" : \"" + written + "\"\n"), std::string::npos);
        }
    }
}

// Parts of one screen copied with their name: the report has an item for each, under the same caption and
// screen. Each part shows its own findings, once, and the colours rise from them alone.
TEST_F(Xml2JsonTest, AlikeNamedPartsEachShowTheirOwnFindingsOnce) {
    Put("ReportFile/Report.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<Report filever="1.0" caption="Conversion report" lang="en">
	<pLevel parentTypeID="-1" id="true" caption="Source project:/p/Line.hmp" />
	<pLevel parentTypeID="-1" id="true" caption="QX project:/o/Line_QX_1/HMIProject.qx" />
	<pLevel parentTypeID="1000000" id="1100001" caption="Screen: Main" CapType="0" IsModify="false" ErrorType="0" ScreenID="1" PartName="">
		<nLevel1 parentTypeID="1100001" id="1200002" caption="Bit lamp" CapType="0" IsModify="false" ErrorType="0" ScreenID="1" PartName="Lamp_1">
			<nLevel2 parentTypeID="1200002" id="1300003" caption="Address M10 has no counterpart" CapType="0" IsModify="false" ErrorType="2" ScreenID="1" PartName="Lamp_1" />
		</nLevel1>
		<nLevel1 parentTypeID="1100001" id="1200002" caption="Bit lamp" CapType="0" IsModify="false" ErrorType="0" ScreenID="1" PartName="Lamp_1">
			<nLevel2 parentTypeID="1200002" id="1300003" caption="Blink rate changed" CapType="0" IsModify="false" ErrorType="1" ScreenID="1" PartName="Lamp_1" />
		</nLevel1>
		<nLevel1 parentTypeID="1100001" id="1200002" caption="Bit lamp" CapType="0" IsModify="false" ErrorType="0" ScreenID="1" PartName="Lamp_1" />
	</pLevel>
	<pLevel parentTypeID="1000000" id="1100001" caption="Screen: Main" CapType="0" IsModify="false" ErrorType="0" ScreenID="1" PartName="">
		<nLevel1 parentTypeID="1100001" id="1200002" caption="Bit lamp" CapType="0" IsModify="false" ErrorType="0" ScreenID="1" PartName="Lamp_1">
			<nLevel2 parentTypeID="1200002" id="1300003" caption="Font replaced" CapType="0" IsModify="false" ErrorType="0" ScreenID="1" PartName="Lamp_1" />
		</nLevel1>
	</pLevel>
	<Summary Alarm="1" Error="1"><Info>x</Info></Summary>
	<Register />
</Report>)");
    const ReportPageExport page = ExportReportPage(Root());
    ASSERT_TRUE(page.Messages.empty());
    const std::string text = Read(Root() / "ReportFile" / "data.js");
    for (const char* finding : {"Address M10 has no counterpart", "Blink rate changed", "Font replaced"}) {
        SCOPED_TRACE(finding);
        const std::size_t at = text.find(finding);
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(text.find(finding, at + 1), std::string::npos);
    }
    Json::Value value;
    std::istringstream data(text.substr(text.find('['), text.find("\nvar counts") - text.find('[')));
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), data, &value, nullptr));
    EXPECT_EQ(Shape(value), "b:Source project:/p/Line.hmp~,b:QX project:/o/Line_QX_1/HMIProject.qx~,"
                            "r:Screen: Main[r:Bit lamp[r:Address M10 has no counterpart!],"
                            "b:Bit lamp[b:Blink rate changed!],b:Bit lamp[]],"
                            "b:Screen: Main[b:Bit lamp[b:Font replaced!]]");
    EXPECT_EQ(value[2]["children"][1]["a_attr"]["style"].asString(), "color:blue");
}

// A report of more than 64 MiB, as a project of hundreds of thousands of parts gives: the program's own file
// is read back whole, for the page, the history and the address update alike.
TEST_F(Xml2JsonTest, ReportOverTheInputLimitIsShown) {
    const std::filesystem::path file = Root() / "ReportFile" / "Report.xml";
    std::filesystem::create_directories(file.parent_path());
    const std::string caption(64 * 1024, 'x');
    constexpr int kParts = 1040; // 1040 captions of 64 KiB: 65 MiB
    {
        std::ofstream out(file, std::ios::binary);
        out << "<Report filever=\"1.0\" caption=\"r\" lang=\"en\"><pLevel id=\"1100001\" caption=\"Screen: "
               "Main\" "
               "ErrorType=\"0\" ScreenID=\"1\">";
        for (int i = 0; i < kParts; ++i)
            out << "<nLevel1 id=\"1200002\" caption=\"part " << i << ' ' << caption
                << "\" ErrorType=\"0\" ScreenID=\"1\"/>";
        out << "</pLevel><Summary Alarm=\"0\" Error=\"0\"/><Register><Reg>HSW12</Reg></Register></Report>";
    }
    ASSERT_GT(std::filesystem::file_size(file), std::size_t{64} << 20);

    const ReportPageExport page = ExportReportPage(Root());
    EXPECT_TRUE(page.Messages.empty());
    const std::string text = Read(Root() / "ReportFile" / "data.js");
    EXPECT_NE(text.find("\"text\" : \"part 1039 xxx"), std::string::npos);
    EXPECT_NE(text.find("var counts = {\"error_items\":0,\"items\":1041,"), std::string::npos);

    CReportDocument report;
    ASSERT_TRUE(report.Load(file));
    EXPECT_TRUE(report.MarkRegisterModified("HSW12", "LW100"));
}

TEST_F(Xml2JsonTest, ExactFileForm) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(
        ReportXml(P("工程 &quot;a&quot;\\&#9;", 1, N1("画面", 2, 3, N2("x&#1;", 0)))).c_str()));
    CXml2Json json;
    json.ReadReport(doc);
    ASSERT_FALSE(json.ToJsFile(Root() / "data.js"));
    // Three-space indentation, " : " between key and value, keys in order, UTF-8 as it stands, control
    // characters escaped with upper-case hex digits, a line break at the end.
    EXPECT_EQ(Read(Root() / "data.js"), "var data = [\n"
                                        "   {\n"
                                        "      \"a_attr\" : \n"
                                        "      {\n"
                                        "         \"style\" : \"color:red\"\n"
                                        "      },\n"
                                        "      \"children\" : \n"
                                        "      [\n"
                                        "         {\n"
                                        "            \"a_attr\" : \n"
                                        "            {\n"
                                        "               \"style\" : \"color:red\"\n"
                                        "            },\n"
                                        "            \"children\" : \n"
                                        "            [\n"
                                        "               {\n"
                                        "                  \"a_attr\" : \n"
                                        "                  {\n"
                                        "                     \"style\" : \"color:black\"\n"
                                        "                  },\n"
                                        "                  \"text\" : \"x\\u0001\"\n"
                                        "               }\n"
                                        "            ],\n"
                                        "            \"text\" : \"画面\"\n"
                                        "         }\n"
                                        "      ],\n"
                                        "      \"text\" : \"工程 \\\"a\\\"\\\\\\t\"\n"
                                        "   }\n"
                                        "]\n"
                                        // Items without level codes are no report items.
                                        "var counts = {\"error_items\":0,\"items\":0,\"summary_errors\":0,"
                                        "\"summary_warnings\":0,\"warning_items\":0}\n");
}

// The counts behind the tree: the items of the report (not its two headers) by ErrorType, and the Summary's
// own counts, which count converted parts rather than items.
TEST_F(Xml2JsonTest, CountsOfTheReport) {
    const std::string report = R"(<?xml version="1.0" encoding="utf-8"?>
<Report filever="1.0" caption="r">
	<pLevel parentTypeID="-1" id="true" caption="Source project:/p/A.hmp" />
	<pLevel parentTypeID="-1" id="true" caption="QX project:/o/A_QX_1/HMIProject.qx" />
	<pLevel parentTypeID="1000000" id="1100001" caption="screen 1" ErrorType="0" ScreenID="1">
		<nLevel1 parentTypeID="1100001" id="1200002" caption="part a" ErrorType="1" ScreenID="1">
			<nLevel2 parentTypeID="1200002" id="1300003" caption="bad address" ErrorType="2" ScreenID="1" />
			<nLevel2 parentTypeID="1200002" id="1300003" caption="note" ErrorType="0" ScreenID="1" />
		</nLevel1>
		<nLevel1 parentTypeID="1100001" id="1200002" caption="part b" ErrorType="3" ScreenID="1" />
	</pLevel>
	<pLevel parentTypeID="1000000" id="1100001" caption="recipe" ErrorType="4" ScreenID="-1">
		<nLevel1 parentTypeID="1100001" id="1200002" caption="x" ErrorType="5" ScreenID="-1" />
	</pLevel>
	<pLevel parentTypeID="1000000" id="1100001" caption="done" ErrorType="7" ScreenID="-1" />
	<Summary Alarm="3" Error="2"><Info>Warning rate: 3 / 9 = 33.3333%</Info></Summary>
	<Register />
</Report>)";
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(report.c_str()));
    CXml2Json json;
    json.ReadReport(doc);
    ASSERT_FALSE(json.ToJsFile(Root() / "data.js"));
    const std::string text = Read(Root() / "data.js");
    const std::size_t counts = text.find("\nvar counts = ");
    ASSERT_NE(counts, std::string::npos) << text;
    // 8 items: warnings are ErrorType 1 and 3, errors 2, 4 and 5.
    EXPECT_EQ(text.substr(counts + 1), "var counts = {\"error_items\":3,\"items\":8,\"summary_errors\":2,"
                                       "\"summary_warnings\":3,\"warning_items\":2}\n");
}

TEST_F(Xml2JsonTest, ReportPageWithoutReport) {
    // A project whose Report.xml is missing still gets a data.js, so the page opens and shows no data.
    std::filesystem::create_directories(Root() / "ReportFile");
    const ReportPageExport page = ExportReportPage(Root());
    EXPECT_EQ(page.Page, Root() / "ReportFile" / "index.html");
    EXPECT_TRUE(page.DataWritten);
    EXPECT_EQ(page.Messages, std::vector<std::string>{"Failed to read Report.xml"});
    EXPECT_EQ(Read(Root() / "ReportFile" / "data.js"), "var data = null\n");
}

// A FIFO or a folder in place of Report.xml: the same message at once, and the page still gets its data.js.
TEST_F(Xml2JsonTest, ReportPageWithASpecialFileAsReport) {
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "FIFO" : "folder");
        const std::filesystem::path report = Root() / "ReportFile" / "Report.xml";
        std::filesystem::remove_all(report);
        std::filesystem::remove(Root() / "ReportFile" / "data.js");
        std::filesystem::create_directories(report.parent_path());
        if (fifo)
            ASSERT_EQ(::mkfifo(report.c_str(), 0600), 0);
        else
            std::filesystem::create_directory(report);
        const ReportPageExport page = ExportReportPage(Root());
        EXPECT_TRUE(page.DataWritten);
        EXPECT_EQ(page.Messages, std::vector<std::string>{"Failed to read Report.xml"});
        EXPECT_EQ(Read(Root() / "ReportFile" / "data.js"), "var data = null\n");
    }
    // The data of the report as read before is better than none: it is kept.
    Put("ReportFile/data.js", "var data = {}\n");
    EXPECT_EQ(ExportReportPage(Root()).Messages, std::vector<std::string>{"Failed to read Report.xml"});
    EXPECT_EQ(Read(Root() / "ReportFile" / "data.js"), "var data = {}\n");
}

TEST_F(Xml2JsonTest, ReportPageThatCannotBeWritten) {
    // No ReportFile folder: nothing to write into.
    const ReportPageExport page = ExportReportPage(Root() / "missing");
    EXPECT_FALSE(page.DataWritten);
    EXPECT_EQ(page.Messages,
              (std::vector<std::string>{"Failed to read Report.xml", "Failed to write to data.js"}));
}

TEST_F(Xml2JsonTest, ReportPageFromReport) {
    Put("ReportFile/Report.xml", ReportXml(P("A", 2)));
    const ReportPageExport page = ExportReportPage(Root());
    EXPECT_TRUE(page.Messages.empty());
    EXPECT_NE(Read(Root() / "ReportFile" / "data.js").find("\"color:red\""), std::string::npos);
}

// The page learns the report's language from lang.js, written with data.js: only the two languages the page
// speaks reach the script, whatever the report file holds.
TEST_F(Xml2JsonTest, ReportPageSpeaksTheReportsLanguage) {
    struct Case {
        const char* reportAttribute; // the Report element's lang attribute as written, "" for none
        const char* script;
    };
    const Case cases[] = {
        {" lang=\"zh\"", "var reportLang = \"zh\";\n"},
        {" lang=\"en\"", "var reportLang = \"en\";\n"},
        {"", "var reportLang = null;\n"},
        {" lang=\"fr\"", "var reportLang = null;\n"},
        {" lang=\"zh&quot;;alert(1)//\"", "var reportLang = null;\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reportAttribute);
        Put("ReportFile/Report.xml", "<Report filever=\"1.0\" caption=\"r\"" +
                                         std::string(c.reportAttribute) + ">" + P("A", 0) + "</Report>");
        const ReportPageExport page = ExportReportPage(Root());
        EXPECT_TRUE(page.Messages.empty());
        EXPECT_EQ(Read(Root() / "ReportFile" / "lang.js"), c.script);
    }
}

} // namespace
