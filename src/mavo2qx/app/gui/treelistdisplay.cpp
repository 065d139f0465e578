#include "app/gui/treelistdisplay.h"

#include "app/gui/resultmodels.h"
#include "app/gui/resultpagemodel.h"

#include <QBrush>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace {

// Draws a row's caption after the indentation of its depth, with the branch of a row that has rows below
// it, as a tree view draws them.
class CResultRowDelegate final : public QStyledItemDelegate {
public:
    explicit CResultRowDelegate(CTreeListDisplay& view) : QStyledItemDelegate(&view), m_view(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const int indent = Indent(index);
        if (index.data(CResultPageModel::kHasChildrenRole).toBool()) {
            QStyleOption branch;
            branch.initFrom(&m_view);
            branch.rect = QRect(option.rect.left() + indent - m_view.indentation(), option.rect.top(),
                                m_view.indentation(), option.rect.height());
            branch.state =
                QStyle::State_Item | QStyle::State_Children |
                (index.data(CResultPageModel::kOpenRole).toBool() ? QStyle::State_Open : QStyle::State_None);
            m_view.style()->drawPrimitive(QStyle::PE_IndicatorBranch, &branch, painter, &m_view);
        }
        QStyleOptionViewItem caption(option);
        caption.rect.setLeft(option.rect.left() + indent);
        QStyledItemDelegate::paint(painter, caption, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(Indent(index), 0);
    }

private:
    int Indent(const QModelIndex& index) const {
        return index.column() == kColCaption
                   ? m_view.CaptionIndent(index.data(CResultPageModel::kDepthRole).toInt())
                   : 0;
    }

    CTreeListDisplay& m_view;
};

} // namespace

CTreeListDisplay::CTreeListDisplay(QWidget* parent) : QTreeView(parent) {
    setItemDelegate(new CResultRowDelegate(*this));
    connect(this, &QTreeView::doubleClicked, this, &CTreeListDisplay::OnDoubleClicked);
}

void CTreeListDisplay::InitTree(bool jump, bool decorated) {
    m_jump = jump;
    m_decorated = decorated;
    setHeaderHidden(true);
    // The rows are a list to the tree view: the page draws the tree itself.
    setRootIsDecorated(false);
    setItemsExpandable(false);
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

void CTreeListDisplay::SetRows(QAbstractItemModel& tree, IResultRows& rows) {
    delete m_page;
    m_tree = &tree;
    m_rows = &rows;
    m_page = new CResultPageModel(tree, rows, this);
    setModel(m_page);
    // Only the caption is shown; the screen id and the part name are what a jump needs.
    setColumnHidden(kColScreen, true);
    setColumnHidden(kColPartName, true);
}

void CTreeListDisplay::doItemsLayout() {
    QElapsedTimer clock;
    clock.start();
    QTreeView::doItemsLayout();
    m_layoutMs = clock.elapsed();
}

void CTreeListDisplay::ShowRows(std::size_t rows) {
    if (m_rows != nullptr)
        m_rows->Show(rows);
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
    if (m_page != nullptr && m_page->rowCount() > 0)
        scrollTo(m_page->index(m_page->rowCount() - 1, kColCaption));
}

int CTreeListDisplay::RowCount() const {
    return m_rows != nullptr ? static_cast<int>(m_rows->ShownRows()) : 0;
}

QModelIndex CTreeListDisplay::IndexOfRow(int row) const {
    return m_page != nullptr ? m_page->IndexOfTreeRow(row) : QModelIndex();
}

QModelIndex CTreeListDisplay::ViewIndex(const QModelIndex& treeIndex) const {
    return m_page != nullptr ? m_page->MapFromTree(treeIndex) : QModelIndex();
}

bool CTreeListDisplay::IsOpen(const QModelIndex& treeIndex) const {
    return m_page != nullptr && treeIndex.isValid() && m_page->IsOpen(IResultRows::RowOf(treeIndex));
}

void CTreeListDisplay::SetOpen(const QModelIndex& treeIndex, bool open) {
    if (m_page != nullptr && treeIndex.isValid())
        m_page->SetOpen(IResultRows::RowOf(treeIndex), open);
}

int CTreeListDisplay::CaptionIndent(int depth) const {
    return (depth - 1 + (m_decorated ? 1 : 0)) * indentation();
}

void CTreeListDisplay::Toggle(const QModelIndex& index) {
    if (m_page == nullptr || !index.isValid() || !index.data(CResultPageModel::kHasChildrenRole).toBool())
        return;
    const int row = m_page->TreeRowOf(index);
    m_page->SetOpen(row, !m_page->IsOpen(row));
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
    // What the row's delegate needs to draw the caption uncut, its indentation and margins included.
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

// A click on the branch of a row opens or closes it.
void CTreeListDisplay::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint()).siblingAtColumn(kColCaption);
    if (index.isValid() && event->button() == Qt::LeftButton) {
        const int indent = CaptionIndent(index.data(CResultPageModel::kDepthRole).toInt());
        const int x = event->position().toPoint().x() - visualRect(index).left();
        if (x >= indent - indentation() && x < indent &&
            index.data(CResultPageModel::kHasChildrenRole).toBool()) {
            Toggle(index);
            event->accept();
            return;
        }
    }
    QTreeView::mousePressEvent(event);
}

// Left closes the current row, Right opens it, as in a tree view.
void CTreeListDisplay::keyPressEvent(QKeyEvent* event) {
    const QModelIndex current = currentIndex().siblingAtColumn(kColCaption);
    const bool open = current.data(CResultPageModel::kOpenRole).toBool();
    if (current.isValid() && current.data(CResultPageModel::kHasChildrenRole).toBool() &&
        ((event->key() == Qt::Key_Left && open) || (event->key() == Qt::Key_Right && !open))) {
        Toggle(current);
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void CTreeListDisplay::OnDoubleClicked(const QModelIndex& index) {
    if (!index.isValid() || !m_jump)
        return;
    Toggle(index.siblingAtColumn(kColCaption));
    ReportJumpTarget target;
    target.ScreenID = index.siblingAtColumn(kColScreen).data().toInt();
    target.PartName = index.siblingAtColumn(kColPartName).data().toString().toStdString();
    target.Caption = index.siblingAtColumn(kColCaption).data().toString().toStdString();
    emit JumpRequested(target);
}
