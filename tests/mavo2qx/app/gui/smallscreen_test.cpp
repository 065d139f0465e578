// The windows on an operator panel's screen of 800 x 480 (the offscreen platform with such a screen): each
// opens within the screen, its buttons whole and in reach.
#include "app/gui/hismsgdisplaydlg.h"
#include "guitest.h"

#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <cstdlib>
#include <string>

namespace {

// The screen, for the one application of the process, which is made once the tests run.
const struct SmallScreen {
    SmallScreen() {
        setenv("QT_QPA_PLATFORM",
               "offscreen:configfile=" MAVO_SOURCE_DIR "/tests/mavo2qx/app/gui/screen-800x480.json", 1);
    }
} kSmallScreen;

// Where a widget stands on the screen.
QRect OnScreen(const QWidget& widget) {
    return {widget.mapToGlobal(QPoint(0, 0)), widget.size()};
}

// A window shown, within the screen's available part, its buttons within it too and wide enough for
// their texts.
void ExpectWithinScreen(QWidget& window, const std::vector<QPushButton*>& buttons) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect screen = window.screen()->availableGeometry();
    ASSERT_EQ(screen, QRect(0, 0, 800, 480)) << "the test's screen";
    EXPECT_TRUE(screen.contains(window.frameGeometry()))
        << window.frameGeometry().x() << "," << window.frameGeometry().y() << " "
        << window.frameGeometry().width() << "x" << window.frameGeometry().height();
    for (QPushButton* button : buttons) {
        SCOPED_TRACE(button->text().toStdString());
        ASSERT_TRUE(button->isVisible());
        EXPECT_TRUE(screen.contains(OnScreen(*button)));
        EXPECT_TRUE(OnScreen(window).contains(OnScreen(*button)));
        EXPECT_GE(button->width(), button->sizeHint().width());
    }
}

TEST(SmallScreenTest, TheHistoryWindowFitsTheScreen) {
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
    EXPECT_TRUE(OnScreen(dlg).contains(OnScreen(*dlg.List())));
    guitest::SaveShot(dlg, "history-800x480");
    dlg.hide();
}

TEST(SmallScreenTest, TheMainWindowFitsTheScreen) {
    guitest::CTestDlg dlg;
    ASSERT_TRUE(dlg.OnInitDialog());
    std::vector<QPushButton*> buttons;
    for (const int id : {IDC_BUTTON_START, IDC_BUTTON_OPEN_REPORT, IDC_BUTTON_HISTORY, IDC_BUTTON_PRJ_INFO,
                         IDC_BUTTON_UPDATE_ADDR, IDC_BUTTON_OPEN_PRJ, IDC_BUTTON_OPEN_NEW_PRJ})
        buttons.push_back(qobject_cast<QPushButton*>(dlg.Control(id)));
    ExpectWithinScreen(dlg, buttons);
    guitest::SaveShot(dlg, "main-800x480");
    dlg.hide();
}

} // namespace
