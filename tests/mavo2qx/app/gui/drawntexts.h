// What a widget shows as the style is asked to draw it: the text of a combo box's closed list and the
// options of an item view's cells (the text and how it is cut where it does not fit). A widget is drawn
// once with a style that notes them and draws as the application's style does.
#pragma once

#include <QProxyStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionViewItem>
#include <QWidget>
#include <vector>

namespace guitest {

struct DrawnTexts {
    QStringList comboLabels;
    std::vector<QStyleOptionViewItem> cells;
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
        QProxyStyle::drawControl(element, option, painter, widget);
    }

private:
    DrawnTexts& m_drawn;
};

// Draws `widget` (with its children) into a picture and gives back what it was drawn with.
inline DrawnTexts DrawnBy(QWidget& widget) {
    DrawnTexts drawn;
    CNotingStyle style(drawn);
    widget.setStyle(&style);
    widget.grab();
    widget.setStyle(nullptr);
    return drawn;
}

} // namespace guitest
