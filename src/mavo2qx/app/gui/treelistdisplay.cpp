#include "app/gui/treelistdisplay.h"

#include "app/gui/resultmodels.h"

#include <QAbstractItemDelegate>
#include <QBrush>
#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QToolTip>

CTreeListDisplay::CTreeListDisplay(QWidget* parent) : QTreeView(parent) {
    connect(this, &QTreeView::doubleClicked, this, &CTreeListDisplay::OnDoubleClicked);
}

void CTreeListDisplay::InitTree(bool jump) {
    m_jump = jump;
    setHeaderHidden(true);
    // The caption takes the view's width, whatever the rows in view: measuring the captions of a report of
    // hundreds of thousands of rows would cost more than showing them. A caption cut at the view's edge
    // is read in its tooltip.
    header()->setStretchLastSection(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(false);
}

void CTreeListDisplay::ShowColumns() {
    // Only the caption is shown; the screen id and the part name are what a jump needs.
    setColumnHidden(kColScreen, true);
    setColumnHidden(kColPartName, true);
}

void CTreeListDisplay::ShowRows(std::size_t rows) {
    if (m_rows == nullptr)
        return;
    for (const QModelIndex& index : m_rows->Show(rows))
        expand(index);
}

void CTreeListDisplay::RetractRows(std::size_t rows) {
    if (m_rows != nullptr)
        m_rows->Retract(rows);
}

void CTreeListDisplay::Clear() {
    if (m_rows != nullptr)
        m_rows->Reset();
}

void CTreeListDisplay::ShowFromTop() {
    ShowRows();
    // Another tree is read from its beginning, wherever the one before was scrolled to.
    scrollToTop();
}

void CTreeListDisplay::ScrollToLast() {
    if (m_rows != nullptr && m_rows->ShownRows() > 0)
        scrollTo(m_rows->IndexOfRow(static_cast<int>(m_rows->ShownRows()) - 1));
}

QModelIndex CTreeListDisplay::IndexOfRow(int row) const {
    return m_rows != nullptr ? m_rows->IndexOfRow(row) : QModelIndex();
}

int CTreeListDisplay::RowCount() const {
    return m_rows != nullptr ? static_cast<int>(m_rows->ShownRows()) : 0;
}

ReportColour CTreeListDisplay::ItemColour(const QModelIndex& index, int column) {
    const QColor colour = index.siblingAtColumn(column).data(Qt::ForegroundRole).value<QBrush>().color();
    return static_cast<ReportColour>(colour.red()) | (static_cast<ReportColour>(colour.green()) << 8) |
           (static_cast<ReportColour>(colour.blue()) << 16);
}

QString CTreeListDisplay::CutCaptionAt(const QPoint& pos) const {
    const QModelIndex index = indexAt(pos).siblingAtColumn(kColCaption);
    if (!index.isValid())
        return {};
    const QString caption = index.data().toString();
    const QRect cell = visualRect(index);
    // What the row's delegate needs to draw the caption uncut, its margins included.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = cell;
    const int needed = itemDelegateForIndex(index)->sizeHint(option, index).width();
    const bool whole =
        cell.left() >= 0 && needed <= cell.width() && cell.left() + needed <= viewport()->width();
    return whole ? QString() : caption;
}

bool CTreeListDisplay::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QTreeView::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString caption = CutCaptionAt(help->pos());
    if (caption.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // Rich text, so that the tip wraps instead of running off the screen.
    const QRect cell = visualRect(indexAt(help->pos()).siblingAtColumn(kColCaption));
    QToolTip::showText(help->globalPos(), QStringLiteral("<p>%1</p>").arg(caption.toHtmlEscaped()),
                       viewport(), cell);
    return true;
}

void CTreeListDisplay::OnDoubleClicked(const QModelIndex& index) {
    if (!index.isValid() || !m_jump)
        return;
    setExpanded(index.siblingAtColumn(kColCaption), !isExpanded(index.siblingAtColumn(kColCaption)));
    ReportJumpTarget target;
    target.ScreenID = index.siblingAtColumn(kColScreen).data().toInt();
    target.PartName = index.siblingAtColumn(kColPartName).data().toString().toStdString();
    target.Caption = index.siblingAtColumn(kColCaption).data().toString().toStdString();
    emit JumpRequested(target);
}
