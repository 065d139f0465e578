// The report tree widget: where an item goes, how parents take their children's colours, that the widget
// follows the filtered trees as they drop rows, and the jump request of a double-click.
#include "app/core/reportviews.h"
#include "app/gui/treelistdisplay.h"
#include "guitest.h"

#include <QHelpEvent>
#include <QSignalSpy>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <random>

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

class TreeDisplayTest : public ::testing::Test {
protected:
    CResultTree tree;
    CTreeListDisplay display;

    void SetUp() override { display.InitTree(true); }

    void Add(int level, const ReportViewRecord& record, ReportColour treeColour) {
        tree.AddReportItem(level, record, treeColour);
        display.Sync(tree);
    }
    QTreeWidgetItem* Top(int i) const { return display.topLevelItem(i); }
};

TEST_F(TreeDisplayTest, ItemsGoUnderTheRowsAlreadyShownByTheirLevel) {
    Add(1, Record("a"), kReportRed);
    Add(2, Record("b"), kReportRed);
    Add(3, Record("c"), kReportRed);
    Add(2, Record("d"), kReportRed);
    ASSERT_EQ(display.topLevelItemCount(), 1);
    QTreeWidgetItem* a = Top(0);
    EXPECT_EQ(a->text(0), "a");
    ASSERT_EQ(a->childCount(), 2);
    EXPECT_EQ(a->child(0)->text(0), "b");
    EXPECT_EQ(a->child(1)->text(0), "d");
    ASSERT_EQ(a->child(0)->childCount(), 1);
    EXPECT_EQ(a->child(0)->child(0)->text(0), "c");
    EXPECT_EQ(a->child(1)->childCount(), 0);

    // A level-3 item after a top-level row becomes its child; a level-4 item is not inserted.
    Add(1, Record("e"), kReportRed);
    Add(3, Record("f"), kReportRed);
    Add(4, Record("g"), kReportRed);
    ASSERT_EQ(display.topLevelItemCount(), 2);
    ASSERT_EQ(Top(1)->childCount(), 1);
    EXPECT_EQ(Top(1)->child(0)->text(0), "f");
    EXPECT_EQ(Top(1)->child(0)->childCount(), 0);
}

TEST_F(TreeDisplayTest, AnEmptyTreeTakesAnyItemAtTheTop) {
    Add(3, Record("deep"), kReportRed);
    ASSERT_EQ(display.topLevelItemCount(), 1);
    EXPECT_EQ(Top(0)->text(0), "deep");
}

TEST_F(TreeDisplayTest, ParentsTakeTheColourOfTheirChildren) {
    // A red level-3 item in a red tree turns its black parent and grandparent red.
    Add(1, Record("top"), kReportRed);
    Add(2, Record("part"), kReportRed);
    Add(3, Record("finding", kReportRed), kReportRed);
    QTreeWidgetItem* top = Top(0);
    EXPECT_EQ(CTreeListDisplay::ItemColour(top, 0), kReportRed);
    EXPECT_EQ(CTreeListDisplay::ItemColour(top->child(0), 0), kReportRed);
    EXPECT_EQ(CTreeListDisplay::ItemColour(top->child(0)->child(0), 0), kReportRed);
    // Only column 0 of a parent changes; the item's own colour stays in the other columns.
    EXPECT_EQ(CTreeListDisplay::ItemColour(top, 1), kReportBlack);

    // A blue item in a red tree turns a black parent blue.
    Add(1, Record("second"), kReportRed);
    Add(2, Record("warned", kReportBlue), kReportRed);
    EXPECT_EQ(CTreeListDisplay::ItemColour(Top(1), 0), kReportBlue);
    EXPECT_EQ(CTreeListDisplay::ItemColour(Top(1)->child(0), 0), kReportBlue);
}

TEST_F(TreeDisplayTest, ColumnsHoldTheScreenAndPartForTheJump) {
    Add(1, Record("x", kReportBlack, 5, "Bit_1"), kReportRed);
    QTreeWidgetItem* item = Top(0);
    EXPECT_EQ(item->text(1), "5");
    EXPECT_EQ(item->text(2), "Bit_1");
    EXPECT_TRUE(display.isColumnHidden(1));
    EXPECT_TRUE(display.isColumnHidden(2));

    QSignalSpy spy(&display, &CTreeListDisplay::JumpRequested);
    const bool expanded = item->isExpanded();
    emit display.itemDoubleClicked(item, 0);
    ASSERT_EQ(spy.count(), 1);
    const auto target = spy.at(0).at(0).value<ReportJumpTarget>();
    EXPECT_EQ(target.ScreenID, 5);
    EXPECT_EQ(target.PartName, "Bit_1");
    EXPECT_EQ(target.Caption, "x");
    EXPECT_NE(item->isExpanded(), expanded);

    // A tree without the jump only shows.
    CTreeListDisplay plain;
    plain.InitTree(false);
    plain.Rebuild(tree);
    QSignalSpy plainSpy(&plain, &CTreeListDisplay::JumpRequested);
    emit plain.itemDoubleClicked(plain.topLevelItem(0), 0);
    EXPECT_EQ(plainSpy.count(), 0);
}

// The widget shows a tree exactly: same shape, texts and caption colours, row for row.
void ExpectShows(const CTreeListDisplay& display, const CResultTree& tree) {
    int shown = 0;
    std::vector<const QTreeWidgetItem*> stack;
    for (int i = display.topLevelItemCount() - 1; i >= 0; --i)
        stack.push_back(display.topLevelItem(i));
    std::vector<const QTreeWidgetItem*> order;
    while (!stack.empty()) {
        const QTreeWidgetItem* item = stack.back();
        stack.pop_back();
        order.push_back(item);
        for (int i = item->childCount() - 1; i >= 0; --i)
            stack.push_back(item->child(i));
    }
    ASSERT_EQ(order.size(), tree.Rows().size());
    for (const CResultTree::Row& row : tree.Rows()) {
        const QTreeWidgetItem* item = order[shown];
        EXPECT_EQ(item->text(0).toStdString(), row.Record.Caption) << "row " << shown;
        EXPECT_EQ(CTreeListDisplay::ItemColour(item, 0), row.Colour0) << "row " << shown;
        const QTreeWidgetItem* parent = item->parent();
        if (row.Parent < 0)
            EXPECT_EQ(parent, nullptr) << "row " << shown;
        else
            EXPECT_EQ(parent, order[row.Parent]) << "row " << shown;
        ++shown;
    }
}

_ReportItemInfo Item(int id, int errorType, const std::string& caption) {
    _ReportItemInfo item;
    item.id = id;
    item.parentTypeID = id == kReportLevel1 ? kReportRootLevel : id - 100001;
    item.ErrorType = errorType;
    item.caption = caption;
    return item;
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
    QTest::qWait(50);
    ASSERT_TRUE(display.isVisible());

    const auto tooltipAt = [&](const QTreeWidgetItem* item) {
        const QPoint at = display.visualItemRect(item).center();
        QHelpEvent help(QEvent::ToolTip, at, display.viewport()->mapToGlobal(at));
        QApplication::sendEvent(display.viewport(), &help);
        return QToolTip::isVisible() ? QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText()
                                     : QString();
    };
    EXPECT_TRUE(tooltipAt(Top(0)).isEmpty());
    EXPECT_EQ(tooltipAt(Top(0)->child(0)).toStdString(), longText);
    QToolTip::hideText();
}

TEST(TreeDisplaySync, TheFilteredTreesDropUndecidedRows) {
    CReportViews views;
    views.Reset();
    views.SetItemCounter(CReportViews::kFirstShownItem);
    CTreeListDisplay warnings;
    warnings.InitTree(true);
    const auto add = [&](const _ReportItemInfo& item) {
        views.AddReportNode(item, std::nullopt);
        warnings.Sync(views.warningsTree);
    };
    // An info item followed by a second top-level item leaves nothing of the first.
    add(Item(kReportLevel1, 0, "info"));
    add(Item(kReportLevel1, 0, "next"));
    ASSERT_EQ(warnings.topLevelItemCount(), 1);
    EXPECT_EQ(warnings.topLevelItem(0)->text(0), "next");
    // An info item, a second-level warning and a third-level error: the warnings keep the first two.
    add(Item(kReportLevel2, 1, "warned part"));
    add(Item(kReportLevel3, 2, "error finding"));
    add(Item(kReportLevel1, 0, "last"));
    ASSERT_EQ(warnings.topLevelItemCount(), 2);
    EXPECT_EQ(warnings.topLevelItem(0)->text(0), "next");
    ASSERT_EQ(warnings.topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(warnings.topLevelItem(0)->child(0)->text(0), "warned part");
    EXPECT_EQ(warnings.topLevelItem(0)->child(0)->childCount(), 0);
    EXPECT_EQ(CTreeListDisplay::ItemColour(warnings.topLevelItem(0), 0), kReportBlue);
    EXPECT_EQ(warnings.topLevelItem(1)->text(0), "last");
    ExpectShows(warnings, views.warningsTree);
}

// The dialog brings the trees in step after batches of items of any size, one item among them.
TEST(TreeDisplaySync, FollowsLongRandomReportsRowForRow) {
    CReportViews views;
    views.Reset();
    views.SetItemCounter(CReportViews::kFirstShownItem);
    CTreeListDisplay displays[3];
    for (CTreeListDisplay& display : displays)
        display.InitTree(true);
    std::mt19937 random(20261214);
    int level = 1;
    int untilSync = 1;
    for (int i = 0; i < 3000; ++i) {
        // A valid report: a level follows the one above it, or any level above.
        level = std::uniform_int_distribution<int>(1, std::min(level + 1, 3))(random);
        const int errorType = std::uniform_int_distribution<int>(0, 5)(random);
        const int id = level == 1 ? kReportLevel1 : level == 2 ? kReportLevel2 : kReportLevel3;
        views.AddReportNode(Item(id, errorType, "item " + std::to_string(i)),
                            i % 17 == 0 ? std::optional<int>(0) : std::nullopt);
        if (--untilSync > 0)
            continue;
        displays[0].Sync(views.fullTree);
        displays[1].Sync(views.warningsTree);
        displays[2].Sync(views.errorsTree);
        if (i >= 1000) {
            ExpectShows(displays[1], views.warningsTree);
            ExpectShows(displays[2], views.errorsTree);
        }
        untilSync = i < 1000 ? 1 : std::uniform_int_distribution<int>(1, 200)(random);
    }
    displays[0].Sync(views.fullTree);
    displays[1].Sync(views.warningsTree);
    displays[2].Sync(views.errorsTree);
    ExpectShows(displays[0], views.fullTree);
    ExpectShows(displays[1], views.warningsTree);
    ExpectShows(displays[2], views.errorsTree);
    EXPECT_GT(views.warningsTree.Rows().size(), 10U);
}

} // namespace
