#include "app/gui/screenfit.h"

#include <QScreen>
#include <QWidget>

void ResizeWithinScreen(QWidget& window, QSize usual) {
    window.resize(usual.boundedTo(window.screen()->availableGeometry().size()));
}
