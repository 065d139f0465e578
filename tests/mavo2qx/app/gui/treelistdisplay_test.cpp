// The report trees as the result pages show them: where an item goes, how parents take their children's
// colours (and that the view is told), that the models follow the trees as they grow and as the filtered
// trees drop undecided rows, that the filtered pages show the rows of the one model of the report's items,
// the jump request of a double-click, and the tooltip of a caption the view cuts.
#include "app/core/reportviews.h"
#include "app/gui/resultmodels.h"
#include "app/gui/treelistdisplay.h"
#include "guitest.h"

#include <QAbstractItemModelTester>
#include <QHelpEvent>
#include <QSignalSpy>
#include <QStyle>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <memory>
#include <random>
#include <set>

using guitest::TextOf;

namespace {

ReportViewRecord Record(const char* caption, ReportColour colour = kReportBlack, int screen = 0,
                        const char* part = "") {
    ReportViewRecord record;
    record.Caption = caption;
    record.Colour = colour;
    record.ScreenID = screen;
    record.PartName = part;
    return record;
}

QModelIndex Child(const QModelIndex& parent, int row) {
    return parent.model()->index(row, 0, parent);
}

int Children(const QModelIndex& index) {
    return index.model()->rowCount(index);
}

class TreeDisplayTest : public ::testing::Test {
protected:
    CResultTree tree;
    CResultTreeModel model{tree};
    CTreeListDisplay display;

    void SetUp() override {
        display.InitTree(true);
        display.SetRows(&model);
    }

    void Add(int level, const ReportViewRecord& record, ReportColour treeColour) {
        tree.AddReportItem(level, record, treeColour);
        display.ShowRows();
    }
    QModelIndex Top(int i) const { return model.index(i, 0); }
};

TEST_F(TreeDisplayTest, ItemsGoUnderTheRowsAlreadyShownByTheirLevel) {
    Add(1, Record("a"), kReportRed);
    Add(2, Record("b"), kReportRed);
    Add(3, Record("c"), kReportRed);
    Add(2, Record("d"), kReportRed);
    ASSERT_EQ(model.rowCount(), 1);
    const QModelIndex a = Top(0);
    EXPECT_EQ(TextOf(a), "a");
    ASSERT_EQ(Children(a), 2);
    EXPECT_EQ(TextOf(Child(a, 0)), "b");
    EXPECT_EQ(TextOf(Child(a, 1)), "d");
    ASSERT_EQ(Children(Child(a, 0)), 1);
    EXPECT_EQ(TextOf(Child(Child(a, 0), 0)), "c");
    EXPECT_EQ(Children(Child(a, 1)), 0);
    // Every row is open, those that took children later too.
    EXPECT_TRUE(display.IsOpen(a));
    EXPECT_TRUE(display.IsOpen(Child(a, 0)));
    EXPECT_EQ(display.model()->rowCount(), 4);

    // A level-3 item after a top-level row becomes its child; a level-4 item is not inserted.
    Add(1, Record("e"), kReportRed);
    Add(3, Record("f"), kReportRed);
    Add(4, Record("g"), kReportRed);
    ASSERT_EQ(model.rowCount(), 2);
    ASSERT_EQ(Children(Top(1)), 1);
    EXPECT_EQ(TextOf(Child(Top(1), 0)), "f");
    EXPECT_EQ(Children(Child(Top(1), 0)), 0);
    EXPECT_EQ(display.RowCount(), 6);
}

// What the page lists: every row that stands under no closed row. A row closed by a click on its branch,
// by a double-click or by a key hides the rows below it, those that come later too; opened again, it
// shows them as they stand, a closed row among them keeping its own closed.
TEST_F(TreeDisplayTest, AClosedRowHidesTheRowsBelowItAlsoThoseThatComeLater) {
    const QAbstractItemModelTester tester(display.model(),
                                          QAbstractItemModelTester::FailureReportingMode::Fatal);
    const auto listed = [&] {
        std::vector<std::string> captions;
        for (int row = 0; row < display.model()->rowCount(); ++row)
            captions.push_back(TextOf(display.model()->index(row, 0)));
        return captions;
    };
    Add(1, Record("screen 1"), kReportRed);
    Add(2, Record("lamp"), kReportRed);
    Add(3, Record("lamp: warned", kReportBlue), kReportRed);
    Add(2, Record("button"), kReportRed);
    Add(1, Record("screen 2"), kReportRed);
    Add(2, Record("knob"), kReportRed);
    display.resize(400, 300);
    display.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&display));

    // A click on the branch of the first screen: its box is the indentation before its caption.
    const QRect cell = display.visualRect(display.ViewIndex(Top(0)));
    QTest::mouseClick(display.viewport(), Qt::LeftButton, {},
                      QPoint(cell.left() + display.indentation() / 2, cell.center().y()));
    EXPECT_FALSE(display.IsOpen(Top(0)));
    EXPECT_EQ(listed(), (std::vector<std::string>{"screen 1", "screen 2", "knob"}));

    display.SetOpen(Top(1), false);
    Add(2, Record("slider"), kReportRed);
    Add(3, Record("slider: failed", kReportRed), kReportRed);
    EXPECT_EQ(listed(), (std::vector<std::string>{"screen 1", "screen 2"}));
    const QModelIndex slider = Child(Top(1), 1);
    display.SetOpen(slider, false);
    display.setCurrentIndex(display.ViewIndex(Top(1)));
    QTest::keyClick(&display, Qt::Key_Right);
    EXPECT_EQ(listed(), (std::vector<std::string>{"screen 1", "screen 2", "knob", "slider"}));
    emit display.doubleClicked(display.ViewIndex(slider));
    EXPECT_EQ(listed(),
              (std::vector<std::string>{"screen 1", "screen 2", "knob", "slider", "slider: failed"}));
    display.setCurrentIndex(display.ViewIndex(Top(0)));
    QTest::keyClick(&display, Qt::Key_Right);
    EXPECT_EQ(listed().size(), 8U);
    QTest::keyClick(&display, Qt::Key_Left);
    EXPECT_EQ(listed().size(), 5U);
}

TEST_F(TreeDisplayTest, AnEmptyTreeTakesAnyItemAtTheTop) {
    Add(3, Record("deep"), kReportRed);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(TextOf(Top(0)), "deep");
}

TEST_F(TreeDisplayTest, ParentsTakeTheColourOfTheirChildren) {
    // A red level-3 item in a red tree turns its black parent and grandparent red, and the view is told of
    // the rows it shows already.
    Add(1, Record("top"), kReportRed);
    Add(2, Record("part"), kReportRed);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    Add(3, Record("finding", kReportRed), kReportRed);
    const QModelIndex top = Top(0);
    EXPECT_EQ(CTreeListDisplay::ItemColour(top, 0), kReportRed);
    EXPECT_EQ(CTreeListDisplay::ItemColour(Child(top, 0), 0), kReportRed);
    EXPECT_EQ(CTreeListDisplay::ItemColour(Child(Child(top, 0), 0), 0), kReportRed);
    std::set<std::string> told;
    for (const QList<QVariant>& signal : changed)
        told.insert(TextOf(signal.at(0).value<QModelIndex>()));
    EXPECT_EQ(told, (std::set<std::string>{"top", "part"}));
    // Only column 0 of a parent changes; the item's own colour stays in the other columns.
    EXPECT_EQ(CTreeListDisplay::ItemColour(top, 1), kReportBlack);

    // A blue item in a red tree turns a black parent blue.
    Add(1, Record("second"), kReportRed);
    Add(2, Record("warned", kReportBlue), kReportRed);
    EXPECT_EQ(CTreeListDisplay::ItemColour(Top(1), 0), kReportBlue);
    EXPECT_EQ(CTreeListDisplay::ItemColour(Child(Top(1), 0), 0), kReportBlue);
}

TEST_F(TreeDisplayTest, ColumnsHoldTheScreenAndPartForTheJump) {
    Add(1, Record("x", kReportBlack, 5, "Bit_1"), kReportRed);
    Add(2, Record("y"), kReportRed);
    const QModelIndex item = Top(0);
    EXPECT_EQ(TextOf(item, kColScreen), "5");
    EXPECT_EQ(TextOf(item, kColPartName), "Bit_1");
    EXPECT_TRUE(display.isColumnHidden(kColScreen));
    EXPECT_TRUE(display.isColumnHidden(kColPartName));

    QSignalSpy spy(&display, &CTreeListDisplay::JumpRequested);
    const bool expanded = display.IsOpen(item);
    emit display.doubleClicked(display.ViewIndex(item));
    ASSERT_EQ(spy.count(), 1);
    const auto target = spy.at(0).at(0).value<ReportJumpTarget>();
    EXPECT_EQ(target.ScreenID, 5);
    EXPECT_EQ(target.PartName, "Bit_1");
    EXPECT_EQ(target.Caption, "x");
    EXPECT_NE(display.IsOpen(item), expanded);

    // A tree without the jump only shows.
    CTreeListDisplay plain;
    CResultTreeModel plainModel(tree);
    plain.InitTree(false);
    plain.SetRows(&plainModel);
    plain.ShowFromTop();
    QSignalSpy plainSpy(&plain, &CTreeListDisplay::JumpRequested);
    emit plain.doubleClicked(plain.ViewIndex(plainModel.index(0, 0)));
    EXPECT_EQ(plainSpy.count(), 0);
}

// A finding longer than the view is read whole in the tooltip of its row; a short one has none.
TEST_F(TreeDisplayTest, ALongFindingIsWholeInItsTooltip) {
    std::string longText = "Part Lamp_1 <on screen 3>:";
    for (int i = 0; i < 40; ++i)
        longText += " the QX family draws this setting differently";
    Add(1, Record("Screen 3"), kReportRed);
    Add(2, Record(longText.c_str(), kReportBlue), kReportRed);
    display.resize(400, 300);
    display.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&display));

    const auto tooltipAt = [&](const QModelIndex& index) {
        const QPoint at = display.visualRect(display.ViewIndex(index)).center();
        QHelpEvent help(QEvent::ToolTip, at, display.viewport()->mapToGlobal(at));
        QApplication::sendEvent(display.viewport(), &help);
        return QToolTip::isVisible() ? QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText()
                                     : QString();
    };
    EXPECT_TRUE(tooltipAt(Top(0)).isEmpty());
    EXPECT_EQ(tooltipAt(Child(Top(0), 0)).toStdString(), longText);
    QToolTip::hideText();
    // The caption column takes the view's width: nothing is out of sight to the right.
    EXPECT_EQ(display.columnWidth(kColCaption), display.viewport()->width());
}

// Whether a caption is cut or not is decided to the pixel: at every width of its cell about that of its
// text, the row is whole in its cell or in its tooltip.
TEST_F(TreeDisplayTest, ACaptionIsReadableAtEveryWidthOfItsCell) {
    const std::string caption = "Part Lamp_1: the QX family draws this setting differently";
    Add(1, Record("Screen 3"), kReportRed);
    Add(2, Record(caption.c_str(), kReportBlue), kReportRed);
    display.resize(600, 200);
    display.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&display));
    const QModelIndex row = Child(Top(0), 0);
    const int text = display.fontMetrics().horizontalAdvance(QString::fromStdString(caption));
    const int margin = display.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &display) + 1;
    for (const int extra : {-1, 0, 1, 2 * margin - 1, 2 * margin, 2 * margin + 1, 40}) {
        SCOPED_TRACE(extra);
        // The view as wide as makes the row's caption area `extra` pixels wider than its text.
        display.resize(display.width() + text + extra - guitest::CaptionArea(display, row).width(), 200);
        QApplication::processEvents();
        ASSERT_EQ(guitest::CaptionArea(display, row).width(), text + extra);
        std::string why;
        EXPECT_TRUE(guitest::Readable(display, row, why)) << why;
    }
}

_ReportItemInfo Item(int id, int errorType, const std::string& caption, int screen = 0) {
    _ReportItemInfo item;
    item.id = id;
    item.parentTypeID = id == kReportLevel1 ? kReportRootLevel : id - 100001;
    item.ErrorType = errorType;
    item.caption = caption;
    item.ScreenID = screen;
    item.PartName = "part of " + caption;
    return item;
}

// The pages of the result views as the dialog drives them: the filtered pages filter the model of the full
// tree. Every model is watched by Qt's model tester, which fails the program on a change the views are told
// of wrongly.
struct ViewPages {
    CReportViews views;
    CResultTreeModel all{views.fullTree};
    CResultFilterModel warnings{all, views.warningsTree};
    CResultFilterModel errors{all, views.errorsTree};
    CTreeListDisplay displays[3];
    QAbstractItemModelTester testers[3] = {
        QAbstractItemModelTester(&all, QAbstractItemModelTester::FailureReportingMode::Fatal),
        QAbstractItemModelTester(&warnings, QAbstractItemModelTester::FailureReportingMode::Fatal),
        QAbstractItemModelTester(&errors, QAbstractItemModelTester::FailureReportingMode::Fatal)};
    bool undecidedShown = false;
    // The rows each page showed at the last look, as the view knows them, with their captions: a row the
    // view was not told of taking away or changing shows another caption under its index.
    std::vector<std::pair<QPersistentModelIndex, std::string>> told[3];

    // The lists the pages lay out are watched too.
    std::vector<std::unique_ptr<QAbstractItemModelTester>> listTesters;

    ViewPages() {
        views.Reset();
        views.SetItemCounter(CReportViews::kFirstShownItem);
        displays[0].SetRows(&all);
        displays[1].SetRows(&warnings);
        displays[2].SetRows(&errors);
        for (CTreeListDisplay& display : displays) {
            display.InitTree(true);
            listTesters.push_back(std::make_unique<QAbstractItemModelTester>(
                display.model(), QAbstractItemModelTester::FailureReportingMode::Fatal));
        }
    }
    const CResultTree& Tree(int page) const {
        return page == 0 ? views.fullTree : page == 1 ? views.warningsTree : views.errorsTree;
    }
    void Add(const _ReportItemInfo& item, std::optional<int> option = std::nullopt) {
        if (std::exchange(undecidedShown, false))
            for (int page : {1, 2})
                displays[page].RetractRows(views.SettledRows(Tree(page)));
        views.AddReportNode(item, option);
    }
    // The rows no later item changes, or all of them (as when no more items come).
    void Show(bool all) {
        for (int page = 0; page < 3; ++page)
            displays[page].ShowRows(all ? Tree(page).Rows().size() : views.SettledRows(Tree(page)));
        undecidedShown = all;
    }
};

// A page shows the first rows of its tree exactly: same shape, texts and caption colours, row for row;
// the filtered pages' rows are rows of the full tree's model. What the view was told matches.
void ExpectShows(ViewPages& pages, int page, std::size_t rows) {
    const CResultTree& tree = pages.Tree(page);
    const QAbstractItemModel& model = *pages.displays[page].TreeModel();
    const std::vector<QModelIndex> order = guitest::ShownRows(model);
    for (const auto& [index, caption] : pages.told[page]) {
        if (index.isValid()) {
            ASSERT_EQ(TextOf(index), caption) << "page " << page << ": a row changed unannounced";
        }
    }
    pages.told[page].clear();
    for (const QModelIndex& index : order)
        pages.told[page].emplace_back(index, TextOf(index));
    // Every row is open: the page lists them all, in the tree's order.
    const QAbstractItemModel& list = *pages.displays[page].model();
    ASSERT_EQ(list.rowCount(), static_cast<int>(rows)) << "page " << page;
    for (std::size_t shown = 0; shown < rows; ++shown)
        EXPECT_EQ(TextOf(list.index(static_cast<int>(shown), 0)), TextOf(order[shown])) << "row " << shown;
    ASSERT_EQ(order.size(), rows) << "page " << page;
    for (std::size_t shown = 0; shown < rows; ++shown) {
        const CResultTree::Row& row = tree.Rows()[shown];
        const QModelIndex& index = order[shown];
        EXPECT_EQ(TextOf(index), tree.Caption(row)) << "row " << shown;
        EXPECT_EQ(TextOf(index, kColPartName), tree.Records().PartName(row.Item)) << "row " << shown;
        EXPECT_EQ(CTreeListDisplay::ItemColour(index, 0), row.Colour0) << "row " << shown;
        EXPECT_EQ(index.parent(), row.Parent < 0 ? QModelIndex() : order[row.Parent]) << "row " << shown;
        if (page == 0)
            continue;
        const auto& filter = static_cast<const CResultFilterModel&>(model);
        const QModelIndex source = filter.mapToSource(index);
        EXPECT_EQ(source.model(), &pages.all);
        EXPECT_EQ(TextOf(source), TextOf(index)) << "row " << shown;
        EXPECT_EQ(filter.mapFromSource(source), index) << "row " << shown;
    }
}

TEST(ResultPages, TheFilteredPagesFilterTheOneModelOfTheItems) {
    ViewPages pages;
    EXPECT_EQ(pages.warnings.sourceModel(), &pages.all);
    EXPECT_EQ(pages.errors.sourceModel(), &pages.all);
    // Two screens: a part with a warning and one with an error on the first, nothing on the second.
    pages.Add(Item(kReportLevel1, 0, "screen 1"));
    pages.Add(Item(kReportLevel2, 0, "lamp"));
    pages.Add(Item(kReportLevel3, 1, "lamp: warned"));
    pages.Add(Item(kReportLevel2, 0, "button"));
    pages.Add(Item(kReportLevel3, 2, "button: failed"));
    pages.Add(Item(kReportLevel2, 0, "clean"));
    pages.Add(Item(kReportLevel1, 0, "screen 2"));
    pages.Add(Item(kReportLevel2, 0, "quiet"));
    pages.Add(Item(kReportLevel1, 0, "finished"), 100);
    pages.Show(true);
    const auto rows = [&](int page) {
        std::vector<std::string> out;
        for (const QModelIndex& row : guitest::ShownRows(*pages.displays[page].TreeModel()))
            out.push_back(std::string(static_cast<std::size_t>(guitest::DepthOf(row) - 1), '-') +
                          TextOf(row));
        return out;
    };
    // The errors page: the error with the rows it stands under, and the last row, which no item after it
    // could take away.
    EXPECT_EQ(rows(2), (std::vector<std::string>{"screen 1", "-button", "--button: failed", "finished"}));
    EXPECT_EQ(rows(1), (std::vector<std::string>{"screen 1", "-lamp", "--lamp: warned", "finished"}));
    EXPECT_EQ(pages.all.rowCount(), 3);
    for (int page : {1, 2})
        ExpectShows(pages, page, pages.Tree(page).Rows().size());
}

TEST(ResultPages, TheFilteredTreesDropUndecidedRows) {
    ViewPages pages;
    const QAbstractItemModel& warnings = pages.warnings;
    const auto add = [&](const _ReportItemInfo& item) {
        pages.Add(item);
        pages.Show(true);
    };
    // An info item followed by a second top-level item leaves nothing of the first.
    add(Item(kReportLevel1, 0, "info"));
    add(Item(kReportLevel1, 0, "next"));
    ASSERT_EQ(warnings.rowCount(), 1);
    EXPECT_EQ(TextOf(warnings.index(0, 0)), "next");
    // An info item, a second-level warning and a third-level error: the warnings keep the first two.
    add(Item(kReportLevel2, 1, "warned part"));
    add(Item(kReportLevel3, 2, "error finding"));
    add(Item(kReportLevel1, 0, "last"));
    ASSERT_EQ(warnings.rowCount(), 2);
    const QModelIndex next = warnings.index(0, 0);
    EXPECT_EQ(TextOf(next), "next");
    ASSERT_EQ(Children(next), 1);
    EXPECT_EQ(TextOf(Child(next, 0)), "warned part");
    EXPECT_EQ(Children(Child(next, 0)), 0);
    EXPECT_EQ(CTreeListDisplay::ItemColour(next, 0), kReportBlue);
    EXPECT_EQ(TextOf(warnings.index(1, 0)), "last");
    ExpectShows(pages, 1, pages.Tree(1).Rows().size());
}

// The dialog shows the rows no later item changes after batches of items of any size, one item among them,
// and every row once no more come.
TEST(ResultPages, FollowLongRandomReportsRowForRow) {
    ViewPages pages;
    std::mt19937 random(20261214);
    int level = 1;
    int untilShow = 1;
    for (int i = 0; i < 1500; ++i) {
        // A valid report: a level follows the one above it, or any level above.
        level = std::uniform_int_distribution<int>(1, std::min(level + 1, 3))(random);
        const int errorType = std::uniform_int_distribution<int>(0, 5)(random);
        const int id = level == 1 ? kReportLevel1 : level == 2 ? kReportLevel2 : kReportLevel3;
        pages.Add(Item(id, errorType, "item " + std::to_string(i)),
                  i % 17 == 0 ? std::optional<int>(0) : std::nullopt);
        if (--untilShow > 0)
            continue;
        // Now and then no more items come for a while, and every row is shown.
        const bool all = std::uniform_int_distribution<int>(0, 9)(random) == 0;
        pages.Show(all);
        if (i >= 300)
            for (int page = 0; page < 3; ++page)
                ExpectShows(pages, page,
                            all ? pages.Tree(page).Rows().size() : pages.views.SettledRows(pages.Tree(page)));
        untilShow = i < 300 ? 1 : std::uniform_int_distribution<int>(1, 100)(random);
    }
    pages.Show(true);
    for (int page = 0; page < 3; ++page)
        ExpectShows(pages, page, pages.Tree(page).Rows().size());
    EXPECT_GT(pages.views.warningsTree.Rows().size(), 10U);
}

} // namespace
