// The size a window opens with: the size its contents usually need, within the part of its screen that
// windows may take (without the panels), frame included, so that none of its buttons opens off a small
// panel screen. The window manager's frame (a title bar above, borders around) is known only once the window
// is shown: until then it is estimated, and the window is fitted to the real one when that is known.
#pragma once

#include <QSize>

class QWidget;

// Resizes a top-level window to `usual`, or to what its screen's available size leaves inside the window's
// frame where that is smaller; once the window is shown and its frame is known, a frame that reaches past
// the available part is brought within it, the window made smaller where it must be.
void ResizeWithinScreen(QWidget& window, QSize usual);
