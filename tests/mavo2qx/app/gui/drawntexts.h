// What a widget shows as the style is asked to draw it: the text of a combo box's closed list, the
// options of an item view's cells (the text and how it is cut where it does not fit) and those of the
// entries of a combo box's open list, which the style draws as a menu's. A widget is drawn once with a
// style that notes them and draws as the application's style does.
#pragma once

#include <QProxyStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionMenuItem>
#include <QStyleOptionViewItem>
#include <QWidget>
#include <vector>

namespace guitest {

struct DrawnTexts {
    QStringList comboLabels;
    std::vector<QStyleOptionViewItem> cells;
    std::vector<QStyleOptionMenuItem> menuItems;
};

class CNotingStyle final : public QProxyStyle {
public:
    explicit CNotingStyle(DrawnTexts& drawn) : m_drawn(drawn) {}
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_ComboBoxLabel)
            if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option))
                m_drawn.comboLabels << combo->currentText;
        if (element == CE_ItemViewItem)
            if (const auto* cell = qstyleoption_cast<const QStyleOptionViewItem*>(option))
                m_drawn.cells.push_back(*cell);
        if (element == CE_MenuItem)
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option))
                m_drawn.menuItems.push_back(*item);
        QProxyStyle::drawControl(element, option, painter, widget);
    }

private:
    DrawnTexts& m_drawn;
};

// Draws `widget` (with its children) into a picture and gives back what it was drawn with. The entries of
// a combo box's open list are drawn by the combo box's style: `styled` names it, and `widget` its list.
inline DrawnTexts DrawnBy(QWidget& widget, QWidget* styled = nullptr) {
    DrawnTexts drawn;
    CNotingStyle style(drawn);
    QWidget& owner = styled != nullptr ? *styled : widget;
    owner.setStyle(&style);
    widget.grab();
    owner.setStyle(nullptr);
    return drawn;
}

} // namespace guitest
