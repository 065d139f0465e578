// What the result trees show: the hidden preamble, the warnings and errors filters, the parent choice and
// the colours parents take from their children.
#include "app/core/reportviews.h"

#include <gtest/gtest.h>
#include <optional>
#include <random>

namespace {

// Builds a report item from a level rather than an id: levels 1, 2 and 3 become kReportLevel1,
// kReportLevel2 and kReportLevel3, and any other number is used as the id itself. Item(0, ...)
// therefore gets id 0, and Item(1400004, ...) gets id 1400004. The screen is 1 unless given.
_ReportItemInfo Item(int level, int errorType, const std::string& caption, int screen = 1) {
    _ReportItemInfo item;
    item.id = level == 1 ? kReportLevel1 : level == 2 ? kReportLevel2 : level == 3 ? kReportLevel3 : level;
    item.ErrorType = errorType;
    item.ScreenID = screen;
    item.caption = caption;
    return item;
}

// Renders a tree as one string per row, in the order Rows() returns them, with Depth - 1 dashes
// before the caption. A top-level row at depth 1 has no dash; a row at depth 3 such as "a.1.1"
// becomes "--a.1.1".
std::vector<std::string> Captions(const CResultTree& tree) {
    std::vector<std::string> out;
    for (const CResultTree::Row& row : tree.Rows()) {
        out.push_back(std::string(row.Depth - 1, '-') + std::string(tree.Caption(row)));
    }
    return out;
}

// A record's own colour defaults to black, so tests can tell it apart from the Colour0 a tree
// gives a row.
ReportViewRecord Record(const std::string& caption, ReportColour colour = kReportBlack) {
    ReportViewRecord r;
    r.Caption = caption;
    r.Colour = colour;
    return r;
}

// Views after the twelve items of the report preamble (option 1, the eleventh an error at level 2).
class AfterPreamble : public ::testing::Test {
protected:
    // Reset comes first so each test starts from the same empty views. Items 1 to 10 and 12 are
    // level 1, ErrorType 0 and screen -1, all with option 1.
    void SetUp() override {
        views.Reset();
        for (int i = 1; i <= 12; ++i) {
            views.AddReportNode(i == 11 ? Item(2, 2, "pre11") : Item(1, 0, "pre" + std::to_string(i), -1), 1);
        }
    }
    CReportViews views;
};

} // namespace

// Types 0 and 6 map to black, 1 and 3 to blue, and 2, 4 and 5 to red. -1, which is outside the
// table, is also expected to give black.
TEST(ReportColours, ByErrorType) {
    const ReportColour expected[] = {kReportBlack, kReportBlue, kReportRed,  kReportBlue,
                                     kReportRed,   kReportRed,  kReportBlack};
    for (int type = 0; type < 7; ++type) {
        EXPECT_EQ(ReportItemColour(type), expected[type]) << type;
    }
    EXPECT_EQ(ReportItemColour(-1), kReportBlack);
}

// The counter reads 11 after twelve items were fed in.
TEST_F(AfterPreamble, OnlyTheTwelfthPreambleItemIsShownInEveryTree) {
    EXPECT_EQ(Captions(views.fullTree), std::vector<std::string>{"pre12"});
    EXPECT_EQ(Captions(views.warningsTree), std::vector<std::string>{"pre12"});
    EXPECT_EQ(Captions(views.errorsTree), std::vector<std::string>{"pre12"});
    EXPECT_EQ(views.ItemCounter(), 11);
}

// In the filtered trees a top-level item without a finding stays only until the next top-level
// item replaces it. The full tree keeps both.
TEST_F(AfterPreamble, ATopLevelInfoIsDroppedByTheNextTopLevelItem) {
    views.AddReportNode(Item(1, 0, "first"), std::nullopt);
    views.AddReportNode(Item(1, 0, "second"), std::nullopt);
    EXPECT_EQ(Captions(views.warningsTree), std::vector<std::string>{"second"});
    EXPECT_EQ(Captions(views.errorsTree), std::vector<std::string>{"second"});
    EXPECT_EQ(Captions(views.fullTree), (std::vector<std::string>{"pre12", "first", "second"}));
}

// A warning (type 1) reaches the warnings tree, but the level-3 error below it does not. The
// errors tree keeps the warning as well, because it lies on the path to the error.
TEST_F(AfterPreamble, FilteredTreesKeepThePathToTheirFindings) {
    views.AddReportNode(Item(1, 0, "screen"), std::nullopt);
    views.AddReportNode(Item(2, 1, "warning"), std::nullopt);
    views.AddReportNode(Item(3, 2, "error"), std::nullopt);
    EXPECT_EQ(Captions(views.warningsTree), (std::vector<std::string>{"screen", "-warning"}));
    EXPECT_EQ(Captions(views.errorsTree), (std::vector<std::string>{"screen", "-warning", "--error"}));

    // A later second-level item without a finding replaces the undecided one; the kept ones stay.
    views.AddReportNode(Item(2, 0, "clean part"), std::nullopt);
    // This second clean part replaces the first. Neither one is left once "next screen" arrives.
    views.AddReportNode(Item(2, 0, "another clean part"), std::nullopt);
    views.AddReportNode(Item(1, 0, "next screen"), std::nullopt);
    EXPECT_EQ(Captions(views.warningsTree), (std::vector<std::string>{"screen", "-warning", "next screen"}));
    EXPECT_EQ(Captions(views.errorsTree),
              (std::vector<std::string>{"screen", "-warning", "--error", "next screen"}));
}

// Option 0 and screen -9 take an ErrorType 2 item out of the errors tree but not out of the full
// tree. Option 100 and no option let it through.
TEST_F(AfterPreamble, OptionsOtherThan100KeepAnItemToTheFullTree) {
    views.AddReportNode(Item(1, 2, "option 100"), 100);
    views.AddReportNode(Item(1, 2, "option 0"), 0);
    views.AddReportNode(Item(1, 2, "screen -9", -9), std::nullopt);
    views.AddReportNode(Item(1, 2, "no option"), std::nullopt);
    EXPECT_EQ(Captions(views.fullTree),
              (std::vector<std::string>{"pre12", "option 100", "option 0", "screen -9", "no option"}));
    EXPECT_EQ(Captions(views.errorsTree), (std::vector<std::string>{"option 100", "no option"}));
}

// An id of 0 becomes a top-level row. The unmapped id 1400004 reaches no tree at all.
TEST_F(AfterPreamble, AnItemOfNoLevelReachesTheFullTreeAtItsComputedLevel) {
    views.AddReportNode(Item(0, 0, "level 0"), std::nullopt);       // id 0: level 0, a top-level row
    views.AddReportNode(Item(1400004, 0, "level 4"), std::nullopt); // not inserted anywhere
    EXPECT_EQ(Captions(views.fullTree), (std::vector<std::string>{"pre12", "level 0"}));
}

// Rows end up at indices 0 to 6 in caption order. A level-3 item added to an empty tree becomes
// top level, and the next level-3 item nests under the last top-level row instead of failing.
TEST(ResultTree, ParentChoice) {
    CResultTree tree;
    tree.AddReportItem(3, Record("empty tree: top level"), kReportRed);
    tree.AddReportItem(3, Record("under the top-level row"), kReportRed);
    tree.AddReportItem(1, Record("a"), kReportRed);
    tree.AddReportItem(2, Record("a.1"), kReportRed);
    tree.AddReportItem(3, Record("a.1.1"), kReportRed);
    tree.AddReportItem(3, Record("a.1.2"), kReportRed);
    tree.AddReportItem(2, Record("a.2"), kReportRed);
    // A level above 3 has no parent to take it, so the call returns -1 and adds no row.
    EXPECT_EQ(tree.AddReportItem(4, Record("level 4"), kReportRed), -1);
    EXPECT_EQ(Captions(tree), (std::vector<std::string>{"empty tree: top level", "-under the top-level row",
                                                        "a", "-a.1", "--a.1.1", "--a.1.2", "-a.2"}));
    const auto& rows = tree.Rows();
    EXPECT_EQ(rows[6].Parent, 2);
    EXPECT_EQ(rows[2].Children, (std::vector<int>{3, 6}));
    // The first call removes a.2 (row 6) and the second removes a.1.2 (row 5). The deleted rows
    // also leave their parents' Children lists, so a.1 (row 3) is left with only {4}.
    tree.DeleteLastRow();
    tree.DeleteLastRow();
    EXPECT_EQ(tree.Rows()[3].Children, std::vector<int>{4});
    EXPECT_EQ(tree.Rows().size(), 5u);
}

// When the tree colour is red, a child's colour rises to Colour0 of every ancestor: blue can
// replace black, and red can replace blue.
TEST(ResultTree, ParentsTakeTheColourOfTheirChildren) {
    CResultTree errors;
    errors.AddReportItem(1, Record("screen"), kReportRed);
    errors.AddReportItem(2, Record("part"), kReportRed);
    errors.AddReportItem(3, Record("error", kReportRed), kReportRed);
    EXPECT_EQ(errors.Rows()[0].Colour0, kReportRed);
    EXPECT_EQ(errors.Rows()[1].Colour0, kReportRed);
    // The record behind the parent row stays black.
    EXPECT_EQ(errors.Records().Colour(errors.Rows()[1].Item),
              kReportBlack); // only the caption column changes

    CResultTree tree;
    tree.AddReportItem(1, Record("screen"), kReportRed);
    tree.AddReportItem(2, Record("part"), kReportRed);
    tree.AddReportItem(3, Record("warning", kReportBlue), kReportRed);
    EXPECT_EQ(tree.Rows()[1].Colour0, kReportBlue);
    EXPECT_EQ(tree.Rows()[0].Colour0, kReportBlue);
    tree.AddReportItem(3, Record("error", kReportRed), kReportRed);
    EXPECT_EQ(tree.Rows()[1].Colour0, kReportRed); // a blue parent still turns red
    EXPECT_EQ(tree.Rows()[0].Colour0, kReportRed);

    CResultTree black;
    black.AddReportItem(1, Record("screen"), kReportBlack);
    // The finding is red, yet the parent stays black.
    black.AddReportItem(2, Record("error", kReportRed), kReportBlack); // tree colour 0: no colouring
    EXPECT_EQ(black.Rows()[0].Colour0, kReportBlack);
}

// The rows a tree calls settled are never removed or moved by the items that come after them, whatever
// they are; the filtered trees leave at most their last top-level row and its last child undecided.
TEST(ReportViews, SettledRowsStayAsTheyAre) {
    CReportViews views;
    views.Reset();
    // The fixed seed makes every run feed the same sequence of items.
    std::mt19937 random(20240612);
    int level = 1;
    struct Kept {
        int item;
        int parent;
    };
    // For each tree, holds the item and parent of every row once SettledRows has counted it as
    // settled.
    std::vector<Kept> settled[3];
    const CResultTree* trees[3] = {&views.fullTree, &views.warningsTree, &views.errorsTree};
    for (int i = 0; i < 20000; ++i) {
        // The new level is at most one deeper than the previous one, so every level-2 or level-3
        // item has a possible parent.
        level = std::uniform_int_distribution<int>(1, std::min(level + 1, 3))(random);
        _ReportItemInfo item = Item(level, std::uniform_int_distribution<int>(0, 5)(random), "i");
        // One item in twenty gets option 0, one gets option 100, and the rest get no option.
        const int kind = std::uniform_int_distribution<int>(0, 19)(random);
        views.AddReportNode(item, kind == 0   ? std::optional<int>(0)
                                  : kind == 1 ? std::optional<int>(100)
                                              : std::nullopt);
        for (int t = 0; t < 3; ++t) {
            // A tree changes only at its end: the last rows settled before tell whether any was touched.
            const CResultTree::RowList& rows = trees[t]->Rows();
            ASSERT_GE(rows.size(), settled[t].size()) << "tree " << t << ", item " << i;
            // Only the last three settled rows are checked, because a change made at the end of a
            // tree would show there first.
            for (std::size_t r = settled[t].size() > 3 ? settled[t].size() - 3 : 0; r < settled[t].size();
                 ++r) {
                ASSERT_EQ(rows[r].Item, settled[t][r].item)
                    << "tree " << t << ", item " << i << ", row " << r;
                ASSERT_EQ(rows[r].Parent, settled[t][r].parent)
                    << "tree " << t << ", item " << i << ", row " << r;
            }
            const std::size_t now = views.SettledRows(*trees[t]);
            ASSERT_GE(now, settled[t].size());
            // The full tree settles every row at once. A filtered tree may hold back at most two
            // rows.
            EXPECT_LE(rows.size() - now, t == 0 ? 0U : 2U);
            for (std::size_t r = settled[t].size(); r < now; ++r)
                settled[t].push_back({rows[r].Item, rows[r].Parent});
        }
    }
    // Requires that the random mix really built the errors tree, so the checks above covered it.
    EXPECT_GT(views.errorsTree.Rows().size(), 100U);
}
