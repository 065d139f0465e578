// The tree with columns that shows report items on the result pages: column 0 the caption, column 1 the
// screen id, column 2 the part name (columns 1 and 2 are kept but not shown). The rows and their colours
// come from a model over a CResultTree (resultmodels.h), where the rules of where an item goes and how
// parents take their children's colour live; the view shows that tree as it grows.
//
// The caption column takes the width of the view; a caption it cuts is shown whole in the tooltip of its
// row, so that every row can be read however long the report and its lines.
#pragma once

#include "app/core/reportviews.h"

#include <QTreeView>
#include <cstddef>
#include <limits>
#include <string>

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

    // The columns; `jump` lets a double-click ask for the jump to the part.
    void InitTree(bool jump);
    // The model of the rows shown (kept by the caller): a model of resultmodels.h.
    template <class Model>
    void SetRows(Model* model) {
        setModel(model);
        m_rows = model;
        ShowColumns();
    }

    // Shows the rows of the model's tree up to `rows`; a row opens once it has children.
    void ShowRows(std::size_t rows = std::numeric_limits<std::size_t>::max());
    // Takes back the rows shown from `rows` on, before the tree changes them.
    void RetractRows(std::size_t rows);
    // Shows no rows; before the tree is emptied.
    void Clear();
    // Shows the whole tree, from its top.
    void ShowFromTop();
    // Scrolls the newest row into view.
    void ScrollToLast();

    // The index of a row of the tree shown (invalid for a row not shown), and how many rows are shown.
    QModelIndex IndexOfRow(int row) const;
    int RowCount() const;
    // The colour of an item's column as a Windows COLORREF (0x00BBGGRR).
    static ReportColour ItemColour(const QModelIndex& index, int column);
    // The whole caption of the row at `pos` of the viewport when the view cuts it there; empty otherwise.
    QString CutCaptionAt(const QPoint& pos) const;

protected:
    // A caption that does not fit in the view is shown whole, wrapped, in the tooltip of its row.
    bool viewportEvent(QEvent* event) override;

signals:
    // A double-click on an item of a tree that jumps; the dialog asks the editors.
    void JumpRequested(const ReportJumpTarget& target);

private:
    // The columns as InitTree wants them; the header has its sections once there is a model.
    void ShowColumns();
    void OnDoubleClicked(const QModelIndex& index);

    bool m_jump = false;
    IResultRows* m_rows = nullptr;
};
