#include "app/gui/treelistdisplay.h"

#include <QBrush>
#include <QColor>
#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>
#include <functional>

namespace {

// A row's caption, screen id and part name columns.
constexpr int kColCaption = 0;
constexpr int kColScreen = 1;
constexpr int kColPartName = 2;

// The filtered trees drop only their undecided rows at the end (a top-level row and its last child) before
// they add more, and what they add after that is new, so the rows that can differ from what is shown are
// among the last three of those both have, however many items came since the last sync.
constexpr std::size_t kChangedTail = 3;

QColor ToQColor(ReportColour colour) {
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

// The brush of a colour; the report's three colours share theirs, as every row takes three brushes.
QBrush BrushOf(ReportColour colour) {
    static const QBrush black(ToQColor(kReportBlack));
    static const QBrush blue(ToQColor(kReportBlue));
    static const QBrush red(ToQColor(kReportRed));
    switch (colour) {
    case kReportBlack:
        return black;
    case kReportBlue:
        return blue;
    case kReportRed:
        return red;
    default:
        return QBrush(ToQColor(colour));
    }
}

// The columns of a row: its caption in the colour it took from its children, its screen id and part name
// in its own.
void ShowRowTexts(QTreeWidgetItem* item, const CResultTree::Row& row) {
    item->setText(kColCaption, QString::fromStdString(row.Record.Caption));
    item->setText(kColScreen, QString::number(row.Record.ScreenID));
    item->setText(kColPartName, QString::fromStdString(row.Record.PartName));
    item->setForeground(kColCaption, BrushOf(row.Colour0));
    item->setForeground(kColScreen, BrushOf(row.Record.Colour));
    item->setForeground(kColPartName, BrushOf(row.Record.Colour));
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
    // The caption column fits the rows in view: measuring the captions of the rows around them as well
    // (a thousand by default) would cost each turn of a growing report more than its new rows do.
    header()->setResizeContentsPrecision(0);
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
    // Another tree is read from its beginning, wherever the one before was scrolled to.
    scrollToTop();
    horizontalScrollBar()->setValue(0);
}

void CTreeListDisplay::Sync(const CResultTree& tree) {
    const std::vector<CResultTree::Row>& rows = tree.Rows();
    const std::size_t common = std::min(m_shown.size(), rows.size());
    const std::size_t tail = common > kChangedTail ? common - kChangedTail : 0;
    std::size_t keep = tail;
    while (keep < common && Same(m_shown[keep], Summary(rows[keep])))
        ++keep;
    // A row that differs but stands in the same place under the same parent takes the new row's texts and
    // colours: removing a row costs the view a walk over the persistent indexes of all its opened rows.
    std::size_t reuse = keep;
    while (reuse < common && m_shown[reuse].parent == rows[reuse].Parent)
        ++reuse;
    while (m_items.size() > reuse)
        RemoveLastRow();
    AddRows(tree, reuse);
    for (std::size_t row = keep; row < reuse; ++row) {
        ShowRowTexts(m_items[row], rows[row]);
        const bool opened = m_shown[row].opened;
        m_shown[row] = Summary(rows[row]);
        m_shown[row].opened = opened;
    }
    // A row that stays can have taken another colour: a row of the tail whose children went, and the
    // parents of the new rows (each new row is added under the last path of the tree).
    const auto showColour = [&](std::size_t row) {
        if (m_shown[row].colour0 != rows[row].Colour0)
            ShowColour0(static_cast<int>(row), rows[row].Colour0);
    };
    for (std::size_t row = tail; row < keep; ++row)
        showColour(row);
    for (std::size_t row = keep; row < rows.size(); ++row) {
        for (int parent = rows[row].Parent; parent >= 0 && static_cast<std::size_t>(parent) < keep;
             parent = rows[parent].Parent)
            showColour(static_cast<std::size_t>(parent));
    }
}

void CTreeListDisplay::ScrollToLast() {
    if (!m_items.empty())
        scrollToItem(m_items.back());
}

// The new rows are made complete before the widget sees them, and reach it in one insertion per parent
// that was shown already: a tree view lays its rows out again after each change it is told of.
void CTreeListDisplay::AddRows(const CResultTree& tree, std::size_t from) {
    const std::vector<CResultTree::Row>& rows = tree.Rows();
    QList<QTreeWidgetItem*> topLevel;
    // Rows shown before with their new children, in the order the children come.
    std::vector<std::pair<int, QList<QTreeWidgetItem*>>> underShown;
    for (std::size_t row = from; row < rows.size(); ++row) {
        const CResultTree::Row& source = rows[row];
        auto* item = new QTreeWidgetItem;
        ShowRowTexts(item, source);
        if (source.Parent < 0) {
            topLevel.append(item);
        } else if (static_cast<std::size_t>(source.Parent) >= from) {
            m_items[source.Parent]->addChild(item);
        } else {
            if (underShown.empty() || underShown.back().first != source.Parent)
                underShown.emplace_back(source.Parent, QList<QTreeWidgetItem*>());
            underShown.back().second.append(item);
        }
        m_items.push_back(item);
        m_shown.push_back(Summary(source));
    }
    for (auto& [parent, children] : underShown)
        m_items[parent]->addChildren(children);
    addTopLevelItems(topLevel);
    // A row opens once, when it has children, so that what is added under it is seen.
    const auto open = [this](std::size_t row) {
        if (!m_shown[row].opened && m_items[row]->childCount() > 0) {
            m_items[row]->setExpanded(true);
            m_shown[row].opened = true;
        }
    };
    for (const auto& [parent, children] : underShown)
        open(static_cast<std::size_t>(parent));
    for (std::size_t row = from; row < rows.size(); ++row)
        open(row);
}

void CTreeListDisplay::RemoveLastRow() {
    // The last row is a leaf: deleting its item takes nothing else with it.
    delete m_items.back();
    m_items.pop_back();
    m_shown.pop_back();
}

void CTreeListDisplay::ShowColour0(int row, ReportColour colour) {
    m_items[row]->setForeground(kColCaption, BrushOf(colour));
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
