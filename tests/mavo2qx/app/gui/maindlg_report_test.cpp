// The report as the dialog shows it, in the language of the process (the tests run once per language): a
// conversion shown as it runs and the same report read back from the history give the same rows in every
// tree and the same status panes, and the trees of a report read back start at its top; a large report's
// items reach the trees in turns of the event loop while the progress follows the conversion.
#include "app/gui/treelistdisplay.h"
#include "generatedproject.h"
#include "guitest.h"
#include "storedproject.h"
#include "support/convtest.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <pugixml.hpp>
#include <thread>

namespace fs = std::filesystem;
using guitest::CTestDlg;

namespace {

// The status panes as the language files mean them: the name of the count, the colon of the language
// and the count.
struct PaneWords {
    int languageId;
    std::string warnings;
    std::string errors;
};
const PaneWords kPaneWords[] = {
    {0, "警告：", "错误："},
    {1, "Warnings: ", "Errors: "},
};

const PaneWords& WordsOfThisProcess() {
    const int id = GetLanguageTable().GetLanguageId();
    return *std::find_if(std::begin(kPaneWords), std::end(kPaneWords),
                         [id](const PaneWords& words) { return words.languageId == id; });
}

constexpr int kItemPages[] = {kPageAll, kPageWarnings, kPageErrors};

// What the dialog shows of a report: every row of the item trees (its depth, caption colour and caption,
// in the order they stand) and the two status panes.
struct Shown {
    std::vector<std::string> rows[3];
    std::string panes[2];
};

Shown Snapshot(const CMavo2QXDlg& dlg) {
    Shown shown;
    for (int i = 0; i < 3; ++i)
        for (const QModelIndex& row : guitest::ShownRows(*dlg.ResultTree(kItemPages[i])->TreeModel()))
            shown.rows[i].push_back(std::to_string(guitest::DepthOf(row)) + " " +
                                    std::to_string(CTreeListDisplay::ItemColour(row, 0)) + " " +
                                    guitest::TextOf(row));
    for (int pane = 0; pane < 2; ++pane)
        shown.panes[pane] = dlg.StatusPane(pane)->text().toStdString();
    return shown;
}

bool HasRowWith(const std::vector<std::string>& rows, const std::string& text) {
    return std::any_of(rows.begin(), rows.end(),
                       [&](const std::string& row) { return row.find(text) != std::string::npos; });
}

class ReportViewTest : public ::testing::Test {
protected:
    convtest::TempFolder temp;
    std::unique_ptr<CTestDlg> dlg = std::make_unique<CTestDlg>();

    void SetUp() override { ASSERT_TRUE(dlg->OnInitDialog()); }
    void Click(int id) { qobject_cast<QPushButton*>(dlg->Control(id))->click(); }
};

TEST_F(ReportViewTest, AReportReadBackIsShownAsItsConversionShowedIt) {
    const fs::path source = temp.Copy(fs::path(MAVO_SOURCE_DIR) / "examples" / "FillingLine");
    const fs::path file = source / "FillingLine.hmp";
    // A screen whose file lies outside the project: the conversion skips it with an error that belongs to
    // the full tree only.
    std::string text = convtest::ReadText(file);
    const std::string before = "\t\t<ScreenInfo ScrnNo=\"1000\"";
    ASSERT_NE(text.find(before), std::string::npos);
    text.insert(text.find(before),
                "\t\t<ScreenInfo ScrnNo=\"8\" ScrnName=\"outside\" Child=\"0\" Height=\"480\" "
                "Width=\"640\" ScrnFile=\"../8.hsc\" />\n");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    const fs::path out = temp.Path() / "out";
    fs::create_directory(out);
    dlg->ApplySourceFile(file.string());
    dlg->ApplyTargetFolder(out.string());
    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));

    Click(IDC_BUTTON_START);
    ASSERT_TRUE(dlg->WaitForWorker());
    ASSERT_TRUE(dlg->messages.empty()) << dlg->messages[0].text;
    const Shown live = Snapshot(*dlg);
    EXPECT_TRUE(HasRowWith(live.rows[0], "../8.hsc"));
    EXPECT_FALSE(HasRowWith(live.rows[2], "../8.hsc"));
    // The report's own notes (the text page holds them) are in no tree.
    for (const std::vector<std::string>& rows : live.rows)
        EXPECT_FALSE(HasRowWith(rows, LangText("STR_4001")));

    const fs::path report = out / "FillingLine_QX_1" / "ReportFile" / "Report.xml";
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(report.c_str()));
    const pugi::xml_node summary = doc.child("Report").child("Summary");
    const PaneWords& words = WordsOfThisProcess();
    EXPECT_EQ(live.panes[0], words.warnings + summary.attribute("Alarm").value());
    EXPECT_EQ(live.panes[1], words.errors + summary.attribute("Error").value());

    // The item trees are scrolled away from their tops before the report is read back.
    for (int page : kItemPages) {
        dlg->SetActiveTab(page);
        dlg->ResultTree(page)->scrollToBottom();
    }
    QApplication::processEvents();
    EXPECT_GT(dlg->ResultTree(kPageAll)->verticalScrollBar()->value(), 0);

    const int loaded = dlg->LoadHistoryReport(report);
    // No editor is installed here: the report is shown, and the editor buttons stay as they are.
    EXPECT_TRUE(loaded == 0 || loaded == -10) << loaded;
    const Shown reloaded = Snapshot(*dlg);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(reloaded.rows[i], live.rows[i]) << "page " << kItemPages[i];
    EXPECT_EQ(reloaded.panes[0], live.panes[0]);
    EXPECT_EQ(reloaded.panes[1], live.panes[1]);
    for (int page : kItemPages) {
        dlg->SetActiveTab(page);
        QApplication::processEvents();
        EXPECT_EQ(dlg->ResultTree(page)->verticalScrollBar()->value(), 0) << page;
    }
}

TEST_F(ReportViewTest, ALargeReportIsShownInTurnsOfTheEventLoop) {
    ASSERT_FALSE(guitest::ChooseGeneratedProject(*dlg, temp.Path(), "Large", 25, 120).empty());
    const fs::path out = temp.Path() / "out";
    // A page takes so few rows in a turn that this report takes many turns to show, on any machine.
    constexpr std::size_t kRowsPerTurn = 500;
    dlg->SetRowsPerTurn(kRowsPerTurn);
    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    auto* progress = qobject_cast<QProgressBar*>(dlg->Control(IDC_PROGRESS));

    Click(IDC_BUTTON_START);
    ASSERT_TRUE(dlg->messages.empty()) << dlg->messages[0].text;
    // The conversion ends while the event loop stands still: every item it made, and its end, wait to be
    // shown.
    ASSERT_TRUE(dlg->WaitForWorkToEnd());
    ASSERT_TRUE(fs::exists(out / "Large_QX_1"));

    // A timer of the event loop notes what is shown each time it runs.
    struct Tick {
        int rows;
        int percent;
    };
    std::vector<Tick> ticks;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ticks.push_back({dlg->ResultTree(kPageAll)->RowCount(), progress->value()});
    });
    timer.start(0);
    ASSERT_TRUE(dlg->WaitForWorker());
    timer.stop();
    ASSERT_TRUE(dlg->messages.empty()) << dlg->messages[0].text;

    const int total = dlg->ResultTree(kPageAll)->RowCount();
    ASSERT_GT(total, 8 * static_cast<int>(kRowsPerTurn));
    // The timer ran while part of the items was shown, and the progress showed the finished conversion
    // before the last item was.
    EXPECT_TRUE(
        std::any_of(ticks.begin(), ticks.end(), [&](const Tick& t) { return t.rows > 0 && t.rows < total; }));
    EXPECT_TRUE(std::any_of(ticks.begin(), ticks.end(),
                            [&](const Tick& t) { return t.percent == 100 && t.rows < total; }));
    EXPECT_EQ(progress->value(), 100);
}

// Every row of a large report can be read where it is shown: the caption column is as wide as its page, and
// a caption cut at its edge is whole in the row's tooltip. The dialog is narrow here, so that many are cut.
TEST_F(ReportViewTest, EveryRowOfALargeLiveReportCanBeRead) {
    ASSERT_FALSE(guitest::ChooseGeneratedProject(*dlg, temp.Path(), "Long", 25, 120).empty());
    dlg->resize(480, 600);
    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    Click(IDC_BUTTON_START);
    ASSERT_TRUE(dlg->WaitForWorker());
    ASSERT_TRUE(dlg->messages.empty()) << dlg->messages[0].text;

    for (int page : kItemPages) {
        dlg->SetActiveTab(page);
        CTreeListDisplay& view = *dlg->ResultTree(page);
        QApplication::processEvents();
        EXPECT_EQ(view.columnWidth(0), view.viewport()->width()) << page;
        EXPECT_FALSE(view.horizontalScrollBar()->isVisible()) << page;
        int cut = 0;
        const std::vector<QModelIndex> rows = guitest::ShownRows(*view.TreeModel());
        ASSERT_GT(rows.size(), page == kPageAll ? 4000U : 10U);
        for (const QModelIndex& row : rows) {
            std::string why;
            ASSERT_TRUE(guitest::Readable(view, row, why))
                << "page " << page << ": " << guitest::TextOf(row) << ": " << why;
            cut += !why.empty();
        }
        if (page == kPageAll) {
            EXPECT_GT(cut, 0);
        }
    }
}

// A report read back keeps the language its conversion wrote it in, under the dialog's own headings: the
// status line says so once when that is not the dialog's language, and says nothing of a report in the
// dialog's language, of one that does not name its language, or once another project is chosen.
TEST_F(ReportViewTest, TheStatusLineSaysAReportKeepsTheLanguageItWasMadeIn) {
    const QString note = QString::fromStdString(LangText("STR_9884"));
    ASSERT_FALSE(note.isEmpty());
    const std::string own = GetLanguageTable().GetLanguageId() == 0 ? "zh" : "en";
    const std::string other = own == "zh" ? "en" : "zh";
    const auto said = [this, &note] {
        int times = 0;
        for (const QLabel* label : dlg->findChildren<QLabel*>())
            times += label->text() == note && !label->isHidden();
        return times;
    };
    struct Case {
        std::string lang;
        int said;
    };
    const Case cases[] = {{other, 1}, {own, 0}, {"", 0}, {other, 1}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("lang \"" + c.lang + "\"");
        const guitest::StoredProject stored =
            guitest::WriteStoredProject(temp.Path() / std::to_string(++n), c.lang);
        dlg->LoadHistoryReport(stored.reportCopy);
        ASSERT_EQ(dlg->m_shownNewPrjDir, stored.projectDir.string());
        EXPECT_EQ(said(), c.said);
    }
    dlg->ApplySourceFile((temp.Path() / "Other" / "Other.hmp").string());
    EXPECT_EQ(said(), 0);
}

} // namespace
