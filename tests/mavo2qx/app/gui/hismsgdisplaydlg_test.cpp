// The history dialog on the offscreen platform: checking rows, deleting, clearing and opening a report.
#include "app/gui/hismsgdisplaydlg.h"
#include "drawntexts.h"
#include "foundation/language.h"
#include "foundation/test_folder.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

struct Shown {
    std::string text;
    std::string caption;
};

class HistoryDialogTest : public TestFolder {
protected:
    void SetUp() override {
        TestFolder::SetUp();
        m_dlg = std::make_unique<CHisMsgDisplayDlg>(m_records);
        m_dlg->SetMessageBox(
            [this](const QString& text, const QString& caption, QMessageBox::StandardButtons) {
                m_shown.push_back({text.toStdString(), caption.toStdString()});
                return m_answer;
            });
    }

    void Init(std::vector<_tagHistoryRecord> records) {
        m_records = std::move(records);
        ASSERT_TRUE(m_dlg->OnInitDialog());
    }

    // A click on a row's check box.
    void Check(int row, bool checked) {
        m_dlg->List()->topLevelItem(row)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    }
    bool Enabled(int id) const { return m_dlg->Button(id)->isEnabled(); }
    std::vector<std::string> RowTexts(int column) const {
        std::vector<std::string> texts;
        for (int row = 0; row < m_dlg->List()->topLevelItemCount(); ++row)
            texts.push_back(m_dlg->List()->topLevelItem(row)->text(column).toStdString());
        return texts;
    }

    std::vector<_tagHistoryRecord> m_records;
    std::unique_ptr<CHisMsgDisplayDlg> m_dlg;
    std::vector<Shown> m_shown;
    QMessageBox::StandardButton m_answer = QMessageBox::Yes;
};

const char kGoodReport[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Report caption="Mavo project conversion report"><Summary/><Register/>
<pLevel caption="Source project:/p/A/A.hmp"/><pLevel caption="QX project:/out/A_QX_1/HMIProject.qx"/></Report>)";

TEST_F(HistoryDialogTest, ListAndButtonsFollowTheChecks) {
    Init({{"2024-01-01 10:00:00", "/p/A/A.hmp", "/out/A_QX_1"},
          {"2024-01-02 11:00:00", "/p/B/B.ump", "/out/B_QX_1"}});
    EXPECT_EQ(m_dlg->windowTitle().toStdString(),
              GetLanguageTable().GetDlgText("ProjectConversion", 129, 129));
    EXPECT_EQ(RowTexts(0), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(RowTexts(3), (std::vector<std::string>{"/out/A_QX_1", "/out/B_QX_1"}));
    EXPECT_FALSE(Enabled(CHisMsgDisplayDlg::IDC_BUTTON_DELETE));
    EXPECT_FALSE(Enabled(CHisMsgDisplayDlg::IDC_BUTTON_OPENHISREP));
    EXPECT_TRUE(Enabled(CHisMsgDisplayDlg::IDC_BUTTON_CLEAR));

    Check(1, true);
    EXPECT_TRUE(Enabled(CHisMsgDisplayDlg::IDC_BUTTON_DELETE));
    EXPECT_TRUE(Enabled(CHisMsgDisplayDlg::IDC_BUTTON_OPENHISREP));
    EXPECT_EQ(m_dlg->List()->selectedItems(), QList<QTreeWidgetItem*>{m_dlg->List()->topLevelItem(1)});
    EXPECT_EQ(m_dlg->DetailEdit(CHisMsgDisplayDlg::IDC_EDIT_SRC)->text().toStdString(), "/p/B/B.ump");

    Check(0, true); // two rows: no report to open
    EXPECT_TRUE(Enabled(CHisMsgDisplayDlg::IDC_BUTTON_DELETE));
    EXPECT_FALSE(Enabled(CHisMsgDisplayDlg::IDC_BUTTON_OPENHISREP));
    EXPECT_TRUE(m_dlg->List()->headerItem()->text(0).startsWith(QStringLiteral("☑")));

    // A plain click on a row keeps only that row.
    m_dlg->List()->setCurrentItem(m_dlg->List()->topLevelItem(0), 0, QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(m_dlg->List()->topLevelItem(1)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(m_dlg->List()->topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_TRUE(Enabled(CHisMsgDisplayDlg::IDC_BUTTON_OPENHISREP));

    m_dlg->OnHdnItemclickListHistory(0); // all rows
    EXPECT_EQ(m_dlg->List()->topLevelItem(1)->checkState(0), Qt::Checked);
    m_dlg->OnHdnItemclickListHistory(0); // none
    EXPECT_EQ(m_dlg->List()->topLevelItem(0)->checkState(0), Qt::Unchecked);
    EXPECT_FALSE(Enabled(CHisMsgDisplayDlg::IDC_BUTTON_DELETE));

    m_dlg->List()->setColumnWidth(3, 50);
    EXPECT_EQ(m_dlg->List()->columnWidth(3), 120);
}

TEST_F(HistoryDialogTest, DeleteRemovesTheFirstOfIdenticalRecords) {
    Init({{"t1", "/p/A/A.hmp", "/out/A"}, {"t2", "/p/B/B.hmp", "/out/B"}, {"T2", "/P/b/B.HMP", "/OUT/B"}});
    Check(2, true);
    m_answer = QMessageBox::No;
    m_dlg->OnBnClickedButtonDelete();
    EXPECT_EQ(m_records.size(), 3U);

    m_answer = QMessageBox::Yes;
    m_dlg->OnBnClickedButtonDelete();
    ASSERT_EQ(m_shown.size(), 2U);
    EXPECT_EQ(m_shown[1].text, LangText("STR_1051"));
    // Row 3 matches record 2 ignoring case, and only the first match goes.
    ASSERT_EQ(m_records.size(), 2U);
    EXPECT_EQ(m_records[0].DateTime, "t1");
    EXPECT_EQ(m_records[1].DateTime, "T2");
    EXPECT_EQ(RowTexts(1), (std::vector<std::string>{"t1", "T2"}));
    EXPECT_FALSE(Enabled(CHisMsgDisplayDlg::IDC_BUTTON_DELETE));
    EXPECT_TRUE(Enabled(CHisMsgDisplayDlg::IDC_BUTTON_CLEAR));
    EXPECT_TRUE(m_dlg->DetailEdit(CHisMsgDisplayDlg::IDC_EDIT_DST)->text().isEmpty());
}

// Each checked row takes the first record left that matches it ignoring case, in row order: two rows of
// the same texts take the first two such records, whichever rows they are.
TEST_F(HistoryDialogTest, DeleteOfSeveralRowsTakesTheFirstMatchingRecords) {
    Init({{"t1", "/p/A/A.hmp", "/out/A"},
          {"t2", "/p/B/B.hmp", "/out/B"},
          {"T1", "/P/a/A.hmp", "/OUT/A"},
          {"t1", "/p/A/A.hmp", "/out/A"},
          {"t3", "/p/C/C.hmp", "/out/C"}});
    Check(2, true);
    Check(3, true);
    m_answer = QMessageBox::Yes;
    m_dlg->OnBnClickedButtonDelete();
    ASSERT_EQ(m_records.size(), 3U);
    EXPECT_EQ(RowTexts(1), (std::vector<std::string>{"t2", "t1", "t3"}));
    EXPECT_EQ(m_records[1].SrcPrjPath, "/p/A/A.hmp");
}

TEST_F(HistoryDialogTest, ClearEmptiesTheList) {
    Init({{"t1", "/p/A/A.hmp", "/out/A"}, {"t2", "/p/B/B.hmp", "/out/B"}});
    m_dlg->OnBnClickedButtonClear();
    EXPECT_TRUE(m_records.empty());
    EXPECT_EQ(m_dlg->List()->topLevelItemCount(), 0);
    EXPECT_FALSE(Enabled(CHisMsgDisplayDlg::IDC_BUTTON_CLEAR));
    ASSERT_EQ(m_shown.size(), 1U);
    EXPECT_EQ(m_shown[0].text, LangText("STR_1052"));
    EXPECT_EQ(m_shown[0].caption, LangText("STR_1043"));
}

TEST_F(HistoryDialogTest, OpeningAnEntrysReport) {
    Put("A_QX_1/ReportFile/Report.xml", kGoodReport);
    fs::create_directories(Root() / "C_QX_1");
    fs::create_directories(Root() / "D_QX_1/ReportFile");
    fs::create_symlink("Report.xml", Root() / "D_QX_1/ReportFile/Report.xml");
    fs::create_symlink("E_QX_1", Root() / "E_QX_1");
    Init({{"t1", "/p/A/A.hmp", (Root() / "A_QX_1").string()},
          {"t2", "/p/B/B.hmp", (Root() / "gone").string()},
          {"t3", "/p/C/C.hmp", (Root() / "C_QX_1").string()},
          {"t4", "/p/D/D.hmp", (Root() / "D_QX_1").string()},
          {"t5", "/p/E/E.hmp", (Root() / "E_QX_1").string()}});

    // The report of a folder that is gone, or of a folder without its report: the message says which
    // and names it, and there is no report to open. A report or a folder that cannot be looked at (a link
    // to itself) is not called missing: the message gives the system's reason.
    const std::string loop = "Too many levels of symbolic links";
    const std::string missing[] = {
        FormatLangText("STR_9861", (Root() / "gone").string()),
        FormatLangText("STR_9862", (Root() / "C_QX_1/ReportFile/Report.xml").string()),
        FormatLangText("STR_9863", (Root() / "D_QX_1/ReportFile/Report.xml").string(), loop),
        FormatLangText("STR_9863", (Root() / "E_QX_1").string(), loop)};
    for (int row : {1, 2, 3, 4}) {
        m_shown.clear();
        Check(row, true);
        m_dlg->OnBnClickedButtonOpenhisrep();
        ASSERT_EQ(m_shown.size(), 1U);
        EXPECT_EQ(m_shown[0].text, missing[row - 1]);
        EXPECT_FALSE(Enabled(CHisMsgDisplayDlg::IDC_BUTTON_OPENHISREP));
        EXPECT_FALSE(m_dlg->OpenReportRequested());
        Check(row, false);
    }

    // A double-click on the other row ends the dialog with OK and that entry; its report is read by the
    // caller.
    m_dlg->OnNMDblclkListHistory(m_dlg->List()->topLevelItem(0));
    EXPECT_TRUE(m_dlg->OpenReportRequested());
    EXPECT_EQ(m_dlg->result(), QDialog::Accepted);
    EXPECT_EQ(m_dlg->ReportPath(), (Root() / "A_QX_1/ReportFile/Report.xml").string());
    EXPECT_EQ(m_dlg->DstPrjPath(), (Root() / "A_QX_1").string());
    EXPECT_EQ(m_dlg->SrcPrjPath(), "/p/A/A.hmp");
}

// A failed conversion made no project: its row names none to open, says why it failed, and opens nothing.
TEST_F(HistoryDialogTest, AFailedConversionShowsWhyAndOpensNothing) {
    const std::string reason = "The Mavo source project could not be loaded";
    Init({{"t1", "/p/A/A.hmp", "", true, reason}});
    const std::string shown = FormatLangText("STR_9700", reason);
    QTreeWidgetItem* row = m_dlg->List()->topLevelItem(0);
    EXPECT_TRUE(row->text(3).isEmpty());
    EXPECT_EQ(row->toolTip(3).toStdString(), shown);
    Check(0, true);
    EXPECT_EQ(m_dlg->DetailEdit(CHisMsgDisplayDlg::IDC_EDIT_DST)->text().toStdString(), shown);
    EXPECT_FALSE(Enabled(CHisMsgDisplayDlg::IDC_BUTTON_OPENHISREP));
    EXPECT_TRUE(Enabled(CHisMsgDisplayDlg::IDC_BUTTON_DELETE));
    m_dlg->OnNMDblclkListHistory(row);
    m_dlg->OnBnClickedButtonOpenhisrep();
    EXPECT_TRUE(m_shown.empty());
    EXPECT_FALSE(m_dlg->OpenReportRequested());
    EXPECT_FALSE(Enabled(CHisMsgDisplayDlg::IDC_BUTTON_OPENHISREP));
}

// The reason of a failed conversion is read whole: its row is as high as every other, and its details show
// the reason from its start in a field that scrolls, with the whole text in its tooltip.
TEST_F(HistoryDialogTest, AFailedConversionsReasonIsReadable) {
    const std::string reason =
        "The new project could not be written completely; these files were left as they "
        "were:\n/out/A_QX_1/screens/1.hsc: Permission denied\n/out/A_QX_1/screens/2.hsc: "
        "Permission denied";
    Init({{"t1", "/p/A/A.hmp", "/out/A_QX_1"},
          {"t2", "/p/A/A.hmp", "", true, reason},
          {"t3", "/p/A/A.hmp", "/out/A_QX_2"}});
    m_dlg->resize(600, 300);
    m_dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_dlg.get()));
    QTreeWidget* list = m_dlg->List();
    const int height = list->visualItemRect(list->topLevelItem(0)).height();
    for (int row = 1; row < 3; ++row)
        EXPECT_EQ(list->visualItemRect(list->topLevelItem(row)).height(), height) << row;

    Check(1, true);
    QLineEdit* details = m_dlg->DetailEdit(CHisMsgDisplayDlg::IDC_EDIT_DST);
    const QString shown = QString::fromStdString(FormatLangText("STR_9700", reason)).simplified();
    EXPECT_EQ(details->text(), shown);
    EXPECT_EQ(details->toolTip(), shown);
    EXPECT_EQ(details->cursorPosition(), 0);
    EXPECT_TRUE(details->isEnabled());
    EXPECT_TRUE(details->isReadOnly());
    // Longer than the field: the start is what is in view.
    EXPECT_GT(details->fontMetrics().horizontalAdvance(shown), details->width());
    m_dlg->hide();
}

// A failed row is read from its start, "Failed, no new project: ...", and cut at its end where the column
// is too narrow for its reason, which is whole in the row's tooltip; the paths of the other rows are cut
// in their middle, where the project's own folder stays in view.
TEST_F(HistoryDialogTest, AFailedRowIsCutAtItsEnd) {
    const std::string reason = "/home/operator/projects/plant/Line1_QX_1/screens/1.hsc: Permission denied";
    const std::string path = "/home/operator/projects/plant/" + std::string(60, 'x') + "/Line1_QX_1";
    Init({{"t1", "/p/A/A.hmp", "", true, reason}, {"t2", "/p/A/A.hmp", path}});
    m_dlg->resize(600, 300);
    m_dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_dlg.get()));
    QTreeWidget* list = m_dlg->List();
    const QString failure = QString::fromStdString(FormatLangText("STR_9700", reason));
    ASSERT_GT(list->fontMetrics().horizontalAdvance(failure), list->columnWidth(3));
    EXPECT_EQ(list->topLevelItem(0)->toolTip(3), failure);

    const guitest::DrawnTexts drawn = guitest::DrawnBy(*list);
    struct Case {
        int row;
        QString text;
        Qt::TextElideMode cut;
    };
    for (const Case& c :
         {Case{0, failure, Qt::ElideRight}, Case{1, QString::fromStdString(path), Qt::ElideMiddle}}) {
        SCOPED_TRACE(c.row);
        const QModelIndex cellIndex = list->model()->index(c.row, 3);
        const auto cell =
            std::find_if(drawn.cells.begin(), drawn.cells.end(),
                         [&](const QStyleOptionViewItem& option) { return option.index == cellIndex; });
        ASSERT_NE(cell, drawn.cells.end());
        EXPECT_EQ(cell->text, c.text);
        EXPECT_EQ(cell->textElideMode, c.cut);
    }
    m_dlg->hide();
}

// The dialog only finds the entry's report: what the report holds is the caller's to read and tell, so
// that the dialog never waits for a report of any size.
TEST_F(HistoryDialogTest, TheReportIsLeftToTheCallerToRead) {
    Put("A_QX_1/ReportFile/Report.xml", "<Report><pLevel caption=\"no heading\"/></Report>");
    Init({{"t1", "/p/A/A.hmp", (Root() / "A_QX_1").string()}});

    // After a click on the header, double-clicks do nothing until the list is clicked again.
    m_dlg->OnHdnItemclickListHistory(1);
    m_dlg->OnNMDblclkListHistory(m_dlg->List()->topLevelItem(0));
    EXPECT_FALSE(m_dlg->OpenReportRequested());

    Check(0, true);
    m_dlg->OnBnClickedButtonOpenhisrep();
    EXPECT_TRUE(m_shown.empty());
    EXPECT_TRUE(m_dlg->OpenReportRequested());
    EXPECT_EQ(m_dlg->DstPrjPath(), (Root() / "A_QX_1").string());
}

// At its first size the time and the source project columns show their texts whole; a source path too
// long for any column is cut in its middle and is whole in its tooltip, as is every path.
TEST_F(HistoryDialogTest, TimeAndSourceColumnsFitTheirTexts) {
    const std::string longPath = "/home/operator/" + std::string(30, 'x') + "/" + std::string(30, 'y') + "/" +
                                 std::string(30, 'z') + "/Line1/Line1.hmp";
    Init({{"2024-05-01 12:34:56", "/home/operator/projects/plant/Line1/Line1.hmp",
           "/home/operator/projects/plant/Line1_QX_1"},
          {"2024-12-31 23:59:59", "/srv/hmi/Packaging/Packaging.ump", "/srv/hmi/Packaging_QX_7"}});
    m_dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_dlg.get()));
    QTreeWidget* list = m_dlg->List();
    // What an item view needs around a text to draw it uncut: the focus frame margin on either side.
    const int margin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        for (int column : {1, 2}) {
            const QString text = list->topLevelItem(row)->text(column);
            const QRect cell = list->visualRect(list->model()->index(row, column));
            SCOPED_TRACE(text.toStdString());
            EXPECT_GE(cell.width(), list->fontMetrics().horizontalAdvance(text) + margin);
            // Whole on the screen too, not cut off by the view's right edge.
            EXPECT_LE(cell.right(), list->viewport()->width());
        }
    }
    // The new project column keeps at least its smallest width beside them.
    EXPECT_GE(list->columnWidth(3), 120);

    m_dlg->hide();
    m_records.push_back({"2025-01-01 00:00:00", longPath, "/out/Line1_QX_2"});
    Init(m_records);
    EXPECT_LT(list->columnWidth(2), list->fontMetrics().horizontalAdvance(QString::fromStdString(longPath)));
    EXPECT_EQ(list->topLevelItem(2)->toolTip(2).toStdString(), longPath);
    EXPECT_EQ(list->topLevelItem(2)->toolTip(3).toStdString(), "/out/Line1_QX_2");
}

// A failed row's failure, however long, is no path the new project column needs: beside short new project
// paths the source column stays as wide as its paths need, and the failure is cut at its end.
TEST_F(HistoryDialogTest, ALongFailureLeavesTheSourceColumnItsWidth) {
    const std::string src = "/home/operator/projects/plant/Line12/Line12.hmp";
    const std::string reason =
        "The new project could not be written completely; these files were left as they "
        "were: /home/operator/projects/plant/Line1_QX_1/screens/1.hsc: Permission denied";
    Init({{"2024-05-01 12:34:56", src, "", true, reason}, {"2024-05-02 12:34:56", src, "/out/Line1_QX_2"}});
    m_dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_dlg.get()));
    QTreeWidget* list = m_dlg->List();
    const QString failure = QString::fromStdString(FormatLangText("STR_9700", reason));
    ASSERT_GT(list->fontMetrics().horizontalAdvance(failure), list->viewport()->width());
    // What an item view needs around a text to draw it uncut: the focus frame margin on either side.
    const int margin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    const int source = list->fontMetrics().horizontalAdvance(QString::fromStdString(src)) + margin;
    // The source path needs more than half of what the number and the time leave, and fits whole beside
    // the new project column at its first width.
    const int shared = list->viewport()->width() - list->columnWidth(0) - list->columnWidth(1);
    ASSERT_GT(source, shared / 2);
    ASSERT_LE(source + 240, shared);
    EXPECT_GE(list->columnWidth(2), source);
    EXPECT_GE(list->columnWidth(3), 240);
    m_dlg->hide();
}

} // namespace
