#include "app/gui/treelistdisplay.h"

#include <QBrush>
#include <QColor>
#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>
#include <algorithm>
#include <functional>

namespace {

// A row's caption, screen id and part name columns.
constexpr int kColCaption = 0;
constexpr int kColScreen = 1;
constexpr int kColPartName = 2;

// One item changes the tree by at most two removals and one addition at its end (the filtered trees drop
// an undecided parent and its child before the next top-level item), so the rows that can differ from
// what is shown are among the last three of those both have.
constexpr std::size_t kChangedTail = 3;

QColor ToQColor(ReportColour colour) {
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

} // namespace

CTreeListDisplay::CTreeListDisplay(QWidget* parent) : QTreeWidget(parent) {
    connect(this, &QTreeWidget::itemDoubleClicked, this, &CTreeListDisplay::OnItemDoubleClicked);
}

void CTreeListDisplay::InitTree(bool jump) {
    m_jump = jump;
    setColumnCount(3);
    setHeaderHidden(true);
    setHeaderLabels({QString(), QString(), QString()});
    // Only the caption is shown; the screen id and the part name are what a jump needs.
    setColumnHidden(kColScreen, true);
    setColumnHidden(kColPartName, true);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(kColCaption, QHeaderView::ResizeToContents);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(false);
}

CTreeListDisplay::ShownRow CTreeListDisplay::Summary(const CResultTree::Row& row) {
    const std::hash<std::string> hash;
    return {row.Depth,         row.Parent,  row.Record.ScreenID,
            row.Record.Colour, row.Colour0, hash(row.Record.Caption) ^ (hash(row.Record.PartName) << 1)};
}

bool CTreeListDisplay::Same(const ShownRow& shown, const ShownRow& row) {
    return shown.depth == row.depth && shown.parent == row.parent && shown.screenId == row.screenId &&
           shown.colour == row.colour && shown.textHash == row.textHash;
}

void CTreeListDisplay::Clear() {
    clear();
    m_shown.clear();
    m_items.clear();
}

void CTreeListDisplay::Rebuild(const CResultTree& tree) {
    Clear();
    Sync(tree);
}

void CTreeListDisplay::Sync(const CResultTree& tree) {
    const std::vector<CResultTree::Row>& rows = tree.Rows();
    const std::size_t common = std::min(m_shown.size(), rows.size());
    std::size_t keep = common > kChangedTail ? common - kChangedTail : 0;
    while (keep < common && Same(m_shown[keep], Summary(rows[keep])))
        ++keep;
    while (m_items.size() > keep)
        RemoveLastRow();
    for (std::size_t row = keep; row < rows.size(); ++row)
        AddRow(tree, static_cast<int>(row));
    // Only the parents of the newest row can have changed their colour.
    if (!rows.empty()) {
        for (int row = rows.back().Parent; row >= 0; row = rows[row].Parent) {
            if (m_shown[row].colour0 != rows[row].Colour0)
                ShowColour0(row, rows[row].Colour0);
        }
    }
}

void CTreeListDisplay::ScrollToLast() {
    if (!m_items.empty())
        scrollToItem(m_items.back());
}

void CTreeListDisplay::AddRow(const CResultTree& tree, int row) {
    const CResultTree::Row& source = tree.Rows()[row];
    auto* item = source.Parent < 0 ? new QTreeWidgetItem(this) : new QTreeWidgetItem(m_items[source.Parent]);
    item->setText(kColCaption, QString::fromStdString(source.Record.Caption));
    item->setText(kColScreen, QString::number(source.Record.ScreenID));
    item->setText(kColPartName, QString::fromStdString(source.Record.PartName));
    const QBrush brush(ToQColor(source.Record.Colour));
    item->setForeground(kColScreen, brush);
    item->setForeground(kColPartName, brush);
    m_items.push_back(item);
    m_shown.push_back(Summary(source));
    ShowColour0(row, source.Colour0);
    // A new row opens, so that what is added under it later is seen.
    item->setExpanded(true);
}

void CTreeListDisplay::RemoveLastRow() {
    // The last row is a leaf: deleting its item takes nothing else with it.
    delete m_items.back();
    m_items.pop_back();
    m_shown.pop_back();
}

void CTreeListDisplay::ShowColour0(int row, ReportColour colour) {
    m_items[row]->setForeground(kColCaption, QBrush(ToQColor(colour)));
    m_shown[row].colour0 = colour;
}

QTreeWidgetItem* CTreeListDisplay::ItemOfRow(int row) const {
    return row >= 0 && static_cast<std::size_t>(row) < m_items.size() ? m_items[row] : nullptr;
}

ReportColour CTreeListDisplay::ItemColour(const QTreeWidgetItem* item, int column) {
    const QColor colour = item->foreground(column).color();
    return static_cast<ReportColour>(colour.red()) | (static_cast<ReportColour>(colour.green()) << 8) |
           (static_cast<ReportColour>(colour.blue()) << 16);
}

bool CTreeListDisplay::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QTreeWidget::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    const QRect cell = visualRect(index.siblingAtColumn(kColCaption));
    const QString caption = index.siblingAtColumn(kColCaption).data().toString();
    // The caption's own extent: a cut one, or one that runs out of the view, is worth a tooltip.
    const int textWidth = fontMetrics().horizontalAdvance(caption);
    const bool whole = index.isValid() && cell.left() >= 0 &&
                       cell.left() + textWidth <= viewport()->width() && textWidth <= cell.width();
    if (!index.isValid() || caption.isEmpty() || whole) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // Rich text, so that the tip wraps instead of running off the screen.
    QToolTip::showText(help->globalPos(), QStringLiteral("<p>%1</p>").arg(caption.toHtmlEscaped()),
                       viewport(), cell);
    return true;
}

void CTreeListDisplay::OnItemDoubleClicked(QTreeWidgetItem* item, int /*column*/) {
    if (item == nullptr || !m_jump)
        return;
    item->setExpanded(!item->isExpanded());
    ReportJumpTarget target;
    target.ScreenID = item->text(kColScreen).toInt();
    target.PartName = item->text(kColPartName).toStdString();
    target.Caption = item->text(kColCaption).toStdString();
    emit JumpRequested(target);
}
