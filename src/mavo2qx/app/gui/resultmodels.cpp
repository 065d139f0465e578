#include "app/gui/resultmodels.h"

#include <QBrush>
#include <QColor>
#include <algorithm>

QBrush ReportBrush(ReportColour colour) {
    const auto make = [](ReportColour c) {
        return QBrush(QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                             static_cast<int>((c >> 16) & 0xFF)));
    };
    // The report's three colours share their brushes: a view asks for one per row it paints.
    static const QBrush black = make(kReportBlack);
    static const QBrush blue = make(kReportBlue);
    static const QBrush red = make(kReportRed);
    switch (colour) {
    case kReportBlack:
        return black;
    case kReportBlue:
        return blue;
    case kReportRed:
        return red;
    default:
        return make(colour);
    }
}

// ---- The shown rows ---------------------------------------------------------------------------------------

template <class Base>
CResultRowsModel<Base>::CResultRowsModel(const CResultTree& tree, QObject* parent)
    : Base(parent), m_tree(tree) {}

template <class Base>
const std::vector<int>& CResultRowsModel<Base>::ChildrenOf(int row) const {
    return row < 0 ? m_tree.TopRows() : m_tree.Rows()[static_cast<std::size_t>(row)].Children;
}

// The children of a row stand in the tree's order: those shown come first.
template <class Base>
int CResultRowsModel<Base>::ShownChildCount(int row) const {
    const std::vector<int>& children = ChildrenOf(row);
    const auto shown = static_cast<int>(m_shown);
    if (children.empty() || children.back() < shown)
        return static_cast<int>(children.size());
    return static_cast<int>(std::lower_bound(children.begin(), children.end(), shown) - children.begin());
}

template <class Base>
QModelIndex CResultRowsModel<Base>::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column < 0 || column >= kResultColumns || (parent.isValid() && parent.column() != 0))
        return {};
    const std::vector<int>& children = ChildrenOf(parent.isValid() ? RowOf(parent) : -1);
    if (static_cast<std::size_t>(row) >= children.size() ||
        static_cast<std::size_t>(children[static_cast<std::size_t>(row)]) >= m_shown)
        return {};
    return this->createIndex(row, column, static_cast<quintptr>(children[static_cast<std::size_t>(row)]));
}

template <class Base>
QModelIndex CResultRowsModel<Base>::parent(const QModelIndex& child) const {
    if (!child.isValid())
        return {};
    const int parent = RowAt(child).Parent;
    return parent < 0 ? QModelIndex() : IndexOfRow(parent);
}

template <class Base>
int CResultRowsModel<Base>::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return ShownChildCount(parent.isValid() ? RowOf(parent) : -1);
}

template <class Base>
int CResultRowsModel<Base>::columnCount(const QModelIndex& /*parent*/) const {
    return kResultColumns;
}

template <class Base>
bool CResultRowsModel<Base>::hasChildren(const QModelIndex& parent) const {
    if (parent.isValid() && parent.column() != 0)
        return false;
    const std::vector<int>& children = ChildrenOf(parent.isValid() ? RowOf(parent) : -1);
    return !children.empty() && static_cast<std::size_t>(children.front()) < m_shown;
}

template <class Base>
Qt::ItemFlags CResultRowsModel<Base>::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // A third-level row never takes children.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable |
           (RowAt(index).Depth >= 3 ? Qt::ItemNeverHasChildren : Qt::NoItemFlags);
}

template <class Base>
QModelIndex CResultRowsModel<Base>::IndexOfRow(int row, int column) const {
    if (row < 0 || static_cast<std::size_t>(row) >= m_shown || column < 0 || column >= kResultColumns)
        return {};
    return this->createIndex(m_tree.Rows()[static_cast<std::size_t>(row)].Position, column,
                             static_cast<quintptr>(row));
}

template <class Base>
void CResultRowsModel<Base>::Insert(int parent, std::size_t from, std::size_t to) {
    const CResultTree::RowList& rows = m_tree.Rows();
    // The rows of [from, to) that stand directly under `parent`: the first one, and the last one that is
    // not below another of them.
    int last = rows[from].Position;
    for (std::size_t row = from; row < to; ++row)
        if (rows[row].Parent == parent)
            last = rows[row].Position;
    this->beginInsertRows(parent < 0 ? QModelIndex() : IndexOfRow(parent), rows[from].Position, last);
    m_shown = to;
    this->endInsertRows();
}

// The new rows are told in one insertion per row shown before that takes children (at most the last path
// of the tree), and the rows below new rows with them.
template <class Base>
void CResultRowsModel<Base>::Show(std::size_t rows) {
    const CResultTree::RowList& tree = m_tree.Rows();
    rows = std::min(rows, tree.size());
    if (rows <= m_shown)
        return;
    const std::size_t before = m_shown;
    for (const int row : m_lastPath)
        if (static_cast<std::size_t>(row) < before) {
            const QModelIndex shown = IndexOfRow(row);
            emit this->dataChanged(shown, shown, {Qt::ForegroundRole});
        }
    std::size_t from = before;
    for (std::size_t row = before; row <= rows; ++row) {
        // A row under a row shown before (or at the top) starts a group of its own when its parent differs
        // from the group's.
        const bool end = row == rows;
        const int parent = end ? -2 : tree[row].Parent;
        const bool direct = !end && static_cast<std::size_t>(parent + 1) <= before;
        if (row > from && (end || (direct && parent != tree[from].Parent)))
            Insert(tree[from].Parent, from, row), from = row;
    }
    m_lastPath.clear();
    for (int row = static_cast<int>(tree.size()) - 1; row >= 0;
         row = tree[static_cast<std::size_t>(row)].Parent)
        m_lastPath.push_back(row);
}

template <class Base>
void CResultRowsModel<Base>::Retract(std::size_t rows) {
    // The last row shown has no row shown below it: each goes on its own, from the end.
    while (m_shown > rows) {
        const CResultTree::Row& last = m_tree.Rows()[m_shown - 1];
        this->beginRemoveRows(last.Parent < 0 ? QModelIndex() : IndexOfRow(last.Parent), last.Position,
                              last.Position);
        --m_shown;
        this->endRemoveRows();
    }
}

template <class Base>
void CResultRowsModel<Base>::Reset() {
    this->beginResetModel();
    m_shown = 0;
    m_lastPath.clear();
    this->endResetModel();
}

template class CResultRowsModel<QAbstractItemModel>;
template class CResultRowsModel<QAbstractProxyModel>;

// ---- The models
// ---------------------------------------------------------------------------------------------

QVariant CResultTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const CResultTree::Row& row = RowAt(index);
    const CReportRecords& records = Tree().Records();
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case kColCaption: {
            const std::string_view caption = records.Caption(row.Item);
            return QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
        }
        case kColScreen:
            return QString::number(records.ScreenID(row.Item));
        default: {
            const std::string_view part = records.PartName(row.Item);
            return QString::fromUtf8(part.data(), static_cast<qsizetype>(part.size()));
        }
        }
    case Qt::ForegroundRole:
        // The caption in the colour the row took from its children, the other columns in its own.
        return ReportBrush(index.column() == kColCaption ? row.Colour0 : records.Colour(row.Item));
    default:
        return {};
    }
}

CResultFilterModel::CResultFilterModel(CResultTreeModel& source, const CResultTree& tree, QObject* parent)
    : CResultRowsModel(tree, parent), m_source(source) {
    setSourceModel(&source);
}

QModelIndex CResultFilterModel::mapToSource(const QModelIndex& proxyIndex) const {
    if (!proxyIndex.isValid())
        return {};
    return m_source.IndexOfRow(RowAt(proxyIndex).Item, proxyIndex.column());
}

QModelIndex CResultFilterModel::mapFromSource(const QModelIndex& sourceIndex) const {
    if (!sourceIndex.isValid())
        return {};
    // The rows of a filtered tree name their records in the order of the full tree.
    const int item = RowOf(sourceIndex);
    const std::size_t row = Tree().RowsBefore(item);
    if (row >= ShownRows() || Tree().Rows()[row].Item != item)
        return {};
    return IndexOfRow(static_cast<int>(row), sourceIndex.column());
}

QVariant CResultFilterModel::data(const QModelIndex& index, int role) const {
    if (index.isValid() && role == Qt::ForegroundRole && index.column() == kColCaption)
        return ReportBrush(RowAt(index).Colour0);
    return m_source.data(mapToSource(index), role);
}
