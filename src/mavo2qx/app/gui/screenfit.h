// The size a window opens with: the size its contents usually need, within the part of its screen that
// windows may take (without the panels), so that none of its buttons opens off a small panel screen.
#pragma once

#include <QSize>

class QWidget;

// Resizes a top-level window to `usual`, or to its screen's available size where that is smaller.
void ResizeWithinScreen(QWidget& window, QSize usual);
