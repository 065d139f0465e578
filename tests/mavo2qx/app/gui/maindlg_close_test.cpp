// Closing the main window: Esc closes nothing, before, during or after a conversion; closing it while a
// conversion runs asks first, and a confirmed close stops the conversion cleanly while the window goes on
// turning its event loop until the worker has ended.
#include "app/core/history.h"
#include "app/gui/treelistdisplay.h"
#include "generatedproject.h"
#include "guitest.h"
#include "support/convtest.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

namespace fs = std::filesystem;
using guitest::CTestDlg;

namespace {

class CloseTest : public ::testing::Test {
protected:
    convtest::TempFolder temp;
    std::unique_ptr<CTestDlg> dlg = std::make_unique<CTestDlg>();
    fs::path out;
    fs::path projectFile;

    void SetUp() override {
        ASSERT_TRUE(dlg->OnInitDialog());
        // A conversion of many screens: a stop is heeded before each.
        projectFile = guitest::ChooseGeneratedProject(*dlg, temp.Path(), "Line", 60, 10);
        ASSERT_FALSE(projectFile.empty());
        out = temp.Path() / "out";
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    }
    void Start() {
        qobject_cast<QPushButton*>(dlg->Control(IDC_BUTTON_START))->click();
        ASSERT_TRUE(dlg->IsWorkerRunning());
        dlg->questions.clear(); // the start's own question
    }
    int AllRows() const { return dlg->ResultTree(kPageAll)->TreeModel()->rowCount(); }
    std::string NewProjectText() const {
        return qobject_cast<QLineEdit*>(dlg->Control(IDC_EDIT_NEW_PRJ))->text().toStdString();
    }
    // The conversion finished and shown, the window open over it.
    void ExpectTheFinishedConversionShown() {
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_TRUE(fs::exists(out / "Line_QX_1" / "HMIProject.qx"));
        EXPECT_EQ(NewProjectText(), (out / "Line_QX_1").string());
        EXPECT_GT(AllRows(), 0);
        EXPECT_TRUE(dlg->messages.empty()) << dlg->messages[0].text;
    }
};

TEST_F(CloseTest, EscClosesNothingBeforeDuringOrAfterAConversion) {
    QTest::keyClick(dlg.get(), Qt::Key_Escape);
    EXPECT_TRUE(dlg->isVisible());

    Start();
    QTest::keyClick(dlg.get(), Qt::Key_Escape);
    QTest::keyClick(dlg->ResultTree(kPageAll), Qt::Key_Escape);
    EXPECT_TRUE(dlg->isVisible());
    ASSERT_TRUE(dlg->WaitForWorker());
    EXPECT_TRUE(fs::exists(out / "Line_QX_1" / "HMIProject.qx"));

    // The result stays for the user to read.
    const int rows = AllRows();
    ASSERT_GT(rows, 0);
    QTest::keyClick(dlg.get(), Qt::Key_Escape);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(AllRows(), rows);
    EXPECT_TRUE(dlg->questions.empty());
    EXPECT_TRUE(dlg->messages.empty()) << dlg->messages[0].text;
}

TEST_F(CloseTest, ClosingDuringAConversionThatTheUserLetsRunKeepsTheWindow) {
    Start();
    dlg->answer = false;
    dlg->close();
    ASSERT_EQ(dlg->questions.size(), 1U);
    EXPECT_EQ(dlg->questions[0], LangText("STR_9880"));
    EXPECT_TRUE(dlg->isVisible());

    // The conversion goes on to its end, and its result is shown.
    ASSERT_TRUE(dlg->WaitForWorker());
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(fs::exists(out / "Line_QX_1" / "ReportFile" / "Report.xml"));
    EXPECT_GT(AllRows(), 0);
    EXPECT_TRUE(dlg->messages.empty()) << dlg->messages[0].text;
}

TEST_F(CloseTest, AConfirmedCloseStopsTheConversionCleanly) {
    // The window is closed while the worker stands at its first report, its project's folder made.
    dlg->held.holdAt = [](const _ReportItemInfo&) { return true; };
    Start();
    ASSERT_TRUE(dlg->held.WaitUntilHeld());
    ASSERT_FALSE(fs::is_empty(out));
    dlg->answer = true;
    dlg->close();
    ASSERT_EQ(dlg->questions.size(), 1U);
    // The window does not wait for the worker in the close: it closes once the worker's end is taken. The
    // rows reported meanwhile are not taken into the views, which nobody will see.
    EXPECT_TRUE(dlg->isVisible());
    const std::size_t rowsTaken = dlg->Views().fullTree.Rows().size();
    dlg->held.LetGo();
    ASSERT_TRUE(dlg->WaitForWorker());
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->Views().fullTree.Rows().size(), rowsTaken);
    EXPECT_TRUE(dlg->messages.empty()) << dlg->messages[0].text;

    // Nothing of the conversion is left: neither the project nor the hidden folder it was built in.
    EXPECT_TRUE(fs::is_empty(out));
    // The history keeps the attempt as stopped.
    std::vector<_tagHistoryRecord> records;
    ASSERT_TRUE(LoadHistoryRecord(records));
    const auto record = std::find_if(records.begin(), records.end(), [&](const _tagHistoryRecord& r) {
        return r.SrcPrjPath == projectFile.string();
    });
    ASSERT_NE(record, records.end());
    EXPECT_TRUE(record->Failed);
    EXPECT_EQ(record->Reason, LangText("STR_9881"));
    EXPECT_EQ(record->DstPrjPath, "");
}

// The conversion ends while the user is asked whether to stop it: the question is false now and is
// withdrawn; a click that comes after it answers nothing, and the window stays with the result.
TEST_F(CloseTest, TheConversionsEndWithdrawsTheQuestionToStopIt) {
    Start();
    dlg->answer = true;
    dlg->onQuestion = [this] { ASSERT_TRUE(dlg->WaitForWorker()); };
    dlg->close();
    ASSERT_EQ(dlg->questions.size(), 1U);
    ExpectTheFinishedConversionShown();

    // Nothing is left to stop: the window closes without asking.
    dlg->close();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->questions.size(), 1U);
}

// The same with the question the user sees: it goes away when the conversion ends under it.
TEST_F(CloseTest, TheQuestionShownGoesWhenTheConversionEnds) {
    Start();
    dlg->realQuestions = true;
    QString asked;
    bool openAfterTheEnd = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        asked = box->text();
        // The worker's end is taken: a question still open is one nothing withdrew. The test answers it
        // to go on.
        if (!dlg->IsWorkerRunning()) {
            openAfterTheEnd = true;
            box->button(QMessageBox::No)->click();
        }
    });
    look.start(5);
    dlg->close(); // returns once the question is gone
    look.stop();
    EXPECT_EQ(asked.toStdString(), LangText("STR_9880"));
    EXPECT_FALSE(openAfterTheEnd);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    ASSERT_TRUE(dlg->WaitForWorker());
    ExpectTheFinishedConversionShown();
}

TEST_F(CloseTest, AWindowWithoutAWorkerClosesWithoutAsking) {
    Start();
    ASSERT_TRUE(dlg->WaitForWorker());
    dlg->close();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(dlg->questions.empty());
}

} // namespace
