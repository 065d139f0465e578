// The tree with columns that shows report items on the result pages: column 0 the caption, column 1 the
// screen id, column 2 the part name (columns 1 and 2 are kept but not shown). The rows and their colours
// come from a model over a CResultTree (resultmodels.h), where the rules of where an item goes and how
// parents take their children's colour live; the view shows that tree as it grows. It lays the rows out as
// a list (resultpagemodel.h) and draws each row's indentation and branch itself: a report has hundreds of
// thousands of rows, nearly all open. A row opens and closes with a click on its branch, a double-click,
// or the arrow keys.
//
// The caption column takes the width of the view; a caption it cuts is shown whole in the tooltip of its
// row, so that every row can be read however long the report and its lines.
#pragma once

#include "app/core/reportviews.h"

#include <QTreeView>
#include <cstddef>
#include <limits>
#include <string>

class CResultPageModel;
class IResultRows;

// What a double-click on a report row asks of a running editor: show this part.
struct ReportJumpTarget {
    int ScreenID = 0;
    std::string PartName;
    std::string Caption;
};
Q_DECLARE_METATYPE(ReportJumpTarget)

class CTreeListDisplay : public QTreeView {
    Q_OBJECT

public:
    explicit CTreeListDisplay(QWidget* parent = nullptr);

    // The columns; `jump` lets a double-click ask for the jump to the part; `decorated` gives the top-level
    // rows a branch too.
    void InitTree(bool jump, bool decorated = true);
    // The model of the rows shown (kept by the caller, and outliving the view): a model of resultmodels.h.
    template <class Model>
    void SetRows(Model* model) {
        SetRows(*model, *model);
    }
    void SetRows(QAbstractItemModel& tree, IResultRows& rows);
    // The model of the tree the page shows (the view's own model lists its open rows).
    QAbstractItemModel* TreeModel() const { return m_tree; }

    // Shows the rows of the model's tree up to `rows`.
    void ShowRows(std::size_t rows = std::numeric_limits<std::size_t>::max());
    // Takes back the rows shown from `rows` on, before the tree changes them.
    void RetractRows(std::size_t rows);
    // Shows no rows; before the tree is emptied.
    void Clear();
    // Shows the whole tree, from its top.
    void ShowFromTop();
    // Scrolls the newest row into view.
    void ScrollToLast();

    // How many rows of the tree are shown; the view's index of a row of the tree, or of an index of the
    // tree model (invalid when it is not shown or below a closed row).
    int RowCount() const;
    QModelIndex IndexOfRow(int row) const;
    QModelIndex ViewIndex(const QModelIndex& treeIndex) const;
    // Whether the rows below a row of the tree model are shown; opening and closing it.
    bool IsOpen(const QModelIndex& treeIndex) const;
    void SetOpen(const QModelIndex& treeIndex, bool open);
    // Where the caption of a row of that depth begins in its cell: the indentation of its depth and its
    // branch.
    int CaptionIndent(int depth) const;

    // The colour of an item's column as a Windows COLORREF (0x00BBGGRR).
    static ReportColour ItemColour(const QModelIndex& index, int column);
    // The whole caption of the row at `pos` of the viewport when the view cuts it there; empty otherwise.
    QString CutCaptionAt(const QPoint& pos) const;
    // How long the view took the last time it laid out all its rows (milliseconds).
    qint64 LayoutMs() const { return m_layoutMs; }
    void doItemsLayout() override;

protected:
    // A caption that does not fit in the view is shown whole, wrapped, in the tooltip of its row.
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

signals:
    // A double-click on an item of a tree that jumps; the dialog asks the editors.
    void JumpRequested(const ReportJumpTarget& target);

private:
    void OnDoubleClicked(const QModelIndex& index);
    // Opens a closed row with rows below it, closes an open one.
    void Toggle(const QModelIndex& index);

    bool m_jump = false;
    bool m_decorated = true;
    QAbstractItemModel* m_tree = nullptr;
    IResultRows* m_rows = nullptr;
    CResultPageModel* m_page = nullptr; // a child of the view
    qint64 m_layoutMs = 0;
};
