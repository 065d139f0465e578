// What a result page lays out: the rows of a page's tree model (resultmodels.h) that stand under no closed
// row, one after the other, each with its depth. Every row is open unless the user closed it. A tree view
// over the tree model itself keeps every open row as a persistent index and looks each up whenever it lays
// out its rows, which a report of hundreds of thousands of rows would have it do for most of them; over
// this list it lays out plain rows, and the page draws the tree's indentation and branches (treelistdisplay).
#pragma once

#include "app/gui/resultmodels.h"

#include <QAbstractItemModel>
#include <cstddef>
#include <vector>

class CResultPageModel final : public QAbstractItemModel {
public:
    // What the page draws of a row besides its texts.
    enum Role : int {
        kDepthRole = Qt::UserRole + 1, // 1 at the top
        kHasChildrenRole,              // it has rows below it
        kOpenRole,                     // its rows below it are shown
    };

    // `rows` is `tree`'s view of its shown rows (the same object); both outlive the list.
    CResultPageModel(QAbstractItemModel& tree, IResultRows& rows, QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // A row of the list as a row of the tree model, and the other way round (invalid when not listed).
    QModelIndex MapToTree(const QModelIndex& index) const;
    QModelIndex MapFromTree(const QModelIndex& treeIndex) const;

    // Opens or closes a row of the tree: the rows below it are shown or hidden, also those that come later.
    void SetOpen(int treeRow, bool open);
    bool IsOpen(int treeRow) const;
    // The row of the tree a row of the list shows, and the other way round (invalid when it is not listed).
    int TreeRowOf(const QModelIndex& index) const;
    QModelIndex IndexOfTreeRow(int treeRow, int column = kColCaption) const;

private:
    void OnRowsInserted();
    void OnRowsAboutToBeRemoved();
    void OnRowsRemoved();
    void OnDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles);
    void OnAboutToBeReset();
    void OnReset();
    // Whether a row of the tree stands below a closed row.
    bool Hidden(int treeRow) const;
    // The place of a tree row in the list, or of the first one after it.
    std::size_t PlaceOf(int treeRow) const;
    bool HasChildren(int treeRow) const;

    QAbstractItemModel& m_treeModel;
    IResultRows& m_rows;
    const CResultTree& m_tree;
    std::vector<int> m_listed;  // the tree rows listed, in the tree's order
    std::vector<char> m_closed; // by tree row, for the rows the tree model shows
    std::size_t m_treeShown = 0;
    bool m_removing = false; // the list takes part in a removal from the tree model
};
