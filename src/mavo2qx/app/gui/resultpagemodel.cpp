/*
 * Flattens a tree model's shown rows into a list of those under no closed row. The list is kept in
 * tree order in m_listed, with a closed flag for each shown tree row in m_closed. The tree model's
 * insert, remove, change and reset signals are passed on as changes to the list, and SetOpen
 * inserts or removes the run of rows below a row. Roles other than depth, children and openness
 * are answered by the tree model at the matching tree index. The code relies on the tree numbering
 * a parent before its children, with a row's descendants following it without a gap.
 */
#include "app/gui/resultpagemodel.h"

#include <algorithm>

CResultPageModel::CResultPageModel(QAbstractItemModel& tree, IResultRows& rows, QObject* parent)
    : QAbstractItemModel(parent), m_treeModel(tree), m_rows(rows), m_tree(rows.Tree()) {
    connect(&tree, &QAbstractItemModel::rowsInserted, this, [this] { OnRowsInserted(); });
    connect(&tree, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { OnRowsAboutToBeRemoved(); });
    connect(&tree, &QAbstractItemModel::rowsRemoved, this, [this] { OnRowsRemoved(); });
    connect(&tree, &QAbstractItemModel::dataChanged, this, &CResultPageModel::OnDataChanged);
    connect(&tree, &QAbstractItemModel::modelAboutToBeReset, this, [this] { OnAboutToBeReset(); });
    connect(&tree, &QAbstractItemModel::modelReset, this, [this] { OnReset(); });
    // Picks up the rows the tree model already shows; since m_treeShown starts at 0, every one of
    // them is taken.
    OnRowsInserted();
}

QModelIndex CResultPageModel::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || row < 0 || static_cast<std::size_t>(row) >= m_listed.size() || column < 0 ||
        column >= kResultColumns)
        return {};
    return createIndex(row, column);
}

QModelIndex CResultPageModel::parent(const QModelIndex& /*child*/) const {
    return {};
}

int CResultPageModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_listed.size());
}

int CResultPageModel::columnCount(const QModelIndex& /*parent*/) const {
    return kResultColumns;
}

bool CResultPageModel::hasChildren(const QModelIndex& parent) const {
    return !parent.isValid() && !m_listed.empty();
}

Qt::ItemFlags CResultPageModel::flags(const QModelIndex& index) const {
    // Every row is top-level, so the view never needs to ask for children.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren
                           : Qt::NoItemFlags;
}

QModelIndex CResultPageModel::MapToTree(const QModelIndex& index) const {
    return index.isValid() ? m_rows.IndexOfRow(TreeRowOf(index), index.column()) : QModelIndex();
}

QModelIndex CResultPageModel::MapFromTree(const QModelIndex& treeIndex) const {
    return treeIndex.isValid() ? IndexOfTreeRow(IResultRows::RowOf(treeIndex), treeIndex.column())
                               : QModelIndex();
}

QVariant CResultPageModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const int row = TreeRowOf(index);
    switch (role) {
    case kDepthRole:
        return m_tree.Rows()[static_cast<std::size_t>(row)].Depth;
    case kHasChildrenRole:
        return HasChildren(row);
    case kOpenRole:
        return IsOpen(row);
    default:
        // Other roles, texts and colours included, come from the tree model at the listed tree row
        // and the same column.
        return m_treeModel.data(m_rows.IndexOfRow(row, index.column()), role);
    }
}

int CResultPageModel::TreeRowOf(const QModelIndex& index) const {
    return m_listed[static_cast<std::size_t>(index.row())];
}

std::size_t CResultPageModel::PlaceOf(int treeRow) const {
    // m_listed is ascending, so a binary search finds a tree row: with rows 2, 5 and 9 listed,
    // tree row 6 gives place 2, where 9 stands, and IndexOfTreeRow then answers invalid.
    return static_cast<std::size_t>(std::lower_bound(m_listed.begin(), m_listed.end(), treeRow) -
                                    m_listed.begin());
}

QModelIndex CResultPageModel::IndexOfTreeRow(int treeRow, int column) const {
    const std::size_t place = PlaceOf(treeRow);
    if (place == m_listed.size() || m_listed[place] != treeRow)
        return {};
    return index(static_cast<int>(place), column);
}

bool CResultPageModel::Hidden(int treeRow) const {
    // Only ancestors count, so a closed row itself stays listed. A parent always has a lower
    // number than its child, so its flag lies within m_closed.
    for (int row = m_tree.Rows()[static_cast<std::size_t>(treeRow)].Parent; row >= 0;
         row = m_tree.Rows()[static_cast<std::size_t>(row)].Parent)
        if (m_closed[static_cast<std::size_t>(row)] != 0)
            return true;
    return false;
}

bool CResultPageModel::HasChildren(int treeRow) const {
    const std::vector<int>& children = m_tree.Rows()[static_cast<std::size_t>(treeRow)].Children;
    // Children are numbered in order, so the first child is the lowest; the row has children to
    // show as soon as that one is shown.
    return !children.empty() && static_cast<std::size_t>(children.front()) < m_treeShown;
}

bool CResultPageModel::IsOpen(int treeRow) const {
    return treeRow >= 0 && static_cast<std::size_t>(treeRow) < m_closed.size() &&
           m_closed[static_cast<std::size_t>(treeRow)] == 0;
}

// The rows below a row follow it in the tree's order, up to the next row of its depth or above.
void CResultPageModel::SetOpen(int treeRow, bool open) {
    if (treeRow < 0 || static_cast<std::size_t>(treeRow) >= m_treeShown || IsOpen(treeRow) == open)
        return;
    // The flag is set even for a row that is not listed, so it still holds when a closed ancestor
    // opens. It must be set before the scan below, or Hidden would still see this row closed and
    // list none of its descendants.
    m_closed[static_cast<std::size_t>(treeRow)] = open ? 0 : 1;
    const QModelIndex listed = IndexOfTreeRow(treeRow);
    if (!listed.isValid())
        return;
    const auto place = static_cast<std::size_t>(listed.row()) + 1;
    const int depth = m_tree.Rows()[static_cast<std::size_t>(treeRow)].Depth;
    if (open) {
        std::vector<int> shown;
        // Descendants follow the row without a gap, and those under a closed row of their own stay
        // out: with row 3 at depth 2, then 4 (depth 3, closed), 5 (depth 4) and 6 (depth 2),
        // opening 3 lists only row 4.
        for (std::size_t row = static_cast<std::size_t>(treeRow) + 1;
             row < m_treeShown && m_tree.Rows()[row].Depth > depth; ++row)
            if (!Hidden(static_cast<int>(row)))
                shown.push_back(static_cast<int>(row));
        if (!shown.empty()) {
            beginInsertRows({}, static_cast<int>(place), static_cast<int>(place + shown.size()) - 1);
            m_listed.insert(m_listed.begin() + static_cast<std::ptrdiff_t>(place), shown.begin(),
                            shown.end());
            endInsertRows();
        }
    } else {
        std::size_t end = place;
        // The listed rows right after it with a greater depth are its descendants, so they form
        // one run to remove.
        while (end < m_listed.size() && m_tree.Rows()[static_cast<std::size_t>(m_listed[end])].Depth > depth)
            ++end;
        if (end > place) {
            beginRemoveRows({}, static_cast<int>(place), static_cast<int>(end) - 1);
            m_listed.erase(m_listed.begin() + static_cast<std::ptrdiff_t>(place),
                           m_listed.begin() + static_cast<std::ptrdiff_t>(end));
            endRemoveRows();
        }
    }
    emit dataChanged(listed, listed, {kOpenRole});
}

// The tree model shows more rows at the end of its tree: those under no closed row follow the list.
void CResultPageModel::OnRowsInserted() {
    const std::size_t shown = m_rows.ShownRows();
    if (shown <= m_treeShown)
        return;
    // New rows start open.
    m_closed.resize(shown, 0);
    std::vector<int> added;
    std::vector<int> parents; // listed rows that took their first children
    for (std::size_t row = m_treeShown; row < shown; ++row) {
        const CResultTree::Row& treeRow = m_tree.Rows()[row];
        // Position 0 marks a parent's first child. A parent shown before this batch now changes
        // its kHasChildrenRole, while parents within the batch are inserted already answering it.
        if (treeRow.Position == 0 && treeRow.Parent >= 0 &&
            static_cast<std::size_t>(treeRow.Parent) < m_treeShown)
            parents.push_back(treeRow.Parent);
        if (!Hidden(static_cast<int>(row)))
            added.push_back(static_cast<int>(row));
    }
    // This is set before inserting, so data asked for during the insertion already counts the new
    // rows as shown.
    m_treeShown = shown;
    if (!added.empty()) {
        // New tree rows have the highest numbers, so appending them keeps m_listed in order.
        const auto first = static_cast<int>(m_listed.size());
        beginInsertRows({}, first, first + static_cast<int>(added.size()) - 1);
        m_listed.insert(m_listed.end(), added.begin(), added.end());
        endInsertRows();
    }
    for (const int parent : parents)
        if (const QModelIndex listed = IndexOfTreeRow(parent); listed.isValid())
            emit dataChanged(listed, listed, {kHasChildrenRole});
}

// The tree model takes back its last row.
void CResultPageModel::OnRowsAboutToBeRemoved() {
    const int last = static_cast<int>(m_rows.ShownRows()) - 1;
    // Only the last shown tree row is expected to go; the list drops its own last row only when
    // that is the same row, which it is only when that row is not hidden.
    m_removing = !m_listed.empty() && m_listed.back() == last;
    if (m_removing)
        beginRemoveRows({}, static_cast<int>(m_listed.size()) - 1, static_cast<int>(m_listed.size()) - 1);
}

void CResultPageModel::OnRowsRemoved() {
    // A later row may take the place of the removed one: it starts open.
    m_treeShown = m_rows.ShownRows();
    m_closed.resize(m_treeShown);
    // endRemoveRows is called only to pair a beginRemoveRows made in OnRowsAboutToBeRemoved.
    if (std::exchange(m_removing, false)) {
        m_listed.pop_back();
        endRemoveRows();
    }
}

void CResultPageModel::OnDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                     const QList<int>& roles) {
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        // Each row of the range is mapped on its own, since tree rows that are next to each other
        // need not be next to each other in the list. The whole list row is reported, whatever
        // columns changed.
        const QModelIndex listed = MapFromTree(topLeft.siblingAtRow(row));
        if (listed.isValid())
            emit dataChanged(listed.siblingAtColumn(0), listed.siblingAtColumn(kResultColumns - 1), roles);
    }
}

void CResultPageModel::OnAboutToBeReset() {
    beginResetModel();
}

void CResultPageModel::OnReset() {
    m_listed.clear();
    m_closed.clear();
    // Zero, so that OnRowsInserted takes every row the tree model shows after its reset.
    m_treeShown = 0;
    endResetModel();
    OnRowsInserted();
}
