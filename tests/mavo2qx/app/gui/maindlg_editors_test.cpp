// The editor, report, history and source-information buttons of the main dialog, with the editors of a
// hand-made Wine prefix and the programs they would start recorded instead of started.
#include "app/core/history.h"
#include "app/core/historylock.h"
#include "app/core/winereg.h"
#include "app/gui/guitest.h"
#include "app/gui/hismsgdisplaydlg.h"
#include "drawntexts.h"
#include "foundation/systemreason.h"
#include "foundation/test_folder.h"
#include "support/readonlyfolder.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Runs `act` once the history window is shown: the history is read first, while the event loop turns.
void WhenHistoryShown(std::function<void(CHisMsgDisplayDlg& history)> act) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act = std::move(act)] {
        auto* history = qobject_cast<CHisMsgDisplayDlg*>(QApplication::activeModalWidget());
        if (history == nullptr)
            return;
        poll->stop();
        poll->deleteLater();
        act(*history);
    });
    poll->start(10);
}

// Once the history dialog is shown: `before` (a deletion, say), then a double-click on the first entry.
void OpenFirstHistoryEntryWhenShown(void (*before)(CHisMsgDisplayDlg& history) = nullptr) {
    WhenHistoryShown([before](CHisMsgDisplayDlg& history) {
        if (before != nullptr)
            before(history);
        history.OnNMDblclkListHistory(history.List()->topLevelItem(0));
        if (history.isVisible())
            history.reject();
    });
}

class EditorButtonsTest : public TestFolder {
protected:
    void SetUp() override {
        TestFolder::SetUp();
        Put("pfx/system.reg", guitest::kEditorsSystemReg);
        for (const char* file : {"Mavo/Mimic.exe", "Mavo/Desk.exe", "MavoU/Mimic/Mimic.exe", "MavoU/Desk.exe",
                                 "QX/PanelRt.exe", "QX/PanelDesk.exe"})
            Put(fs::path("pfx/drive_c") / file, "");
        m_prefix = fs::canonical(Root() / "pfx");
        // Only the test's prefix is searched: no ~/.wine of the user running the tests.
        m_home.emplace("HOME", Root().string());
        m_winePrefix.emplace("WINEPREFIX", m_prefix.string());
        dlg = std::make_unique<guitest::CSpawnTestDlg>();
        ASSERT_TRUE(dlg->OnInitDialog());
    }
    void TearDown() override {
        dlg.reset();
        m_winePrefix.reset();
        m_home.reset();
    }

    QComboBox* Combo(int id) const { return qobject_cast<QComboBox*>(dlg->Control(id)); }
    // The entries of a list that can be chosen: the editors it offers.
    std::vector<std::string> Entries(int id) const {
        std::vector<std::string> entries;
        const QAbstractItemModel& model = *Combo(id)->model();
        for (int i = 0; i < Combo(id)->count(); ++i)
            if (model.flags(model.index(i, 0)) & Qt::ItemIsEnabled)
                entries.push_back(Combo(id)->itemText(i).toStdString());
        return entries;
    }
    std::string Program(const char* relative) const { return (m_prefix / "drive_c" / relative).string(); }

    fs::path m_prefix;
    std::optional<guitest::ScopedEnv> m_home;
    std::optional<guitest::ScopedEnv> m_winePrefix;
    std::unique_ptr<guitest::CSpawnTestDlg> dlg;
};

TEST_F(EditorButtonsTest, EditorListsFollowTheSourceProject) {
    EXPECT_EQ(Entries(IDC_COMBO_MAVO_EDITOR), (std::vector<std::string>{Program("Mavo/Desk.exe")}));
    EXPECT_EQ(Entries(IDC_COMBO_QX_EDITOR), (std::vector<std::string>{Program("QX/PanelDesk.exe")}));
    EXPECT_EQ(Combo(IDC_COMBO_QX_EDITOR)->currentIndex(), 0);

    dlg->ApplySourceFile((Root() / "P/B.ump").string());
    EXPECT_EQ(Entries(IDC_COMBO_MAVO_EDITOR), (std::vector<std::string>{Program("MavoU/Desk.exe")}));
    dlg->ApplySourceFile((Root() / "P/C.HMP").string());
    EXPECT_TRUE(Entries(IDC_COMBO_MAVO_EDITOR).empty());

    // No editor chosen: the open button does nothing.
    Put("P/C.HMP", "<project/>");
    dlg->OnBnClickedButtonOpenPrj();
    EXPECT_TRUE(dlg->started.empty());
    EXPECT_TRUE(dlg->messages.empty());
}

TEST_F(EditorButtonsTest, OpenTheProjectsInTheirEditorsUnderWine) {
    const fs::path source = Put("My Projects/A/A.hmp", "<project/>");
    dlg->ApplySourceFile(source.string());
    dlg->OnBnClickedButtonOpenPrj();
    ASSERT_EQ(dlg->started.size(), 1U);
    EXPECT_EQ(dlg->started[0].Program, "wine");
    EXPECT_EQ(dlg->started[0].Args,
              (std::vector<std::string>{Program("Mavo/Desk.exe"), UnixToWindowsPath(source)}));
    EXPECT_EQ(dlg->started[0].Env,
              (std::vector<std::pair<std::string, std::string>>{{"WINEPREFIX", m_prefix.string()}}));

    fs::create_directories(Root() / "My Projects/A_QX_1");
    dlg->m_shownNewPrjDir = (Root() / "My Projects/A_QX_1").string();
    dlg->OnBnClickedButtonOpenNewPrj();
    ASSERT_EQ(dlg->started.size(), 2U);
    EXPECT_EQ(dlg->started[1].Args,
              (std::vector<std::string>{Program("QX/PanelDesk.exe"),
                                        UnixToWindowsPath(Root() / "My Projects/A_QX_1/HMIProject.qx")}));
    EXPECT_TRUE(dlg->messages.empty());

    // What goes wrong is said.
    dlg->startError = std::make_error_code(std::errc::no_such_file_or_directory);
    dlg->OnBnClickedButtonOpenNewPrj();
    dlg->m_shownNewPrjDir = (Root() / "gone").string();
    dlg->OnBnClickedButtonOpenNewPrj();
    fs::remove(source);
    dlg->OnBnClickedButtonOpenPrj();
    const std::vector<std::string> expected{
        FormatLangText("STR_9856", FormatLangText("STR_9859", "wine", SystemReason(dlg->startError)),
                       Program("QX/PanelDesk.exe"), (Root() / "My Projects/A_QX_1/HMIProject.qx").string()),
        LangText("STR_1049"), LangText("STR_1048") + ": " + source.string()};
    ASSERT_EQ(dlg->messages.size(), 3U);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(dlg->messages[i].text, expected[i]);
        EXPECT_EQ(dlg->messages[i].caption, LangText("STR_1043"));
    }
}

// The buttons of the editors and of the source project, as a new user meets them: each is enabled when it
// can do its work, and a press that cannot says why. An editor whose program is gone from its prefix is
// named in its list, never offered.
TEST_F(EditorButtonsTest, EachButtonSaysWhatItDoes) {
    const fs::path hmp = Put("P/A/A.hmp", R"(<project><HmiSet Type="MAVO 7"/></project>)");
    const fs::path ump = Put("P/B/B.ump", R"(<project><HmiSet Type="MAVO 7"/></project>)");
    const fs::path broken = Put("P/C/C.hmp", "<project><HmiSet");
    const fs::path gone = Root() / "P/D/D.hmp";
    const std::string none = LangText("STR_1053");
    struct Case {
        const char* what;
        std::function<void()> arrange; // before the dialog is made
        fs::path source;               // chosen with the browse button; empty: none
        int press;                     // the button pressed, 0 for none
        bool openPrj;                  // 1018 enabled once the source is chosen
        std::string said;              // what the press says (empty: nothing)
        std::string mavoPlaceholder;   // what the Mavo list shows without an entry
        std::string mavoTip;           // the Mavo list's tooltip: the editor offered, or why none is
    };
    const std::string missingHmp = FormatLangText("STR_9875", Program("Mavo/Desk.exe"));
    const std::string missingUmp = FormatLangText("STR_9875", Program("MavoU/Desk.exe"));
    const std::string hmpEditor = Program("Mavo/Desk.exe");
    const Case cases[] = {
        {"nothing chosen: the information", [] {}, {}, IDC_BUTTON_PRJ_INFO, false, none, "", hmpEditor},
        {"nothing chosen: the start", [] {}, {}, IDC_BUTTON_START, false, none, "", hmpEditor},
        {"a *.hmp project and its editor", [] {}, hmp, IDC_BUTTON_OPEN_PRJ, true, "", "", hmpEditor},
        {"a *.ump project and its editor", [] {}, ump, IDC_BUTTON_OPEN_PRJ, true, "", "",
         Program("MavoU/Desk.exe")},
        {"the editor's program is gone", [&] { fs::remove(Program("Mavo/Desk.exe")); }, hmp, 0, false, "",
         missingHmp, missingHmp},
        {"the *.ump editor's program is gone", [&] { fs::remove(Program("MavoU/Desk.exe")); }, ump, 0, false,
         "", missingUmp, missingUmp},
        {"a project file that is gone: the editor", [] {}, gone, IDC_BUTTON_OPEN_PRJ, true,
         LangText("STR_1048") + ": " + gone.string(), "", hmpEditor},
        {"a project file that is gone: the information", [] {}, gone, IDC_BUTTON_PRJ_INFO, true,
         LangText("STR_1048") + ": " + gone.string(), "", hmpEditor},
        {"a project file that cannot be read", [] {}, broken, IDC_BUTTON_PRJ_INFO, true,
         LangText("STR_1016") + ": " + broken.string(), "", hmpEditor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* file : {"Mavo/Desk.exe", "MavoU/Desk.exe"})
            Put(fs::path("pfx/drive_c") / file, "");
        c.arrange();
        dlg = std::make_unique<guitest::CSpawnTestDlg>();
        ASSERT_TRUE(dlg->OnInitDialog());
        // Nothing to open before a project is chosen.
        EXPECT_FALSE(dlg->Control(IDC_BUTTON_OPEN_PRJ)->isEnabled());
        if (!c.source.empty())
            dlg->ApplySourceFile(c.source.string());
        EXPECT_EQ(dlg->Control(IDC_BUTTON_OPEN_PRJ)->isEnabled(), c.openPrj);
        // Once a project is chosen, the list offers the editors that can open it.
        if (!c.source.empty()) {
            EXPECT_EQ(!Entries(IDC_COMBO_MAVO_EDITOR).empty(), c.openPrj);
        }
        EXPECT_EQ(Combo(IDC_COMBO_MAVO_EDITOR)->placeholderText().toStdString(), c.mavoPlaceholder);
        EXPECT_EQ(Combo(IDC_COMBO_MAVO_EDITOR)->toolTip().toStdString(), c.mavoTip);
        EXPECT_TRUE(dlg->Control(IDC_BUTTON_PRJ_INFO)->isEnabled());
        if (c.press != 0)
            qobject_cast<QPushButton*>(dlg->Control(c.press))->click();
        if (c.said.empty()) {
            EXPECT_TRUE(dlg->messages.empty()) << dlg->messages[0].text;
        } else {
            ASSERT_EQ(dlg->messages.size(), 1U);
            EXPECT_EQ(dlg->messages[0].text, c.said);
            EXPECT_EQ(dlg->messages[0].kind, MessageKind::Warning);
        }
        // Only an editor that is there is started.
        EXPECT_EQ(dlg->started.size(), c.press == IDC_BUTTON_OPEN_PRJ && c.said.empty() ? 1U : 0U);
    }
}

// The QX editor whose program is gone is named in its list and not offered: a converted project has no
// editor to open it in.
TEST_F(EditorButtonsTest, AQxEditorWithoutItsProgramIsNotOffered) {
    fs::remove(Program("QX/PanelDesk.exe"));
    dlg = std::make_unique<guitest::CSpawnTestDlg>();
    ASSERT_TRUE(dlg->OnInitDialog());
    EXPECT_TRUE(Entries(IDC_COMBO_QX_EDITOR).empty());
    // Without PanelDesk.exe the installation's editor is its Desk.exe, which is not there either.
    EXPECT_EQ(Combo(IDC_COMBO_QX_EDITOR)->placeholderText().toStdString(),
              FormatLangText("STR_9875", Program("QX/Desk.exe")));
    fs::create_directories(Root() / "P/A_QX_1");
    dlg->m_shownNewPrjDir = (Root() / "P/A_QX_1").string();
    dlg->EnableControls(true);
    EXPECT_FALSE(dlg->Control(IDC_BUTTON_OPEN_NEW_PRJ)->isEnabled());
}

// An editor whose program is gone is named in its list beside an editor that is offered: below it in the
// open list, where it is read without a tooltip (a touch panel shows none), drawn as what cannot be chosen,
// and neither a tap nor a key chooses it.
TEST_F(EditorButtonsTest, AnEditorWithoutItsProgramIsNamedInItsListBesideOneOffered) {
    // A second prefix, whose Mavo editor has lost its program.
    Put("gone/system.reg", guitest::kEditorsSystemReg);
    Put("gone/drive_c/Mavo/Mimic.exe", "");
    const std::string goneProgram = (fs::canonical(Root() / "gone") / "drive_c/Mavo/Desk.exe").string();
    const guitest::ScopedEnv prefixes("MAVO2QX_WINE_PREFIXES", (Root() / "gone").string());
    dlg = std::make_unique<guitest::CSpawnTestDlg>();
    ASSERT_TRUE(dlg->OnInitDialog());
    dlg->ApplySourceFile(Put("P/A/A.hmp", "<project/>").string());

    QComboBox* combo = Combo(IDC_COMBO_MAVO_EDITOR);
    const QString note = QString::fromStdString(FormatLangText("STR_9875", goneProgram));
    EXPECT_EQ(Entries(IDC_COMBO_MAVO_EDITOR), (std::vector<std::string>{Program("Mavo/Desk.exe")}));
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(1), note);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_TRUE(combo->placeholderText().isEmpty());
    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    combo->setFocus();
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_End, Qt::Key_PageDown})
        QTest::keyClick(combo, key);
    EXPECT_EQ(combo->currentIndex(), 0);

    combo->showPopup();
    ASSERT_TRUE(combo->view()->isVisible());
    const QRect noteRect = combo->view()->visualRect(combo->model()->index(1, 0));
    const QRect viewport = combo->view()->viewport()->rect();
    EXPECT_TRUE(viewport.top() <= noteRect.top() && noteRect.bottom() <= viewport.bottom())
        << noteRect.top() << ".." << noteRect.bottom();
    const guitest::DrawnTexts drawn = guitest::DrawnBy(*combo->view(), combo);
    const auto drawnNote = std::find_if(drawn.menuItems.begin(), drawn.menuItems.end(),
                                        [&](const QStyleOptionMenuItem& item) { return item.text == note; });
    ASSERT_NE(drawnNote, drawn.menuItems.end());
    EXPECT_FALSE(drawnNote->state & QStyle::State_Enabled);
    guitest::SaveShot(*combo->view(), "editor-list-missing-program");
    // A tap on it leaves the editor offered chosen.
    QTest::mouseClick(combo->view()->viewport(), Qt::LeftButton, {}, noteRect.center());
    EXPECT_EQ(combo->currentIndex(), 0);
    combo->hidePopup();

    dlg->OnBnClickedButtonOpenPrj();
    ASSERT_EQ(dlg->started.size(), 1U);
    ASSERT_FALSE(dlg->started[0].Args.empty());
    EXPECT_EQ(dlg->started[0].Args[0], Program("Mavo/Desk.exe"));
    dlg->hide();
}

// Editors in a Wine prefix deep in the file system (a path of about 190 characters) leave the window as wide
// as with a short one, within the screen. Each list cuts its path in the middle, where the program at its
// end stays in view, and has the whole path in its tooltip, in the closed list and the open one alike.
TEST_F(EditorButtonsTest, ALongPrefixPathKeepsTheWindowWithinTheScreen) {
    fs::path deep = "plants";
    while ((Root() / deep).string().size() < 170)
        deep /= "Automation projects of the filling line 2024";
    Put(deep / "pfx/system.reg", guitest::kEditorsSystemReg);
    for (const char* file : {"Mavo/Mimic.exe", "Mavo/Desk.exe", "QX/PanelRt.exe", "QX/PanelDesk.exe"})
        Put(deep / "pfx/drive_c" / file, "");
    const QString program = QString::fromStdString((Root() / deep / "pfx/drive_c/Mavo/Desk.exe").string());
    ASSERT_GT(program.size(), 190);

    const guitest::ScopedEnv winePrefix("WINEPREFIX", (Root() / deep / "pfx").string());
    guitest::CSpawnTestDlg longDlg;
    ASSERT_TRUE(longDlg.OnInitDialog());
    auto* combo = qobject_cast<QComboBox*>(longDlg.Control(IDC_COMBO_MAVO_EDITOR));
    ASSERT_EQ(combo->count(), 1);
    EXPECT_EQ(combo->itemText(0), program);

    // What the short prefix of the fixture's dialog needs.
    EXPECT_EQ(longDlg.minimumSizeHint().width(), dlg->minimumSizeHint().width());
    EXPECT_EQ(longDlg.sizeHint().width(), dlg->sizeHint().width());
    longDlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&longDlg));
    // The window's own width; its frame is the window manager's.
    const QRect screen = longDlg.screen()->availableGeometry();
    EXPECT_LE(longDlg.width(), screen.width());
    EXPECT_EQ(longDlg.width(), dlg->width());
    EXPECT_LT(combo->width(), combo->fontMetrics().horizontalAdvance(program));
    guitest::SaveShot(longDlg, "long-prefix");

    const guitest::DrawnTexts drawn = guitest::DrawnBy(*combo);
    ASSERT_EQ(drawn.comboLabels.size(), 1);
    const QString label = drawn.comboLabels.front();
    EXPECT_TRUE(label.contains(QChar(0x2026))) << label.toStdString();
    EXPECT_TRUE(label.endsWith(QStringLiteral("/Desk.exe"))) << label.toStdString();
    EXPECT_TRUE(label.startsWith(program.left(4))) << label.toStdString();
    EXPECT_LE(combo->fontMetrics().horizontalAdvance(label), combo->width());
    EXPECT_EQ(combo->toolTip(), program);
    EXPECT_EQ(combo->view()->textElideMode(), Qt::ElideMiddle);
    EXPECT_EQ(combo->itemData(0, Qt::ToolTipRole).toString(), program);
    longDlg.hide();
}

TEST_F(EditorButtonsTest, SourceProjectInformation) {
    const fs::path source = Put("A/A.hmp", R"(<project><HmiSet Type="MAVO 7"/><PlcSet>
        <Connection><PLC Type="Modbus RTU"/></Connection><Connection><PLC Type="FX3U"/></Connection>
        <Connection><PLC Type="S7-200"/></Connection></PlcSet></project>)");
    dlg->ApplySourceFile(source.string());
    dlg->Control(IDC_BUTTON_START)->setEnabled(false);
    dlg->OnBnClickedButtonPrjInfo();
    ASSERT_EQ(dlg->messages.size(), 1U);
    const std::string plc = LangText("STR_1030");
    const std::string expected = LangText("STR_1031") + source.string() + "\n" + LangText("STR_1036") +
                                 "MAVO 7\n" + plc + "1: Modbus RTU\n" + plc + "2: FX3U\n" + plc +
                                 "3: S7-200\n" + LangText("STR_1038");
    EXPECT_EQ(dlg->messages[0].text.substr(0, expected.size()), expected);
    EXPECT_EQ(dlg->messages[0].caption, LangText("STR_1055"));
    EXPECT_TRUE(dlg->Control(IDC_BUTTON_START)->isEnabled());
}

TEST_F(EditorButtonsTest, HistoryOpensAnEntrysReportAndKeepsTheEdits) {
    const fs::path source =
        Put("P/A/A.hmp", R"(<project><HmiSet Type="MAVO 7" Width="800" Height="480"/></project>)");
    Put("P/A_QX_1/HMIProject.qx", "<HMIProject/>");
    const fs::path target = Root() / "P/A_QX_1";
    Put("P/A_QX_1/ReportFile/Report.xml",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Report caption=\"report\"><Summary/><Register/>"
        "<pLevel caption=\"Source project:" +
            source.string() +
            "\"/>"
            "<pLevel caption=\"QX project:" +
            (target / "HMIProject.qx").string() + "\"/></Report>");
    const std::vector<_tagHistoryRecord> records{{"2024-01-01 10:00:00", "/old/X.hmp", "/old/X_QX_1"},
                                                 {"2024-01-02 10:00:00", source.string(), target.string()}};
    ASSERT_TRUE(SaveHistoryRecord(records));

    // The user deletes the first entry and double-clicks the other.
    OpenFirstHistoryEntryWhenShown([](CHisMsgDisplayDlg& history) {
        history.List()->topLevelItem(0)->setCheckState(0, Qt::Checked);
        history.OnBnClickedButtonDelete();
    });
    dlg->OnBnClickedButtonHistory();

    EXPECT_EQ(dlg->m_strSrcPrjPath, source.string());
    EXPECT_EQ(dlg->m_strNewPrjDir, target.string());
    EXPECT_EQ(qobject_cast<QLineEdit*>(dlg->Control(IDC_EDIT_SRC_PATH))->text().toStdString(),
              source.string());
    EXPECT_TRUE(dlg->Control(IDC_BUTTON_OPEN_REPORT)->isEnabled());
    // The row of the converted project names the entry's project, and its folder can be opened.
    EXPECT_EQ(qobject_cast<QLineEdit*>(dlg->Control(IDC_EDIT_NEW_PRJ))->text().toStdString(),
              target.string());
    EXPECT_TRUE(dlg->Control(IDC_BUTTON_OPEN_FOLDER)->isEnabled());
    std::vector<_tagHistoryRecord> saved;
    ASSERT_TRUE(LoadHistoryRecord(saved));
    EXPECT_EQ(saved, (std::vector<_tagHistoryRecord>{records[1]}));
}

// The history names a folder made on Chinese Windows in UTF-8 while the disk keeps its CP936 bytes: the
// entry's report is found, and the dialog works on the projects where they are on the disk.
TEST_F(EditorButtonsTest, HistoryEntryOfAFolderNamedInCp936KeepsItsPathOnTheDisk) {
    const fs::path source = Put("P/\xb9\xa4\xb3\xa7/A.hmp", // "工厂" in CP936
                                R"(<project><HmiSet Type="MAVO 7" Width="800" Height="480"/></project>)");
    const fs::path target = Root() / "P" / "\xb9\xa4\xb3\xa7_QX_1";
    const std::string named = (Root() / "P" / "工厂").string();
    Put(target / "HMIProject.qx", "<HMIProject/>");
    Put(target / "ReportFile" / "Report.xml",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Report caption=\"report\"><Summary/><Register/>"
        "<pLevel caption=\"Source project:" +
            named + "/A.hmp\"/><pLevel caption=\"QX project:" + named + "_QX_1/HMIProject.qx\"/></Report>");
    ASSERT_TRUE(SaveHistoryRecord({{"2024-01-02 10:00:00", named + "/A.hmp", named + "_QX_1"}}));

    OpenFirstHistoryEntryWhenShown();
    dlg->OnBnClickedButtonHistory();

    EXPECT_TRUE(dlg->messages.empty()) << dlg->messages[0].text;
    EXPECT_EQ(dlg->m_strSrcPrjPath, source.string());
    EXPECT_EQ(dlg->m_strNewPrjDir, target.string());
}

// A history entry whose report cannot be shown is told in one message naming the file, after the history
// window has closed; the dialog's source and target stay those its fields show, so that Start converts the
// project the user sees, and the editor list stays that of its kind. What the user deleted stays deleted.
TEST_F(EditorButtonsTest, AHistoryReportThatCannotBeShownLeavesTheSourceAndTargetAsShown) {
    const fs::path chosen = Put("Q/B/B.ump", "<project/>");
    const fs::path out = Root() / "out";
    fs::create_directories(out);
    const fs::path other = Put("P/A/A.hmp", "<project/>");
    const fs::path target = Root() / "P/A_QX_1";
    Put(target / "HMIProject.qx", "<HMIProject/>");
    const fs::path report = target / "ReportFile" / "Report.xml";
    const auto headed = [&](const fs::path& src) {
        return "<Report><Summary/><pLevel caption=\"Source project:" + src.string() +
               "\"/><pLevel caption=\"QX project:" + (target / "HMIProject.qx").string() + "\"/></Report>";
    };
    const std::string unreadable = LangText("STR_1059") + ": " + report.string();
    struct Case {
        const char* what;
        std::string report;
        std::string told; // the message, or its start
    };
    const Case cases[] = {
        {"not XML", "<Report><pLevel caption=", unreadable + " ("},
        {"no headings", "<Report><pLevel caption=\"no heading\"/></Report>", unreadable},
        {"a source that is gone", headed(Root() / "P/gone/A.hmp"),
         FormatLangText("STR_9860", (Root() / "P/gone/A.hmp").string())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dlg->ApplySourceFile(chosen.string());
        dlg->ApplyTargetFolder(out.string());
        dlg->messages.clear();
        Put(report, c.report);
        const _tagHistoryRecord kept{"2024-01-02 10:00:00", other.string(), target.string()};
        ASSERT_TRUE(SaveHistoryRecord({{"2024-01-01 10:00:00", "/old/X.hmp", "/old/X_QX_1"}, kept}));

        OpenFirstHistoryEntryWhenShown([](CHisMsgDisplayDlg& history) {
            history.List()->topLevelItem(0)->setCheckState(0, Qt::Checked);
            history.OnBnClickedButtonDelete();
        });
        dlg->OnBnClickedButtonHistory();

        ASSERT_EQ(dlg->messages.size(), 1U);
        EXPECT_EQ(dlg->messages[0].text.substr(0, c.told.size()), c.told);
        EXPECT_EQ(dlg->messages[0].caption, LangText("STR_1043"));
        EXPECT_EQ(dlg->m_strSrcPrjPath, chosen.string());
        EXPECT_EQ(dlg->m_strTargetDir, out.string());
        EXPECT_EQ(dlg->m_strNewPrjDir, out.string());
        EXPECT_EQ(qobject_cast<QLineEdit*>(dlg->Control(IDC_EDIT_SRC_PATH))->text().toStdString(),
                  chosen.string());
        EXPECT_EQ(qobject_cast<QLineEdit*>(dlg->Control(IDC_EDIT_DST_DIR))->text().toStdString(),
                  out.string());
        EXPECT_EQ(Entries(IDC_COMBO_MAVO_EDITOR), (std::vector<std::string>{Program("MavoU/Desk.exe")}));
        EXPECT_FALSE(dlg->Control(IDC_BUTTON_OPEN_REPORT)->isEnabled());
        std::vector<_tagHistoryRecord> saved;
        ASSERT_TRUE(LoadHistoryRecord(saved));
        EXPECT_EQ(saved, (std::vector<_tagHistoryRecord>{kept}));
    }
}

// The history is read and saved off the window's thread: while another run holds the history's lock, the
// window goes on with its controls waiting, and the history shows once the lock is let go.
TEST_F(EditorButtonsTest, TheWindowGoesOnWhileTheHistoryWaitsForItsLock) {
    ASSERT_TRUE(SaveHistoryRecord({{"2024-01-02 10:00:00", "/p/A/A.hmp", "/p/A_QX_1"}}));
    fs::path lockFile = HistoryFilePath();
    lockFile += ".lock";
    std::optional<CHistoryLock> held = CHistoryLock::Take(lockFile);
    ASSERT_TRUE(held);
    // The lock is let go once, by the window's turn or by the watchdog, whichever comes first.
    std::mutex letting;
    bool byWatchdog = false;
    const auto letGo = [&](bool watchdog) {
        const std::lock_guard<std::mutex> guard(letting);
        if (held) {
            held.reset();
            byWatchdog = watchdog;
        }
    };
    std::atomic<bool> released = false;
    // Were the window's thread held, nothing would let the lock go: the watchdog lets it go (which frees a
    // waiter of either kind of lock), and the test ends, and fails.
    std::thread watchdog([&] {
        for (int i = 0; i < 300 && !released; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!released)
            letGo(true);
    });

    bool turnedWhileWaiting = false;
    QTimer::singleShot(0, [&] {
        turnedWhileWaiting =
            QApplication::activeModalWidget() == nullptr && !dlg->Control(IDC_BUTTON_HISTORY)->isEnabled();
        letGo(false);
        released = true;
    });
    int rows = -1;
    WhenHistoryShown([&rows](CHisMsgDisplayDlg& history) {
        rows = history.List()->topLevelItemCount();
        history.OnBnClickedOk();
    });
    dlg->OnBnClickedButtonHistory();
    released = true;
    watchdog.join();

    EXPECT_FALSE(byWatchdog);
    EXPECT_TRUE(turnedWhileWaiting);
    EXPECT_EQ(rows, 1);
    EXPECT_TRUE(dlg->Control(IDC_BUTTON_HISTORY)->isEnabled());
}

// Deletions from the history that cannot be saved (its folder turned read-only while the list was shown) are
// told in one message that says why; a history closed without a deletion is not written at all.
TEST_F(EditorButtonsTest, HistoryDeletionsThatCannotBeSavedSayWhy) {
    const fs::path file = HistoryFilePath();
    for (const bool deletes : {false, true}) {
        SCOPED_TRACE(deletes ? "a deletion" : "no deletion");
        dlg->messages.clear();
        ASSERT_TRUE(SaveHistoryRecord({{"2024-01-01 10:00:00", "/p/A/A.hmp", "/p/A_QX_1"},
                                       {"2024-01-02 10:00:00", "/p/B/B.hmp", "/p/B_QX_1"}}));
        const std::string before = Read(file);
        const auto inode = [&file] {
            struct stat st {};
            return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
        };
        const ino_t shownInode = inode();
        std::optional<convtest::ReadOnlyFolder> readOnly;
        WhenHistoryShown([&](CHisMsgDisplayDlg& history) {
            if (deletes) {
                readOnly.emplace(file.parent_path());
                history.List()->topLevelItem(0)->setCheckState(0, Qt::Checked);
                history.OnBnClickedButtonDelete();
            }
            history.OnBnClickedOk();
        });
        dlg->OnBnClickedButtonHistory();
        if (deletes) {
            ASSERT_TRUE(readOnly);
            ASSERT_EQ(readOnly->Failure(), "");
            ASSERT_EQ(dlg->messages.size(), 1U);
            EXPECT_EQ(dlg->messages[0].text,
                      FormatLangText("STR_9926", file.string() + ".lock: " + readOnly->Error().message()));
            EXPECT_EQ(dlg->messages[0].caption, LangText("STR_1043"));
        } else {
            EXPECT_TRUE(dlg->messages.empty()) << dlg->messages[0].text;
        }
        readOnly.reset();
        EXPECT_EQ(Read(file), before);
        EXPECT_EQ(inode(), shownInode);
    }
}

TEST_F(EditorButtonsTest, AFileThatIsNoHistoryIsNotWrittenOver) {
    const fs::path file = HistoryFilePath();
    fs::create_directories(file.parent_path());
    Put(file, "<other><Prj DateTime=\"x\"/></other>");
    WhenHistoryShown([](CHisMsgDisplayDlg& history) {
        EXPECT_EQ(history.List()->topLevelItemCount(), 0);
        history.OnBnClickedOk();
    });
    dlg->OnBnClickedButtonHistory();
    EXPECT_EQ(Read(file), "<other><Prj DateTime=\"x\"/></other>");
}

// A history whose records cannot be had is shown as an empty list with a message that says why, and is
// left as it is: one that is no history, and one that cannot be read (a link that leads to itself).
TEST_F(EditorButtonsTest, AHistoryThatCannotBeShownSaysWhy) {
    const fs::path file = HistoryFilePath();
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string why;
    } const cases[] = {
        {"no history", [&] { Put(file, "<other/>"); }, FormatLangText("STR_9921", file.string())},
        {"a link that leads to itself", [&] { fs::create_symlink(file.filename(), file); },
         file.string() + ": Too many levels of symbolic links"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(file.parent_path());
        fs::create_directories(file.parent_path());
        c.make();
        const fs::file_type type = fs::symlink_status(file).type();
        dlg->messages.clear();
        int rows = -1;
        WhenHistoryShown([&rows](CHisMsgDisplayDlg& history) {
            rows = history.List()->topLevelItemCount();
            history.OnBnClickedOk();
        });
        dlg->OnBnClickedButtonHistory();
        EXPECT_EQ(rows, 0);
        ASSERT_EQ(dlg->messages.size(), 1U);
        EXPECT_EQ(dlg->messages[0].text, FormatLangText("STR_9924", c.why));
        EXPECT_EQ(dlg->messages[0].caption, LangText("STR_1043"));
        EXPECT_EQ(fs::symlink_status(file).type(), type);
        EXPECT_FALSE(fs::exists(file.string() + ".bad"));
    }
}

} // namespace
