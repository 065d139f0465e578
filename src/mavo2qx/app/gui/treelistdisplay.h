// The tree with columns that shows report items on the result pages: column 0 the caption, column 1 the
// screen id, column 2 the part name (columns 1 and 2 are kept but not shown). The rows and their colours
// come from a CResultTree, where the rules of where an item goes and how parents take their children's
// colour live; the widget shows that tree as it grows and shrinks at its end.
#pragma once

#include "app/core/reportviews.h"

#include <QTreeWidget>
#include <string>
#include <vector>

// What a double-click on a report row asks of a running editor: show this part.
struct ReportJumpTarget {
    int ScreenID = 0;
    std::string PartName;
    std::string Caption;
};
Q_DECLARE_METATYPE(ReportJumpTarget)

class CTreeListDisplay : public QTreeWidget {
    Q_OBJECT

public:
    explicit CTreeListDisplay(QWidget* parent = nullptr);

    // The three columns; `jump` lets a double-click ask for the jump to the part.
    void InitTree(bool jump);

    // Brings the widget in step with `tree` after rows were added or removed at its end since the last
    // call: any number of items of the result views, which remove at most the two undecided rows at the
    // end of what was shown. The rows are added as a batch; a row opens once it has children.
    void Sync(const CResultTree& tree);
    // Shows `tree` from scratch, scrolled to its top.
    void Rebuild(const CResultTree& tree);
    void Clear();
    // Scrolls the newest row into view.
    void ScrollToLast();

    // The widget item of a row of the tree last shown (null for an unknown row), and how many rows it has.
    QTreeWidgetItem* ItemOfRow(int row) const;
    int RowCount() const { return static_cast<int>(m_items.size()); }
    // The colour of an item's column as a Windows COLORREF (0x00BBGGRR).
    static ReportColour ItemColour(const QTreeWidgetItem* item, int column);

protected:
    // A caption that does not fit in the view is shown whole, wrapped, in the tooltip of its row.
    bool viewportEvent(QEvent* event) override;

signals:
    // A double-click on an item of a tree that jumps; the dialog asks the editors.
    void JumpRequested(const ReportJumpTarget& target);

private:
    void OnItemDoubleClicked(QTreeWidgetItem* item, int column);
    void AddRows(const CResultTree& tree, std::size_t from);
    void RemoveLastRow();
    void ShowColour0(int row, ReportColour colour);

    // What the widget keeps of a row it shows, enough to tell a row that stayed from one put in its place.
    struct ShownRow {
        int depth = 1;
        int parent = -1;
        int screenId = 0;
        ReportColour colour = kReportBlack;
        ReportColour colour0 = kReportBlack;
        std::size_t textHash = 0;
        bool opened = false; // expanded once it had children; the user may close it again
    };
    static ShownRow Summary(const CResultTree::Row& row);
    static bool Same(const ShownRow& shown, const ShownRow& row);

    bool m_jump = false;
    // The rows shown and their items, in the tree's order.
    std::vector<ShownRow> m_shown;
    std::vector<QTreeWidgetItem*> m_items;
};
