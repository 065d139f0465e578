// The windows on an operator panel's screen of 800 x 480, framed as a window manager frames them: each opens
// with its frame within the screen, its buttons whole and in reach, whatever the paths and notes it shows.
// The program runs on the offscreen platform with such a screen, whose windows have a frame of their own,
// and on an X server of that size under a window manager (withwm.sh), which gives them a title bar.
#include "app/gui/hismsgdisplaydlg.h"
#include "app/gui/maindlg.h"
#include "drawntexts.h"
#include "foundation/test_folder.h"
#include "guitest.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <cstdlib>
#include <string>

namespace fs = std::filesystem;

namespace {

// The platform, for the one application of the process, which is made once the tests run: the one the
// window manager's run names, else the offscreen one with the panel's screen.
const struct SmallScreen {
    SmallScreen() {
        const char* platform = std::getenv("MAVO_TEST_PLATFORM");
        setenv("QT_QPA_PLATFORM",
               platform != nullptr ? platform
                                   : "offscreen:configfile=" MAVO_SOURCE_DIR
                                     "/tests/mavo2qx/app/gui/screen-800x480.json",
               1);
    }
} kSmallScreen;

// Where a widget stands on the screen.
QRect OnScreen(const QWidget& widget) {
    return {widget.mapToGlobal(QPoint(0, 0)), widget.size()};
}

std::string Text(const QRect& rect) {
    return std::to_string(rect.x()) + "," + std::to_string(rect.y()) + " " + std::to_string(rect.width()) +
           "x" + std::to_string(rect.height());
}

// A window shown, its frame within the screen's available part, its buttons within it too and wide enough
// for their texts. A window manager frames a window once it is shown, and the window fits itself to the
// frame then: what is looked at is the window once its frame is known.
void ExpectWithinScreen(QWidget& window, const std::vector<QPushButton*>& buttons) {
    // The X server and the window manager are processes of their own: on a loaded machine the window may
    // take a while to be shown and framed.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
    const QRect screen = window.screen()->availableGeometry();
    ASSERT_EQ(screen, QRect(0, 0, 800, 480)) << "the test's screen";
    const bool settled = QTest::qWaitFor(
        [&] {
            return window.frameGeometry() != window.geometry() && screen.contains(window.frameGeometry());
        },
        60000);
    ASSERT_NE(window.frameGeometry(), window.geometry()) << "the window has no frame";
    EXPECT_TRUE(settled) << "frame " << Text(window.frameGeometry()) << ", inside "
                         << Text(window.geometry());
    for (QPushButton* button : buttons) {
        SCOPED_TRACE(button->text().toStdString());
        ASSERT_TRUE(button->isVisible());
        EXPECT_TRUE(screen.contains(OnScreen(*button))) << Text(OnScreen(*button));
        EXPECT_TRUE(OnScreen(window).contains(OnScreen(*button)));
        EXPECT_GE(button->width(), button->sizeHint().width());
    }
}

// Whether `shown` is `whole` cut in its middle: its start and its end (`end` at least) kept, "…" between.
bool CutInTheMiddle(const QString& shown, const QString& whole, const QString& end) {
    const qsizetype cut = shown.indexOf(QChar(0x2026));
    return cut > 0 && shown.endsWith(end) && whole.startsWith(shown.left(cut)) &&
           whole.endsWith(shown.mid(cut + 1));
}

class SmallScreenTest : public TestFolder {};

TEST_F(SmallScreenTest, TheHistoryWindowFitsTheScreen) {
    // Paths as long as a project folder usually has, so that the list would take all the width it gets.
    std::vector<_tagHistoryRecord> records;
    for (int i = 0; i < 12; ++i)
        records.push_back({"2024-05-0" + std::to_string(i % 9 + 1) + " 10:00:00",
                           "/home/operator/projects/Filling line " + std::to_string(i) + "/Station/Line.hmp",
                           "/home/operator/converted/Filling line " + std::to_string(i) + "/Line_QX_1"});
    records.push_back({"2024-05-10 11:00:00", "/home/operator/projects/Broken/Broken.hmp", "", true,
                       "The source project cannot be read"});
    CHisMsgDisplayDlg dlg(records);
    ASSERT_TRUE(dlg.OnInitDialog());
    ExpectWithinScreen(dlg, {dlg.Button(CHisMsgDisplayDlg::IDC_BUTTON_DELETE),
                             dlg.Button(CHisMsgDisplayDlg::IDC_BUTTON_CLEAR),
                             dlg.Button(CHisMsgDisplayDlg::IDC_BUTTON_OPENHISREP),
                             dlg.Button(CHisMsgDisplayDlg::IDOK_BUTTON)});
    // The list keeps its rows in reach: what is wider than the window scrolls.
    QTreeWidget* list = dlg.List();
    EXPECT_TRUE(OnScreen(dlg).contains(OnScreen(*list)));
    guitest::SaveShot(dlg, "history-800x480");

    // The new project's column is in view beside the source's, as wide, its paths cut in their middle (the
    // project's folder at their end stays in view) and whole in their tooltips.
    const QRect view = list->viewport()->rect();
    const int newColumn = list->header()->sectionViewportPosition(3);
    EXPECT_GE(list->columnWidth(3), list->columnWidth(2));
    EXPECT_LE(newColumn + list->columnWidth(3), view.right() + 1);
    const guitest::DrawnTexts drawn = guitest::DrawnBy(*list);
    int cells = 0;
    for (const QStyleOptionViewItem& cell : drawn.cells) {
        if (cell.index.column() != 3 || cell.index.row() >= 12)
            continue;
        ++cells;
        const QString whole = cell.index.data().toString();
        SCOPED_TRACE(whole.toStdString());
        EXPECT_EQ(cell.textElideMode, Qt::ElideMiddle);
        EXPECT_EQ(cell.index.data(Qt::ToolTipRole).toString(), whole);
    }
    EXPECT_GT(cells, 0);
    dlg.hide();
}

// The main window with no editor installed, and with both editors found in a Wine prefix deep in the file
// system, the QX editor's program missing: the note that names it is cut in its middle where the list shows
// it, whole in its tooltip, and widens nothing.
TEST_F(SmallScreenTest, TheMainWindowFitsTheScreen) {
    fs::path deep = "plants";
    while ((Root() / deep).string().size() < 170)
        deep /= "Automation projects of the filling line 2024";
    Put(deep / "pfx/system.reg", guitest::kEditorsSystemReg);
    for (const char* file : {"Mavo/Mimic.exe", "Mavo/Desk.exe", "QX/PanelRt.exe"})
        Put(deep / "pfx/drive_c" / file, "");
    const std::string missing =
        FormatLangText("STR_9875", (fs::canonical(Root() / deep / "pfx") / "drive_c/QX/Desk.exe").string());
    const guitest::ScopedEnv home("HOME", Root().string());
    struct Case {
        const char* what;
        std::string prefix;
        std::string qxNote; // what the QX list shows without an entry
    };
    const Case cases[] = {
        {"no editor", (Root() / "none").string(), ""},
        {"the QX editor's program missing", (Root() / deep / "pfx").string(), missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const guitest::ScopedEnv winePrefix("WINEPREFIX", c.prefix);
        guitest::CTestDlg dlg;
        ASSERT_TRUE(dlg.OnInitDialog());
        auto* qx = qobject_cast<QComboBox*>(dlg.Control(IDC_COMBO_QX_EDITOR));
        ASSERT_EQ(qx->placeholderText().toStdString(), c.qxNote);
        std::vector<QPushButton*> buttons;
        for (const int id :
             {IDC_BUTTON_BROWSE_SRC, IDC_BUTTON_BROWSE_DST, IDC_BUTTON_OPEN_FOLDER, IDC_BUTTON_START,
              IDC_BUTTON_OPEN_REPORT, IDC_BUTTON_HISTORY, IDC_BUTTON_PRJ_INFO, IDC_BUTTON_UPDATE_ADDR,
              IDC_BUTTON_OPEN_PRJ, IDC_BUTTON_OPEN_NEW_PRJ})
            buttons.push_back(qobject_cast<QPushButton*>(dlg.Control(id)));
        ExpectWithinScreen(dlg, buttons);
        guitest::SaveShot(dlg, c.qxNote.empty() ? "main-800x480" : "main-800x480-missing-editor");
        if (!c.qxNote.empty()) {
            const QString note = QString::fromStdString(c.qxNote);
            const guitest::DrawnTexts drawn = guitest::DrawnBy(*qx);
            ASSERT_EQ(drawn.comboLabels.size(), 1);
            const QString label = drawn.comboLabels.front();
            EXPECT_TRUE(CutInTheMiddle(label, note, QStringLiteral("/Desk.exe"))) << label.toStdString();
            EXPECT_LE(qx->fontMetrics().horizontalAdvance(label), qx->width());
            EXPECT_EQ(qx->toolTip(), note);
        }
        dlg.hide();
    }
}

} // namespace
