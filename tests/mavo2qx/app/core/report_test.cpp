// Report.xml as it is written, read back and replayed into the views.
#include "app/core/report.h"
#include "app/core/reporthistory.h"
#include "app/core/reportviews.h"
#include "foundation/format.h"
#include "foundation/language.h"
#include "test_folder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// parentTypeID follows from id: level 1 hangs from the root, level 2 from level 1, and anything
// else, including ids that are no level, from level 2. CapType maps ErrorType 0 to 0, 1 to 2 and
// anything else to 1; for example, Item(kReportLevel2, 1, ...) gets CapType 2, the value checked
// below.
_ReportItemInfo Item(int id, int errorType, const std::string& caption, int screen = -1,
                     const std::string& part = "") {
    _ReportItemInfo item;
    item.id = id;
    item.parentTypeID = id == kReportLevel1   ? kReportRootLevel
                        : id == kReportLevel2 ? kReportLevel1
                                              : kReportLevel2;
    item.ErrorType = errorType;
    item.CapType = errorType == 0 ? 0 : errorType == 1 ? 2 : 1;
    item.ScreenID = screen;
    item.caption = caption;
    item.PartName = part;
    return item;
}

// Names are collected in document order, so comparing the vectors also checks the order in which
// attributes were written.
std::vector<std::string> AttributeNames(pugi::xml_node node) {
    std::vector<std::string> names;
    for (pugi::xml_attribute a : node.attributes()) {
        names.push_back(a.name());
    }
    return names;
}

std::vector<std::string> ChildNames(pugi::xml_node node) {
    std::vector<std::string> names;
    for (pugi::xml_node c : node.children()) {
        names.push_back(c.name());
    }
    return names;
}

class ReportFile : public TestFolder {};

} // namespace

TEST_F(ReportFile, WrittenWithItsLevelsSummaryAndRegisterList) {
    const fs::path source = Root() / "src" / "Demo.hmp";
    const fs::path target = Root() / "out" / "Demo_QX_1";
    CReportDocument report;
    // InitReport fixes ReportPath under target/ReportFile and adds the two header pLevels naming
    // the source project and target/HMIProject.qx.
    report.InitReport(source, target);
    EXPECT_EQ(report.ReportPath(), target / "ReportFile" / "Report.xml");
    report.AddSummaryInfo("panel line");
    report.AddReportNode(Item(kReportLevel1, 0, "screen 1", 1));
    report.AddReportNode(Item(kReportLevel2, 1, "part", 1, "Bit_1"));
    report.AddReportNode(Item(kReportLevel3, 2, "finding", 1, "Bit_1"));
    // An id that is no report level: the node is expected to be dropped.
    report.AddReportNode(Item(1400004, 2, "not a level"));
    report.AddReportNode(Item(kReportLevel1, 0, "screen 2", 2));
    report.AddRegister("HSW12");
    report.AddRegister("HSX3.1");
    ConvertStatistics stats;
    // 3.9 warnings are written as Alarm="3" in the Summary, while the rate line shows 4 / 10 =
    // 39.0000%.
    stats.warningCount = 3.9f;
    stats.errorCount = 2.0f;
    stats.itemCount = 10.0f;
    report.FillResultList(stats);
    // Save returns an error value, false on success.
    ASSERT_FALSE(report.Save());

    const std::string bytes = TestFolder::Read(report.ReportPath());
    // The first 39 bytes are the XML declaration with double quotes followed by a newline.
    EXPECT_EQ(bytes.substr(0, 39), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(bytes.c_str()));
    const pugi::xml_node root = doc.document_element();
    EXPECT_STREQ(root.name(), "Report");
    EXPECT_EQ(AttributeNames(root), (std::vector<std::string>{"filever", "caption", "lang"}));
    EXPECT_STREQ(root.attribute("filever").value(), "1.0");
    EXPECT_EQ(root.attribute("caption").value(), LangText("STR_1023"));
    // The language the report is written in, for the report page: a caption in Chinese characters is "zh".
    const std::string caption = root.attribute("caption").value();
    // Any byte with the high bit set marks the caption as non-ASCII, and the lang attribute is
    // then expected to be "zh".
    const bool chinese = std::any_of(caption.begin(), caption.end(), [](char c) { return (c & 0x80) != 0; });
    EXPECT_STREQ(root.attribute("lang").value(), chinese ? "zh" : "en");
    // Four pLevels: the two headers plus the two screens. Summary and Register follow the items.
    EXPECT_EQ(ChildNames(root),
              (std::vector<std::string>{"pLevel", "pLevel", "pLevel", "pLevel", "Summary", "Register"}));

    const pugi::xml_node header = root.first_child();
    EXPECT_EQ(AttributeNames(header), (std::vector<std::string>{"parentTypeID", "id", "caption"}));
    EXPECT_STREQ(header.attribute("parentTypeID").value(), "-1");
    EXPECT_STREQ(header.attribute("id").value(), "true");
    EXPECT_EQ(header.attribute("caption").value(), FormatLangText("STR_1024", source.string()));
    EXPECT_EQ(header.next_sibling().attribute("caption").value(),
              FormatLangText("STR_1025", (target / "HMIProject.qx").string()));

    const pugi::xml_node screen1 = header.next_sibling().next_sibling();
    EXPECT_EQ(AttributeNames(screen1),
              (std::vector<std::string>{"parentTypeID", "id", "caption", "CapType", "IsModify", "ErrorType",
                                        "ScreenID", "PartName"}));
    EXPECT_STREQ(screen1.attribute("parentTypeID").value(), "1000000");
    EXPECT_STREQ(screen1.attribute("id").value(), "1100001");
    EXPECT_STREQ(screen1.attribute("IsModify").value(), "false");
    // The level 2 item is stored as nLevel1 inside its screen, and the level 3 item as nLevel2
    // inside that.
    const pugi::xml_node part = screen1.child("nLevel1");
    EXPECT_STREQ(part.attribute("caption").value(), "part");
    EXPECT_STREQ(part.attribute("CapType").value(), "2");
    EXPECT_STREQ(part.attribute("ErrorType").value(), "1");
    EXPECT_STREQ(part.attribute("PartName").value(), "Bit_1");
    EXPECT_STREQ(part.child("nLevel2").attribute("caption").value(), "finding");
    EXPECT_EQ(ChildNames(part), std::vector<std::string>{"nLevel2"}); // the unknown id is not stored
    EXPECT_STREQ(screen1.next_sibling().attribute("caption").value(), "screen 2");

    const pugi::xml_node summary = root.child("Summary");
    EXPECT_EQ(AttributeNames(summary), (std::vector<std::string>{"Alarm", "Error"}));
    EXPECT_STREQ(summary.attribute("Alarm").value(), "3");
    EXPECT_STREQ(summary.attribute("Error").value(), "2");
    std::vector<std::string> lines;
    for (pugi::xml_node info : summary.children("Info")) {
        lines.push_back(info.text().get());
    }
    const RateTexts rates = FormatRateText(stats);
    // The AddSummaryInfo line comes first, followed by the warning, error and flagged rate lines
    // that FormatRateText gives for the same statistics.
    EXPECT_EQ(lines, (std::vector<std::string>{"panel line", rates.warning, rates.error, rates.flagged}));
    EXPECT_EQ(rates.warning, LangText("STR_1060") + "4 / 10 = 39.0000%");
    std::vector<std::string> regs;
    for (pugi::xml_node reg : root.child("Register").children("Reg")) {
        regs.push_back(reg.text().get());
    }
    EXPECT_EQ(regs, (std::vector<std::string>{"HSW12", "HSX3.1"}));
    EXPECT_NE(bytes.find("\n\t<pLevel"), std::string::npos); // indented with tabs
}

// The headers name both projects by absolute, normal paths, whatever the working folder; captions are
// escaped as pugixml reads them back.
TEST_F(ReportFile, HeadersNameTheProjectsByAbsolutePaths) {
    const fs::path before = fs::current_path();
    fs::create_directories(Root() / "work");
    // The working folder is changed only around InitReport and Text, and restored before any
    // assertion, so a failed check cannot leave it changed.
    fs::current_path(Root() / "work");
    CReportDocument report;
    report.InitReport(fs::path("..") / "src" / "." / "Demo.hmp",
                      fs::path("out") / ".." / "out" / "Demo_QX_1");
    report.AddReportNode(Item(kReportLevel1, 0, "screen \"1\" & <2>", 1));
    report.AddReportNode(Item(kReportLevel2, 1, "part", 1, "Bit&<\">"));
    // Text renders the document to a string without writing any file.
    const std::string text = report.Text();
    fs::current_path(before);

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(text.c_str()));
    const pugi::xml_node header = doc.document_element().first_child();
    EXPECT_EQ(header.attribute("caption").value(),
              FormatLangText("STR_1024", (Root() / "src" / "Demo.hmp").string()));
    EXPECT_EQ(header.next_sibling().attribute("caption").value(),
              FormatLangText("STR_1025", (Root() / "work" / "out" / "Demo_QX_1" / "HMIProject.qx").string()));
    const pugi::xml_node screen = header.next_sibling().next_sibling();
    EXPECT_STREQ(screen.attribute("caption").value(), "screen \"1\" & <2>");
    EXPECT_STREQ(screen.child("nLevel1").attribute("PartName").value(), "Bit&<\">");
}

TEST_F(ReportFile, ManyItemsKeepTheirOwnTexts) {
    // More distinct texts than the store keeps at hand, some repeating, some to be escaped: each item is
    // written with its own.
    CReportDocument report;
    report.InitReport(Root() / "a.hmp", Root() / "b");
    // Captions repeat every 7000 items and every third name is "P&", which needs escaping. Each of
    // the 20000 items must still read back with its own texts in order.
    const auto caption = [](int i) { return "part <" + std::to_string(i % 7000) + ">"; };
    const auto name = [](int i) { return i % 3 == 0 ? std::string("P&") : "P" + std::to_string(i); };
    report.AddReportNode(Item(kReportLevel1, 0, "screen", 1));
    for (int i = 0; i < 20000; ++i)
        report.AddReportNode(Item(kReportLevel2, 0, caption(i), 1, name(i)));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(report.Text().c_str()));
    int i = 0;
    // pLevel[3] is the first screen after the two headers; XPath counts from 1.
    for (const pugi::xpath_node& item : doc.select_nodes("/Report/pLevel[3]/nLevel1")) {
        ASSERT_EQ(item.node().attribute("caption").value(), caption(i)) << i;
        ASSERT_EQ(item.node().attribute("PartName").value(), name(i)) << i;
        ++i;
    }
    EXPECT_EQ(i, 20000);
}

TEST_F(ReportFile, ItemsWithoutAParentItemAreNotStored) {
    CReportDocument report;
    report.InitReport(Root() / "a.hmp", Root() / "b");
    // A level 3 item before any level 2 has no parent and is dropped.
    report.AddReportNode(Item(kReportLevel3, 2, "no second level yet"));
    // Before any screen, a level 2 item is placed under the second header, pLevel[2].
    report.AddReportNode(Item(kReportLevel2, 0, "under the second header"));
    ASSERT_FALSE(report.SaveAs(Root() / "r.xml"));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((Root() / "r.xml").c_str()));
    EXPECT_EQ(doc.select_nodes("//nLevel2").size(), 0u);
    const pugi::xml_node level2 = doc.select_node("/Report/pLevel[2]/nLevel1").node();
    EXPECT_STREQ(level2.attribute("caption").value(), "under the second header");
    // Summary and Register follow the items even without FillResultList.
    EXPECT_STREQ(doc.document_element().last_child().name(), "Register");
}

TEST_F(ReportFile, RegisterMarkedAsModified) {
    CReportDocument report;
    report.InitReport(Root() / "a.hmp", Root() / "b");
    report.AddRegister("HSW12");
    // Marking HSW12 a second time overwrites its dstAddr; a register that was never added is
    // refused.
    EXPECT_TRUE(report.MarkRegisterModified("HSW12", "LW100"));
    EXPECT_TRUE(report.MarkRegisterModified("HSW12", "LW101"));
    EXPECT_FALSE(report.MarkRegisterModified("HSW13", "LW1"));
    const pugi::xml_node reg = report.RegisterNode().child("Reg");
    EXPECT_EQ(AttributeNames(reg), (std::vector<std::string>{"modify", "dstAddr"}));
    EXPECT_STREQ(reg.attribute("dstAddr").value(), "LW101");
}

// A finished conversion: source project, new project folder named like the converter names it, report.
class HistoryReport : public TestFolder {
protected:
    // Writes the source project and the new HMIProject.qx as files, since the replay checks both
    // on the disk; Put takes paths relative to Root(). The preamble adds twelve items, eleven at
    // level 1 and the eleventh (i == 10) at level 2, which gives 2 + 11 + 2 pLevels in all.
    fs::path MakeReport(const fs::path& source, const fs::path& newDir, int errors) {
        Put(source.lexically_relative(Root()), "<project/>");
        Put((newDir / "HMIProject.qx").lexically_relative(Root()), "<project/>");
        CReportDocument report;
        report.InitReport(source, newDir);
        for (int i = 0; i < 12; ++i) { // the preamble
            report.AddReportNode(Item(i == 10 ? kReportLevel2 : kReportLevel1, i == 10 ? 2 : 0, "pre"));
        }
        report.AddReportNode(Item(kReportLevel1, 0, "screen 1", 1));
        report.AddReportNode(Item(kReportLevel2, 1, "warned part", 1, "P"));
        report.AddReportNode(Item(kReportLevel3, 2, "error", 1, "P"));
        report.AddReportNode(Item(kReportLevel1, 0, "screen 2", 2));
        report.AddRegister("HSW12");
        report.AddRegister("HSW13");
        EXPECT_TRUE(report.MarkRegisterModified("HSW13", "LW7"));
        ConvertStatistics stats;
        stats.errorCount = static_cast<float>(errors);
        report.FillResultList(stats);
        EXPECT_FALSE(report.Save());
        return report.ReportPath();
    }
};

TEST_F(HistoryReport, StoredReportIsShownAgain) {
    const fs::path file = MakeReport(Root() / "src" / "Demo.hmp", Root() / "out" / "Demo_QX_20240101", 2);
    CReportDocument doc;
    CReportViews views;
    HistoryReportPaths paths;
    StatusPaneTexts panes;
    // 0 means the report loaded. The four paths are recovered from the header captions: the source
    // file and its folder, the new project folder and its parent.
    ASSERT_EQ(LoadHistoryReport(file, doc, views, paths, panes), 0);
    EXPECT_EQ(paths.sourcePrjFile, (Root() / "src" / "Demo.hmp").string());
    EXPECT_EQ(paths.sourceDir, (Root() / "src").string());
    EXPECT_EQ(paths.newProjectDir, (Root() / "out" / "Demo_QX_20240101").string());
    EXPECT_EQ(paths.targetParentDir, (Root() / "out").string());
    // The panes of the conversion: its Summary's counts, with the colon of the language.
    const bool english = GetLanguageTable().GetLanguageId() == 1;
    EXPECT_EQ(panes.warnings, english ? "Warnings: 1" : "警告：1");
    EXPECT_EQ(panes.errors, english ? "Errors: 2" : "错误：2");

    // The items are replayed as the conversion showed them: of the preamble only its last item, which the
    // next top-level item drops from the warnings and errors trees again.
    const auto caption = [](const CResultTree& tree) {
        std::vector<std::string> captions;
        for (const auto& row : tree.Rows())
            captions.emplace_back(tree.Caption(row));
        return captions;
    };
    EXPECT_EQ(caption(views.fullTree),
              (std::vector<std::string>{"pre", "screen 1", "warned part", "error", "screen 2"}));
    // The warnings tree keeps the path to the warning, the errors tree the path to the error.
    EXPECT_EQ(caption(views.warningsTree), (std::vector<std::string>{"screen 1", "warned part", "screen 2"}));
    EXPECT_EQ(caption(views.errorsTree),
              (std::vector<std::string>{"screen 1", "warned part", "error", "screen 2"}));

    // HSW12 was never marked, so it has an empty state and is not applied. HSW13 shows its new
    // address LW7, the STR_1071 state and Applied.
    ASSERT_EQ(views.registerRows.size(), 2u);
    EXPECT_EQ(views.registerRows[0].Address, "HSW12");
    EXPECT_EQ(views.registerRows[0].State, "");
    EXPECT_FALSE(views.registerRows[0].Applied);
    EXPECT_EQ(views.registerRows[1].NewAddress, "LW7");
    EXPECT_EQ(views.registerRows[1].State, LangText("STR_1071"));
    EXPECT_TRUE(views.registerRows[1].Applied);
    const auto& summary = views.summaryTree.Rows();
    // The summary tree has four rows; the first is captioned STR_1068 and the second sits at depth
    // 2.
    ASSERT_EQ(summary.size(), 4u);
    EXPECT_EQ(views.summaryTree.Caption(summary[0]), LangText("STR_1068"));
    EXPECT_EQ(summary[1].Depth, 2);
    // The stored document is not changed by the replay.
    EXPECT_EQ(doc.Document().select_nodes("/Report/pLevel").size(), 2u + 11u + 2u);
}

TEST_F(HistoryReport, OneErrorIsCountedAsAnyOther) {
    const fs::path file = MakeReport(Root() / "src" / "Demo.ump", Root() / "out" / "Demo_QX_1", 1);
    CReportDocument doc;
    CReportViews views;
    HistoryReportPaths paths;
    StatusPaneTexts panes;
    ASSERT_EQ(LoadHistoryReport(file, doc, views, paths, panes), 0);
    // A count of exactly one is shown with the same label as any other count.
    EXPECT_EQ(panes.errors, GetLanguageTable().GetLanguageId() == 1 ? "Errors: 1" : "错误：1");
}

// Folders named in CP936 bytes (made on Chinese Windows; 灌装 and 中文 written by hand): the report names
// them in text, and showing it again finds them on the disk and gives their paths there.
TEST_F(HistoryReport, FoldersNamedInCp936AreFoundAgain) {
    const fs::path sourceDir = Root() / "\xB9\xE0\xD7\xB0";
    const fs::path parent = Root() / "\xD6\xD0\xCE\xC4";
    // MakeReport builds the source folder and the new project's parent from CP936 byte names.
    const fs::path file = MakeReport(sourceDir / "Demo.hmp", parent / "Demo_QX_1", 0);
    pugi::xml_document stored;
    ASSERT_TRUE(stored.load_file(file.c_str()));
    const std::string caption = stored.select_node("//pLevel/@caption").attribute().value();
    // The stored caption names the source folder in UTF-8 text.
    EXPECT_NE(caption.find("/灌装/Demo.hmp"), std::string::npos) << caption;
    CReportDocument doc;
    CReportViews views;
    HistoryReportPaths paths;
    StatusPaneTexts panes;
    ASSERT_EQ(LoadHistoryReport(file, doc, views, paths, panes), 0);
    // The recovered paths are the byte names as they exist on the disk, not the text form found in
    // the report.
    EXPECT_EQ(paths.sourcePrjFile, (sourceDir / "Demo.hmp").string());
    EXPECT_EQ(paths.sourceDir, sourceDir.string());
    EXPECT_EQ(paths.newProjectDir, (parent / "Demo_QX_1").string());
    EXPECT_EQ(paths.targetParentDir, parent.string());
}

// Projects made under the other brand editions carry their own tag in the folder name.
TEST_F(HistoryReport, FoldersOfEveryBrandEditionAreShown) {
    for (const char* folder : {"Demo_TU40_3", "Demo_RZ_1"}) {
        // A folder tagged _TU40_n or _RZ_n is accepted like a _QX_n folder: the new project folder
        // and its parent are recovered from it.
        const fs::path file = MakeReport(Root() / "src" / "Demo.hmp", Root() / "out" / folder, 0);
        CReportDocument doc;
        CReportViews views;
        HistoryReportPaths paths;
        StatusPaneTexts panes;
        ASSERT_EQ(LoadHistoryReport(file, doc, views, paths, panes), 0) << folder;
        EXPECT_EQ(paths.newProjectDir, (Root() / "out" / folder).string());
        EXPECT_EQ(paths.targetParentDir, (Root() / "out").string());
    }
}

// The paths of a report are the system's own: a backslash in a folder's name is a character of that name,
// as it was when the project was made.
TEST_F(HistoryReport, ABackslashInAFolderNameIsNoSeparator) {
    const fs::path parent = Root() / "plant\\line";
    // Backslashes in folder names must stay ordinary characters when paths are split into folder
    // and parent.
    const fs::path file = MakeReport(parent / "sr\\c" / "A.hmp", parent / "sr\\c_QX_1", 0);
    CReportDocument doc;
    CReportViews views;
    HistoryReportPaths paths;
    StatusPaneTexts panes;
    ASSERT_EQ(LoadHistoryReport(file, doc, views, paths, panes), 0);
    EXPECT_EQ(paths.sourceDir, (parent / "sr\\c").string());
    EXPECT_EQ(paths.newProjectDir, (parent / "sr\\c_QX_1").string());
    EXPECT_EQ(paths.targetParentDir, parent.string());
}

TEST_F(HistoryReport, FailureCodes) {
    int reports = 0;
    // Writes r1.xml, r2.xml and so on, numbered in call order, so each case knows the exact file
    // its message must name. A caption's path is the text after a colon, and "no colon" captions
    // carry none.
    const auto withCaptions = [&](const std::string& first, const std::string& second) {
        return Put("r" + std::to_string(++reports) + ".xml", "<Report><pLevel caption=\"" + first +
                                                                 "\"/><pLevel caption=\"" + second +
                                                                 "\"/></Report>");
    };
    Put("src/a.hmp", "<project/>");
    Put("src/a.txt", "x");
    Put("out/A_QX_1/HMIProject.qx", "<project/>");
    Put("out/plain/HMIProject.qx", "<project/>");
    const std::string src = (Root() / "src/a.hmp").string();
    const std::string dst = (Root() / "out/A_QX_1/HMIProject.qx").string();
    const std::string unreadable = LangText("STR_1059") + ": ";
    const std::string looped = (Root() / "src/loop.hmp").string();
    // A symlink to itself fails to resolve with a too-many-levels error rather than being reported
    // as missing.
    fs::create_symlink("loop.hmp", looped);
    // Each failure is one message that names the file it is about: the report, or the project it names.
    struct Case {
        fs::path file;
        int result;
        std::string told;    // the message, or its start for a report that does not load
        bool reason = false; // followed by why the file did not load
    };
    // A FIFO or a folder in place of the stored report is a report that cannot be read, at once.
    ASSERT_EQ(::mkfifo((Root() / "fifo.xml").c_str(), 0600), 0);
    fs::create_directory(Root() / "folder.xml");
    Put("broken.xml", "<Report><pLevel caption=");
    // Codes as expected here: -1 for a report file that cannot be loaded, -2 and -3 for a target
    // or source caption without a colon, -4 for a source that is missing or cannot be looked at,
    // -5 for a source that is not a project file, and -8 for a new project folder named "plain"
    // with no converter tag.
    const Case cases[] = {
        {Root() / "missing.xml", -1, unreadable + (Root() / "missing.xml").string(), true},
        {Root() / "fifo.xml", -1, unreadable + (Root() / "fifo.xml").string(), true},
        {Root() / "folder.xml", -1, unreadable + (Root() / "folder.xml").string(), true},
        {Root() / "broken.xml", -1, unreadable + (Root() / "broken.xml").string(), true},
        {withCaptions("no colon", "x:" + dst), -2, unreadable + (Root() / "r1.xml").string()},
        {withCaptions("x:" + src, "no colon"), -3, unreadable + (Root() / "r2.xml").string()},
        {withCaptions("x:" + src + ".gone", "x:" + dst), -4, FormatLangText("STR_9860", src + ".gone")},
        {withCaptions("x:" + (Root() / "src/a.txt").string(), "x:" + dst), -5,
         LangText("STR_1016") + ": " + (Root() / "src/a.txt").string()},
        {withCaptions("x:" + src, "x:" + (Root() / "out/plain/HMIProject.qx").string()), -8,
         unreadable + (Root() / "r5.xml").string()},
        // A project that cannot be looked at is not called missing: the system's reason says why.
        {withCaptions("x:" + looped, "x:" + dst), -4,
         FormatLangText("STR_9863", looped, "Too many levels of symbolic links")},
    };
    for (const Case& c : cases) {
        CReportDocument doc;
        CReportViews views;
        HistoryReportPaths paths;
        StatusPaneTexts panes;
        EXPECT_EQ(LoadHistoryReport(c.file, doc, views, paths, panes), c.result) << c.file;
        std::string loadFailure;
        // OpenHistoryReport must agree with LoadHistoryReport on the code, and it also returns the
        // loader's own reason for a report that did not load.
        ASSERT_EQ(OpenHistoryReport(c.file, doc, paths, panes, &loadFailure), c.result) << c.file;
        const std::string told = HistoryReportFailureText(c.result, c.file, paths, loadFailure);
        if (!c.reason) {
            EXPECT_EQ(told, c.told);
            continue;
        }
        EXPECT_FALSE(loadFailure.empty()) << c.file;
        // For unreadable reports the loader's reason is appended in parentheses after the message.
        EXPECT_EQ(told, c.told + " (" + loadFailure + ")");
    }
}
