#include "app/gui/pathcombo.h"

#include <QAbstractItemView>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace {

// The width the list asks for, in characters: a short path shows whole, a long one is cut.
constexpr int kContentsLength = 24;
// Marks the entries that are notes.
constexpr int kNoteRole = Qt::UserRole + 1;

} // namespace

CPathComboBox::CPathComboBox(QWidget* parent) : QComboBox(parent) {
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(kContentsLength);
    view()->setTextElideMode(Qt::ElideMiddle);
    connect(this, &QComboBox::currentIndexChanged, this, &CPathComboBox::UpdateToolTip);
    // Every entry of the open list has its whole path in its tooltip, as the closed list has.
    connect(model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                for (int row = first; row <= last; ++row)
                    setItemData(row, itemText(row), Qt::ToolTipRole);
            });
}

void CPathComboBox::SetNotes(const QStringList& notes) {
    m_notes = notes;
    for (int row = count() - 1; row >= 0; --row)
        if (itemData(row, kNoteRole).toBool())
            removeItem(row);
    // The list's own model: an entry of it can be made one that is shown but not chosen.
    auto* entries = qobject_cast<QStandardItemModel*>(model());
    for (const QString& note : notes) {
        addItem(note);
        const int row = count() - 1;
        setItemData(row, true, kNoteRole);
        entries->item(row)->setFlags(Qt::NoItemFlags);
    }
    // A list that had no path takes its first entry for the chosen one: a note is never chosen.
    if (currentIndex() >= 0 && itemData(currentIndex(), kNoteRole).toBool())
        setCurrentIndex(-1);
    UpdateToolTip();
}

void CPathComboBox::UpdateToolTip() {
    QStringList lines;
    if (currentIndex() >= 0)
        lines << currentText();
    lines << m_notes;
    setToolTip(lines.join(QLatin1Char('\n')));
}

QSize CPathComboBox::sizeHint() const {
    return WithPolicyWidth(QComboBox::sizeHint());
}

QSize CPathComboBox::minimumSizeHint() const {
    return WithPolicyWidth(QComboBox::minimumSizeHint());
}

QSize CPathComboBox::WithPolicyWidth(QSize hint) const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The icon's room is that QComboBox gives it with this policy.
    const int contents =
        minimumContentsLength() * fontMetrics().horizontalAdvance(QLatin1Char('X')) + iconSize().width() + 4;
    hint.setWidth(style()
                      ->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(contents, hint.height()), this)
                      .width());
    return hint;
}

// As QComboBox paints itself, with the text cut to the field it is drawn in.
void CPathComboBox::paintEvent(QPaintEvent* /*event*/) {
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
        option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
        option.currentText = placeholderText();
    }
    // The style draws the label one pixel inside the field on either side.
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideMiddle, field.width() - 2);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
