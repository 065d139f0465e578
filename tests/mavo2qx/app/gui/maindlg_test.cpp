// The main dialog: keys, enabling, the browse rules, the start's refusals, a real conversion through the
// worker thread, and the address update with its in-place edit.
#include "app/gui/treelistdisplay.h"
#include "foundation/datadirs.h"
#include "foundation/systemreason.h"
#include "foundation/tempdir.h"
#include "guitest.h"
#include "storedproject.h"
#include "support/convtest.h"
#include "support/opencount.h"

#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <fstream>
#include <pugixml.hpp>

namespace fs = std::filesystem;
using guitest::Cell;
using guitest::CTestDlg;
using guitest::StoredProject;
using guitest::WriteStoredProject;

namespace {

// The buttons the dialog enables and disables with its controls.
constexpr int kCommandButtons[] = {IDC_BUTTON_BROWSE_SRC, IDC_BUTTON_BROWSE_DST, IDC_BUTTON_START,
                                   IDC_BUTTON_PRJ_INFO,   IDC_BUTTON_HISTORY,    IDC_COMBO_MAVO_EDITOR,
                                   IDC_COMBO_QX_EDITOR};
// The buttons that work on a converted project (no editor is installed here, so the new project's editor
// button stays disabled throughout).
constexpr int kProjectButtons[] = {IDC_BUTTON_OPEN_REPORT, IDC_BUTTON_UPDATE_ADDR, IDC_BUTTON_OPEN_FOLDER};

class MainDlgTest : public ::testing::Test {
protected:
    convtest::TempFolder temp;
    std::unique_ptr<CTestDlg> dlg = std::make_unique<CTestDlg>();

    void SetUp() override { ASSERT_TRUE(dlg->OnInitDialog()); }

    bool Enabled(int id) const { return dlg->Control(id)->isEnabled(); }
    std::string Text(int id) const {
        if (auto* edit = qobject_cast<QLineEdit*>(dlg->Control(id)))
            return edit->text().toStdString();
        return qobject_cast<QLabel*>(dlg->Control(id))->text().toStdString();
    }
    void Click(int id) { qobject_cast<QPushButton*>(dlg->Control(id))->click(); }
};

TEST_F(MainDlgTest, SetUpShowsTheLanguageTextsAndTheSixPages) {
    EXPECT_EQ(qobject_cast<QPushButton*>(dlg->Control(IDC_BUTTON_START))->text().toStdString(),
              GetLanguageTable().GetDlgText("ProjectConversion", IDD_MAVO2QX_DIALOG, IDC_BUTTON_START));
    ASSERT_EQ(dlg->ResultTabs()->count(), 6);
    const char* labels[6] = {"STR_1066", "STR_1002", "STR_1003", "STR_1004", "STR_1067", "STR_1065"};
    for (int page = 0; page < 6; ++page)
        EXPECT_EQ(dlg->ResultTabs()->tabText(page).toStdString(), LangText(labels[page])) << page;
    EXPECT_EQ(dlg->ResultTabs()->widget(kPageRegisters), dlg->RegisterList());
    // The text page: its root and ten lines.
    const QAbstractItemModel& text = *dlg->ResultTree(kPageText)->TreeModel();
    const QModelIndex root = text.index(0, 0);
    ASSERT_TRUE(root.isValid());
    EXPECT_EQ(guitest::TextOf(root), LangText("STR_4000"));
    EXPECT_EQ(text.rowCount(root), 10);
    EXPECT_EQ(dlg->StatusPane(0)->text().toStdString(), LangText("STR_1003"));
    EXPECT_EQ(dlg->StatusPane(1)->text().toStdString(), LangText("STR_1004"));
    // Nothing converted yet.
    for (int id : kProjectButtons)
        EXPECT_FALSE(Enabled(id)) << id;
}

TEST_F(MainDlgTest, EnterDoesNothingInAnyControl) {
    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    for (int id : {IDC_BUTTON_START, IDC_BUTTON_BROWSE_SRC, IDC_EDIT_SRC_PATH, IDC_COMBO_QX_EDITOR}) {
        QWidget* control = dlg->Control(id);
        control->setFocus();
        QTest::keyClick(control, Qt::Key_Return);
        QTest::keyClick(control, Qt::Key_Enter);
        EXPECT_TRUE(dlg->isVisible()) << id;
    }
    QTest::keyClick(dlg->ResultTree(kPageAll), Qt::Key_Return);
    QTest::keyClick(dlg.get(), Qt::Key_Return);
    EXPECT_TRUE(dlg->isVisible());
    // Neither the start (it would say that no source was chosen) nor a browse button was pressed.
    EXPECT_TRUE(dlg->messages.empty());
    EXPECT_TRUE(dlg->questions.empty());
}

TEST_F(MainDlgTest, ControlsComeBackAfterAFailureButTheProjectButtons) {
    dlg->EnableControls(false);
    for (int id : kCommandButtons)
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_FALSE(Enabled(IDC_BUTTON_UPDATE_ADDR));
    EXPECT_FALSE(dlg->Control(IDC_PROGRESS)->isHidden());
    EXPECT_FALSE(dlg->Control(IDC_STATIC_PERCENT)->isHidden());

    dlg->OnConvertFailed("broken");
    for (int id : kCommandButtons)
        EXPECT_TRUE(Enabled(id)) << id;
    for (int id : kProjectButtons)
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(dlg->Control(IDC_PROGRESS)->isHidden());
    // The open buttons follow the editor lists, which are empty here.
    EXPECT_FALSE(Enabled(IDC_BUTTON_OPEN_PRJ));
    EXPECT_FALSE(Enabled(IDC_BUTTON_OPEN_NEW_PRJ));
    ASSERT_EQ(dlg->messages.size(), 1U);
    EXPECT_EQ(dlg->messages[0].text, "broken");
    EXPECT_EQ(dlg->messages[0].caption, "");
    EXPECT_EQ(dlg->messages[0].kind, MessageKind::Critical);

    // Without a text the general failure text is shown.
    dlg->OnConvertFailed("");
    EXPECT_EQ(dlg->messages.back().text, LangText("STR_1050"));

    dlg->OnProgress(42);
    EXPECT_EQ(qobject_cast<QProgressBar*>(dlg->Control(IDC_PROGRESS))->value(), 42);
    EXPECT_EQ(Text(IDC_STATIC_PERCENT), "42%");
}

TEST_F(MainDlgTest, BrowsingTheSourceProposesTheFolderBesideIt) {
    struct Case {
        const char* file;
        const char* newProjectDir; // "" when the fields keep their values
    };
    const Case cases[] = {
        {"/data/plant/Line1/Line1.hmp", "/data/plant"},
        {"/srv/Line1/Line1.ump", "/srv"},
        // A project folder directly under the root: no folder is proposed.
        {"/Line1/Line1.hmp", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        dlg->m_strNewPrjDir = dlg->m_strTargetDir = "/kept";
        dlg->chosenFile = c.file;
        Click(IDC_BUTTON_BROWSE_SRC);
        const std::string expected = *c.newProjectDir != '\0' ? c.newProjectDir : "/kept";
        EXPECT_EQ(dlg->m_strSrcPrjPath, c.file);
        EXPECT_EQ(dlg->m_strSrcDir, fs::path(c.file).parent_path().string());
        EXPECT_EQ(dlg->m_strNewPrjDir, expected);
        EXPECT_EQ(dlg->m_strTargetDir, expected);
        EXPECT_EQ(Text(IDC_EDIT_SRC_PATH), c.file);
        EXPECT_EQ(Text(IDC_EDIT_DST_DIR), expected);
        EXPECT_TRUE(Enabled(IDC_BUTTON_PRJ_INFO));
    }
    // Cancelling the chooser changes nothing.
    dlg->chosenFile.clear();
    Click(IDC_BUTTON_BROWSE_SRC);
    EXPECT_EQ(dlg->m_strSrcPrjPath, "/Line1/Line1.hmp");
}

TEST_F(MainDlgTest, ATargetFolderLosesOneTrailingSeparatorForTheNewProject) {
    dlg->chosenFolder = "/data/out/";
    Click(IDC_BUTTON_BROWSE_DST);
    EXPECT_EQ(dlg->m_strNewPrjDir, "/data/out");
    EXPECT_EQ(dlg->m_strTargetDir, "/data/out/");
    EXPECT_EQ(Text(IDC_EDIT_DST_DIR), "/data/out/");
}

TEST_F(MainDlgTest, TheStartRefusesWithoutCreatingAnything) {
    const fs::path out = temp.Path() / "out";
    fs::create_directory(out);
    const fs::path source = temp.Copy(fs::path(MAVO_SOURCE_DIR) / "examples" / "FillingLine");
    const std::string file = (source / "FillingLine.hmp").string();

    Click(IDC_BUTTON_START);
    ASSERT_EQ(dlg->messages.size(), 1U);
    EXPECT_EQ(dlg->messages[0].text, LangText("STR_1053"));
    EXPECT_EQ(dlg->messages[0].caption, LangText("STR_1043"));
    EXPECT_EQ(dlg->messages[0].kind, MessageKind::Warning);

    // Each refusal names the file it is about.
    dlg->ApplySourceFile((source / "missing.hmp").string());
    dlg->ApplyTargetFolder(out.string());
    Click(IDC_BUTTON_START);
    EXPECT_EQ(dlg->messages.back().text, LangText("STR_1048") + ": " + (source / "missing.hmp").string());
    // A FIFO is named for what it is, and never opened.
    ASSERT_EQ(::mkfifo((source / "fifo.hmp").c_str(), 0600), 0);
    dlg->ApplySourceFile((source / "fifo.hmp").string());
    Click(IDC_BUTTON_START);
    EXPECT_EQ(dlg->messages.back().text, LangText("STR_1096") + ": " + (source / "fifo.hmp").string());
    EXPECT_NE(LangText("STR_1096"), LangText("STR_1048"));

    // The user says no.
    dlg->ApplySourceFile(file);
    dlg->ApplyTargetFolder(out.string());
    dlg->answer = false;
    Click(IDC_BUTTON_START);
    EXPECT_EQ(dlg->questions.size(), 1U);
    EXPECT_EQ(dlg->messages.size(), 3U);

    // The source goes away while the user is asked.
    dlg->answer = true;
    dlg->onQuestion = [&] { fs::remove(file); };
    Click(IDC_BUTTON_START);
    EXPECT_EQ(dlg->messages.back().text, LangText("STR_1048") + ": " + file);
    EXPECT_EQ(dlg->messages.back().kind, MessageKind::Warning);
    dlg->onQuestion = nullptr;
    fs::copy_file(fs::path(MAVO_SOURCE_DIR) / "examples" / "FillingLine" / "FillingLine.hmp", file);

    // A folder for the new project that cannot take it is refused before the question, which would ask
    // about a conversion that cannot start.
    const fs::path notFolder = temp.Path() / "file";
    std::ofstream(notFolder) << "";
    fs::create_directory_symlink(source / "screens", temp.Path() / "link-into-source");
    struct TargetCase {
        const char* what;
        fs::path folder;
        std::string text;
        std::string caption;
    };
    const TargetCase targets[] = {
        {"missing", temp.Path() / "nowhere", LangText("STR_1057"), ""},
        {"no folder", notFolder, LangText("STR_9900"), LangText("STR_1043")},
        // The source project is only read.
        {"the source's own folder", source, LangText("STR_9902"), LangText("STR_1043")},
        {"inside the source", source / "screens", LangText("STR_9902"), LangText("STR_1043")},
        {"a link into the source", temp.Path() / "link-into-source", LangText("STR_9902"),
         LangText("STR_1043")},
    };
    for (const TargetCase& c : targets) {
        SCOPED_TRACE(c.what);
        dlg->questions.clear();
        dlg->ApplyTargetFolder(c.folder.string());
        Click(IDC_BUTTON_START);
        EXPECT_TRUE(dlg->questions.empty());
        EXPECT_EQ(dlg->messages.back().text, c.text + ": " + c.folder.string());
        EXPECT_EQ(dlg->messages.back().caption, c.caption);
        EXPECT_EQ(dlg->messages.back().kind, MessageKind::Warning);
    }

    EXPECT_TRUE(fs::is_empty(out));
    EXPECT_FALSE(dlg->IsWorkerRunning());
    EXPECT_TRUE(Enabled(IDC_BUTTON_START));
}

// Every item element of a report below `parent` in document order.
void CollectItems(pugi::xml_node parent, std::vector<pugi::xml_node>& items) {
    for (pugi::xml_node child : parent.children()) {
        const std::string_view name = child.name();
        if (name == "pLevel" || name == "nLevel1" || name == "nLevel2") {
            items.push_back(child);
            CollectItems(child, items);
        }
    }
}

std::vector<QModelIndex> Rows(const CTreeListDisplay* tree) {
    return guitest::ShownRows(*tree->TreeModel());
}

TEST_F(MainDlgTest, ConvertsTheSampleOnTheWorkerAndFillsTheViews) {
    const fs::path out = temp.Path() / "out";
    fs::create_directory(out);
    const fs::path source = temp.Copy(fs::path(MAVO_SOURCE_DIR) / "examples" / "FillingLine");
    const fs::path file = source / "FillingLine.hmp";
    dlg->ApplySourceFile(file.string());
    dlg->ApplyTargetFolder(out.string());
    QSignalSpy progress(qobject_cast<QProgressBar*>(dlg->Control(IDC_PROGRESS)), &QProgressBar::valueChanged);
    convtest::OpenCounter sourceOpens(source);
    ASSERT_TRUE(sourceOpens.Watching());

    Click(IDC_BUTTON_START);
    ASSERT_TRUE(dlg->messages.empty()) << dlg->messages[0].text;
    // While it runs nothing can be started.
    EXPECT_FALSE(Enabled(IDC_BUTTON_START));
    ASSERT_TRUE(dlg->WaitForWorker());
    ASSERT_TRUE(dlg->messages.empty()) << dlg->messages[0].text;
    // The project file was read once, for the question and the conversion both.
    EXPECT_EQ(sourceOpens.Take()["FillingLine.hmp"], 1);

    const fs::path project = out / "FillingLine_QX_1";
    pugi::xml_document sourceDoc;
    ASSERT_TRUE(sourceDoc.load_file(file.c_str()));
    pugi::xml_document targetDoc;
    ASSERT_TRUE(targetDoc.load_file((project / "HMIProject.qx").c_str()));
    // The confirmation named both panel models.
    ASSERT_EQ(dlg->questions.size(), 1U);
    EXPECT_NE(dlg->questions[0].find(sourceDoc.select_node("/project/HmiSet/@Type").attribute().value()),
              std::string::npos);
    EXPECT_NE(dlg->questions[0].find(targetDoc.select_node("/project/HmiSet/@Type").attribute().value()),
              std::string::npos);
    EXPECT_EQ(dlg->m_strNewPrjDir, project.string());

    pugi::xml_document report;
    ASSERT_TRUE(report.load_file((project / "ReportFile" / "Report.xml").c_str()));
    const pugi::xml_node root = report.child("Report");
    std::vector<pugi::xml_node> items;
    CollectItems(root, items);
    // The two headers and the first eleven items of the conversion are shown in no view.
    ASSERT_GT(items.size(), 13U);
    const std::vector<QModelIndex> full = Rows(dlg->ResultTree(kPageAll));
    ASSERT_EQ(full.size(), items.size() - 13);
    for (std::size_t i = 0; i < full.size(); ++i)
        ASSERT_EQ(guitest::TextOf(full[i]), items[i + 13].attribute("caption").value()) << i;

    // The closing item enters the filtered trees: it is the last top-level row of both.
    for (int page : {kPageWarnings, kPageErrors}) {
        const QAbstractItemModel& tree = *dlg->ResultTree(page)->TreeModel();
        ASSERT_GT(tree.rowCount(), 0) << page;
        EXPECT_EQ(guitest::TextOf(tree.index(tree.rowCount() - 1, 0)), LangText("STR_1028"));
    }
    // Every error of the report from the twelfth item on is in the errors tree, and nothing red besides.
    std::size_t redItems = 0;
    for (std::size_t i = 13; i < items.size(); ++i) {
        const int type = items[i].attribute("ErrorType").as_int();
        redItems += type == 2 || type == 4 || type == 5;
    }
    std::size_t redRows = 0;
    for (const QModelIndex& row : Rows(dlg->ResultTree(kPageErrors)))
        redRows += CTreeListDisplay::ItemColour(row, 1) == kReportRed;
    EXPECT_EQ(redRows, redItems);

    // The summary: its root and one line per Info of the saved report.
    const QAbstractItemModel& summaryPage = *dlg->ResultTree(kPageSummary)->TreeModel();
    const QModelIndex summary = summaryPage.index(0, 0);
    ASSERT_TRUE(summary.isValid());
    EXPECT_EQ(guitest::TextOf(summary), LangText("STR_1068"));
    std::vector<std::string> lines;
    for (pugi::xml_node info : root.child("Summary").children("Info"))
        lines.emplace_back(info.text().get());
    ASSERT_EQ(summaryPage.rowCount(summary), static_cast<int>(lines.size()));
    for (int i = 0; i < summaryPage.rowCount(summary); ++i)
        EXPECT_EQ(guitest::TextOf(summaryPage.index(i, 0, summary)), lines[i]);
    EXPECT_EQ(dlg->StatusPane(0)->text().toStdString(),
              FormatLangText("STR_1063", root.child("Summary").attribute("Alarm").as_double()));
    EXPECT_EQ(dlg->StatusPane(1)->text().toStdString(),
              FormatLangText("STR_1064", root.child("Summary").attribute("Error").as_double()));

    // The register list holds the report's registers.
    std::vector<std::string> registers;
    for (pugi::xml_node reg : root.child("Register").children("Reg"))
        registers.emplace_back(reg.text().get());
    ASSERT_EQ(dlg->RegisterList()->rowCount(), static_cast<int>(registers.size()));
    for (int row = 0; row < dlg->RegisterList()->rowCount(); ++row)
        EXPECT_EQ(dlg->RegisterList()->item(row, 1)->text().toStdString(), registers[row]);

    // After a success every control comes back, those that work on the project too; the progress has
    // reached 100.
    for (int id : kCommandButtons)
        EXPECT_TRUE(Enabled(id)) << id;
    for (int id : kProjectButtons)
        EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_TRUE(dlg->Control(IDC_PROGRESS)->isHidden());
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.back().at(0).toInt(), 100);

    // The conversion is in the history.
    pugi::xml_document history;
    ASSERT_TRUE(history.load_file((GetStateDir() / "ConverHistory.xml").c_str()));
    bool recorded = false;
    for (pugi::xml_node prj : history.child("historyTable").children("Prj"))
        recorded |= prj.attribute("SrcPrjPath").value() == file.string() &&
                    prj.attribute("DstPrjPath").value() == project.string();
    EXPECT_TRUE(recorded);
}

// A conversion that fails on the worker leaves no project folder and no history record of a project; the
// dialog shows why and has no new project to open.
TEST_F(MainDlgTest, AFailedConversionLeavesNothing) {
    const fs::path out = temp.Path() / "out";
    fs::create_directory(out);
    const fs::path source = temp.Copy(fs::path(MAVO_SOURCE_DIR) / "examples" / "FillingLine");
    fs::remove(source / "screens" / "3.hsc");
    dlg->ApplySourceFile((source / "FillingLine.hmp").string());
    dlg->ApplyTargetFolder(out.string());
    Click(IDC_BUTTON_START);
    ASSERT_TRUE(dlg->WaitForWorker());
    ASSERT_EQ(dlg->messages.size(), 1U);
    // The message names the file that did not load and why.
    const std::string missing = SystemReason(std::make_error_code(std::errc::no_such_file_or_directory));
    EXPECT_EQ(dlg->messages[0].text,
              LangText("STR_1070") + " (" + (source / "screens" / "3.hsc").string() + ": " + missing + ")");
    EXPECT_TRUE(fs::is_empty(out));
    EXPECT_TRUE(dlg->m_strNewPrjDir.empty());
    // The attempt is in the history as failed, with its reason, and names no project.
    pugi::xml_document history;
    history.load_file((GetStateDir() / "ConverHistory.xml").c_str());
    const pugi::xml_node record = history.child("historyTable").child("Prj");
    EXPECT_STREQ(record.attribute("Result").value(), "failed");
    const std::string reason = record.attribute("Reason").value();
    EXPECT_EQ(reason.rfind(LangText("STR_1070"), 0), 0U) << reason;
    EXPECT_NE(reason.find((source / "screens" / "3.hsc").string() + ": " + missing), std::string::npos)
        << reason;
    EXPECT_STREQ(record.attribute("DstPrjPath").value(), "");
    EXPECT_FALSE(record.next_sibling("Prj"));
}

// What the dialog shows of a converted project (here a stored report shown again) belongs to that project:
// choosing another source project clears it.
TEST_F(MainDlgTest, ANewSourceClearsTheConvertedProject) {
    const StoredProject stored = WriteStoredProject(temp.Path());
    // Errors enough for the status panes to count them.
    std::string report = convtest::ReadText(stored.reportCopy);
    report.replace(report.find("Error=\"1\""), 9, "Error=\"5\"");
    guitest::WriteFile(stored.reportCopy, report);
    dlg->LoadHistoryReport(stored.reportCopy);
    ASSERT_NE(dlg->StatusPane(1)->text().toStdString(), LangText("STR_1004"));
    ASSERT_EQ(Text(IDC_EDIT_NEW_PRJ), stored.projectDir.string());
    for (int id : kProjectButtons)
        ASSERT_TRUE(Enabled(id)) << id;
    ASSERT_GT(dlg->RegisterList()->rowCount(), 0);
    ASSERT_GT(dlg->ResultTree(kPageAll)->TreeModel()->rowCount(), 0);

    dlg->chosenFile = (temp.Path() / "Other" / "Other.hmp").string();
    Click(IDC_BUTTON_BROWSE_SRC);
    EXPECT_EQ(Text(IDC_EDIT_NEW_PRJ), "");
    for (int id : kProjectButtons)
        EXPECT_FALSE(Enabled(id)) << id;
    for (int page : {kPageSummary, kPageAll, kPageWarnings, kPageErrors})
        EXPECT_EQ(dlg->ResultTree(page)->TreeModel()->rowCount(), 0) << page;
    EXPECT_EQ(dlg->RegisterList()->rowCount(), 0);
    EXPECT_EQ(dlg->StatusPane(0)->text().toStdString(), LangText("STR_1003"));
    EXPECT_EQ(dlg->StatusPane(1)->text().toStdString(), LangText("STR_1004"));
}

// A stored report whose projects are gone says which one, by its path.
TEST_F(MainDlgTest, AStoredReportNamesTheProjectThatIsGone) {
    const StoredProject stored = WriteStoredProject(temp.Path());
    const std::string sourceGone = FormatLangText("STR_9860", stored.sourceFile.string());
    const std::string targetGone = FormatLangText("STR_9861", (stored.projectDir / "HMIProject.qx").string());
    struct Case {
        const char* what;
        bool removeSource;
        bool removeTarget;
        std::string expected;
    };
    const Case cases[] = {
        {"source", true, false, sourceGone},
        {"new project", false, true, targetGone},
        {"both", true, true, sourceGone + "\n" + targetGone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteStoredProject(temp.Path());
        if (c.removeSource)
            fs::remove(stored.sourceFile);
        if (c.removeTarget)
            fs::remove(stored.projectDir / "HMIProject.qx");
        dlg->messages.clear();
        EXPECT_EQ(dlg->LoadHistoryReport(stored.reportCopy), -4);
        ASSERT_EQ(dlg->messages.size(), 1U);
        EXPECT_EQ(dlg->messages[0].text, c.expected);
        EXPECT_EQ(dlg->messages[0].caption, LangText("STR_1043"));
        EXPECT_EQ(dlg->messages[0].kind, MessageKind::Warning);
    }
}

TEST_F(MainDlgTest, AStoredReportIsShownAndItsAddressesUpdated) {
    const StoredProject stored = WriteStoredProject(temp.Path());
    EXPECT_EQ(dlg->LoadHistoryReport(stored.reportCopy), -10); // no editor is installed here
    EXPECT_EQ(dlg->m_strSrcPrjPath, stored.sourceFile.string());
    EXPECT_EQ(dlg->m_strNewPrjDir, stored.projectDir.string());
    EXPECT_EQ(dlg->m_strTargetDir, (temp.Path() / "plant").string());
    // The panes count as those of a conversion do; the preamble is in no tree.
    EXPECT_EQ(dlg->StatusPane(0)->text().toStdString(), FormatLangText("STR_1063", 3.0));
    EXPECT_EQ(dlg->StatusPane(1)->text().toStdString(), FormatLangText("STR_1064", 1.0));
    EXPECT_EQ(guitest::TextOf(dlg->ResultTree(kPageAll)->TreeModel()->index(0, 0)), "screen 1");
    const QAbstractItemModel& summary = *dlg->ResultTree(kPageSummary)->TreeModel();
    EXPECT_EQ(summary.rowCount(summary.index(0, 0)), 2);
    EXPECT_TRUE(Enabled(IDC_BUTTON_OPEN_REPORT));
    EXPECT_TRUE(Enabled(IDC_BUTTON_UPDATE_ADDR));

    QTableWidget* list = dlg->RegisterList();
    ASSERT_EQ(list->rowCount(), 7);
    EXPECT_EQ(Cell(list, 2, 2), "LW7");
    EXPECT_EQ(Cell(list, 2, 3), LangText("STR_1071"));

    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    dlg->SetActiveTab(kPageRegisters);
    QLineEdit* edit = dlg->AddrEdit();
    const auto typeInto = [&](int row, const char* keys) {
        emit list->cellDoubleClicked(row, 2);
        ASSERT_TRUE(edit->isVisible()) << row;
        edit->clear();
        QTest::keyClicks(edit, keys);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_FALSE(edit->isVisible());
    };
    // Only letters, digits and "." are taken.
    typeInto(1, "LW1");
    typeInto(3, "L-W 3");
    EXPECT_EQ(Cell(list, 3, 2), "LW3");
    typeInto(4, "LW4");
    typeInto(6, "LW6");
    // A pasted text is cleaned, on the clipboard too.
    emit list->cellDoubleClicked(5, 2);
    QGuiApplication::clipboard()->setText("L W#5");
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "LW5");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "LW5");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(Cell(list, 5, 2), "LW5");
    // An applied row cannot be edited again.
    emit list->cellDoubleClicked(2, 2);
    EXPECT_FALSE(edit->isVisible());

    QSignalSpy progress(qobject_cast<QProgressBar*>(dlg->Control(IDC_PROGRESS)), &QProgressBar::valueChanged);
    Click(IDC_BUTTON_UPDATE_ADDR);
    ASSERT_EQ(dlg->questions.size(), 1U);
    EXPECT_EQ(dlg->questions[0], LangText("STR_1072"));
    ASSERT_TRUE(dlg->WaitForWorker());
    EXPECT_TRUE(dlg->messages.empty());

    // Four registers (HSW12 of the later row, 14, 15, 16): the marking sends 91, 93, 95, 97, then 98, 100.
    std::vector<int> values;
    for (const QList<QVariant>& signal : progress)
        values.push_back(signal.at(0).toInt());
    ASSERT_GE(values.size(), 7U);
    EXPECT_EQ(std::vector<int>(values.end() - 7, values.end()),
              (std::vector<int>{90, 91, 93, 95, 97, 98, 100}));

    // HSW15 is in no file of the project: it is not marked applied, the list says so, and it can be
    // edited again.
    const std::string applied = LangText("STR_1071");
    const std::string notFound = LangText("STR_9416");
    const std::string states[7] = {"", "", applied, applied, notFound, applied, applied};
    for (int row = 0; row < 7; ++row)
        EXPECT_EQ(Cell(list, row, 3), states[row]) << row;
    EXPECT_NE(notFound, applied);
    EXPECT_TRUE(Enabled(IDC_BUTTON_UPDATE_ADDR));
    emit list->cellDoubleClicked(4, 2);
    EXPECT_TRUE(edit->isVisible());
    QTest::keyClick(edit, Qt::Key_Return);

    // The project's own report records the new addresses by position; the loaded copy stays as it was.
    pugi::xml_document report;
    ASSERT_TRUE(report.load_file((stored.projectDir / "ReportFile" / "Report.xml").c_str()));
    std::vector<std::string> marks;
    for (pugi::xml_node reg : report.child("Report").child("Register").children("Reg"))
        marks.push_back(std::string(reg.text().get()) + "=" + reg.attribute("dstAddr").value() + "/" +
                        reg.attribute("modify").value());
    EXPECT_EQ(marks, (std::vector<std::string>{"HSW10=/", "HSW12=/", "HSW13=LW7/1", "HSW14=LW3/1", "HSW15=/",
                                               "HSW16=LW5/1", "HSW12=LW6/1"}));
    EXPECT_EQ(convtest::ReadText(stored.reportCopy).find("LW3"), std::string::npos);
    // The screen uses the new addresses.
    EXPECT_EQ(convtest::ReadText(stored.projectDir / "screens" / "1.hsc"),
              R"(<ScrInfo><P A="LW6"/><P A="HSW13"/><P A="LW3"/><P A="LW5"/></ScrInfo>)");
}

TEST_F(MainDlgTest, ANewAddressThatBreaksTheAddressRulesIsRefusedWhenApplied) {
    // A middle-click paste passes the edit's filter: the text is checked again when the update runs.
    const StoredProject stored = WriteStoredProject(temp.Path());
    dlg->LoadHistoryReport(stored.reportCopy);
    QTableWidget* list = dlg->RegisterList();
    list->setItem(3, 2, new QTableWidgetItem("/home/user/HSW14"));
    list->setItem(5, 2, new QTableWidgetItem("LW16"));
    dlg->SetActiveTab(kPageRegisters);
    Click(IDC_BUTTON_UPDATE_ADDR);
    ASSERT_TRUE(dlg->WaitForWorker());
    EXPECT_EQ(Cell(list, 3, 3), LangText("STR_9417"));
    EXPECT_NE(LangText("STR_9417"), LangText("STR_1071"));
    EXPECT_EQ(Cell(list, 5, 3), LangText("STR_1071"));
    EXPECT_EQ(convtest::ReadText(stored.projectDir / "screens" / "1.hsc"),
              R"(<ScrInfo><P A="HSW12"/><P A="HSW13"/><P A="HSW14"/><P A="LW16"/></ScrInfo>)");
    pugi::xml_document report;
    ASSERT_TRUE(report.load_file((stored.projectDir / "ReportFile" / "Report.xml").c_str()));
    EXPECT_FALSE(report.select_node("/Report/Register/Reg[4]/@modify"));
    EXPECT_STREQ(report.select_node("/Report/Register/Reg[6]/@dstAddr").attribute().value(), "LW16");
}

TEST_F(MainDlgTest, TheUpdateButtonWorksOnTheRegisterPageOnly) {
    const StoredProject stored = WriteStoredProject(temp.Path());
    dlg->LoadHistoryReport(stored.reportCopy);
    dlg->RegisterList()->item(0, 2)->setText("LW1");
    // Elsewhere the button shows the register page and says how a new address is typed.
    dlg->SetActiveTab(kPageAll);
    Click(IDC_BUTTON_UPDATE_ADDR);
    EXPECT_TRUE(dlg->questions.empty());
    ASSERT_EQ(dlg->messages.size(), 1U);
    EXPECT_EQ(dlg->messages[0].text, LangText("STR_9877"));
    EXPECT_EQ(dlg->ResultTabs()->currentIndex(), kPageRegisters);
    // The cells of a new address say it too.
    EXPECT_EQ(dlg->RegisterList()->item(1, 2)->toolTip().toStdString(), LangText("STR_9879"));
    EXPECT_EQ(dlg->RegisterList()->horizontalHeaderItem(2)->toolTip().toStdString(), LangText("STR_9879"));
    // An applied register takes no new address: its cell does not invite one.
    EXPECT_TRUE(dlg->RegisterList()->item(2, 2)->toolTip().isEmpty());
    // On its page, the user still says no: nothing is changed.
    dlg->answer = false;
    Click(IDC_BUTTON_UPDATE_ADDR);
    EXPECT_EQ(dlg->questions.size(), 1U);
    EXPECT_FALSE(dlg->IsWorkerRunning());
    EXPECT_EQ(Cell(dlg->RegisterList(), 0, 3), "");
    // Without a new address there is nothing to update: how to type one is said.
    dlg->RegisterList()->item(0, 2)->setText("");
    Click(IDC_BUTTON_UPDATE_ADDR);
    EXPECT_EQ(dlg->questions.size(), 1U);
    EXPECT_EQ(dlg->messages.back().text, LangText("STR_9878"));
}

} // namespace
