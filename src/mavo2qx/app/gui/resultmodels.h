// The models of the result pages. The report's items are shown through one model over the full tree of the
// result views (CResultTreeModel); the warnings and errors pages filter it (CResultFilterModel): a filter
// keeps the rows its tree keeps (the items that lead to a finding of its colour, with their parents) and
// takes their texts from the one model, with the caption colours of its own tree. The summary and the text
// page have models of their own small trees.
//
// A model shows a prefix of its tree's rows, which grows as the tree grows: rows are only ever added at
// the end of a tree, and a filtered tree removes at most its undecided last rows, which a model shows only
// when asked (Show), and takes back (Retract) before the tree changes them. So a model never holds a copy
// of a row, and what the view is told always matches what the model answers.
#pragma once

#include "app/core/reportviews.h"

#include <QAbstractItemModel>
#include <QAbstractProxyModel>
#include <cstddef>
#include <vector>

// The columns of a result row: the caption (shown), the screen id and the part name (what a jump needs).
inline constexpr int kColCaption = 0;
inline constexpr int kColScreen = 1;
inline constexpr int kColPartName = 2;
inline constexpr int kResultColumns = 3;

// What a result page asks of its model beyond Qt's.
class IResultRows {
public:
    virtual ~IResultRows() = default;
    // Shows the tree's rows up to `rows` (at most all of them); none of the rows shown before may have
    // been removed from the tree since.
    virtual void Show(std::size_t rows) = 0;
    // Takes back the rows shown from `rows` on, while the tree still has them.
    virtual void Retract(std::size_t rows) = 0;
    // Shows nothing; called before the tree is emptied.
    virtual void Reset() = 0;
    virtual std::size_t ShownRows() const = 0;
    virtual const CResultTree& Tree() const = 0;
    // The index of a row of the tree (invalid for a row not shown), and the row of an index.
    virtual QModelIndex IndexOfRow(int row, int column = kColCaption) const = 0;
    static int RowOf(const QModelIndex& index) { return static_cast<int>(index.internalId()); }
};

// The structure of a tree's shown rows, for a model derived from QAbstractItemModel or from a proxy.
template <class Base>
class CResultRowsModel : public Base, public IResultRows {
public:
    explicit CResultRowsModel(const CResultTree& tree, QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void Show(std::size_t rows) override;
    void Retract(std::size_t rows) override;
    void Reset() override;
    std::size_t ShownRows() const override { return m_shown; }
    const CResultTree& Tree() const override { return m_tree; }
    QModelIndex IndexOfRow(int row, int column = kColCaption) const override;

protected:
    const CResultTree::Row& RowAt(const QModelIndex& index) const { return m_tree.Rows()[RowOf(index)]; }

private:
    const std::vector<int>& ChildrenOf(int row) const;
    int ShownChildCount(int row) const;
    // Tells the view of the rows [from, to), which all stand under rows it knows.
    void Insert(int parent, std::size_t from, std::size_t to);

    const CResultTree& m_tree;
    std::size_t m_shown = 0;
    // The last path of the tree when rows were last shown: the only rows shown before whose colour the
    // rows added since can change.
    std::vector<int> m_lastPath;
};

// The rows of a result tree with their texts and colours.
class CResultTreeModel final : public CResultRowsModel<QAbstractItemModel> {
public:
    explicit CResultTreeModel(const CResultTree& tree, QObject* parent = nullptr)
        : CResultRowsModel(tree, parent) {}
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

// A filtered tree of the result views over the model of the full tree: row n of the full tree shows the
// record n, which the filtered tree's rows name. Texts come from the full tree's model; the caption colour
// is the filtered tree's own (its parents take the colours of the children it keeps).
class CResultFilterModel final : public CResultRowsModel<QAbstractProxyModel> {
public:
    CResultFilterModel(CResultTreeModel& source, const CResultTree& tree, QObject* parent = nullptr);

    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    CResultTreeModel& m_source;
};

// The brush of a report colour.
QBrush ReportBrush(ReportColour colour);
