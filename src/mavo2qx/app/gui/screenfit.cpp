#include "app/gui/screenfit.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace {

// The frame a window manager gave a window: none before it did.
QMargins FrameOf(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect inside = window.geometry();
    return {inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
            frame.bottom() - inside.bottom()};
}

// Watches a window until its frame is known, then brings the frame within the available part of the
// screen, once; it goes with the window, or when it is done.
class CFrameFit final : public QObject {
public:
    explicit CFrameFit(QWidget& window) : QObject(&window), m_window(window) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (watched == &m_window && m_window.isVisible() &&
            (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize))
            Fit();
        return false;
    }

private:
    void Fit() {
        const QMargins frame = FrameOf(m_window);
        if (frame.isNull())
            return;
        m_window.removeEventFilter(this);
        deleteLater();
        const QRect available = m_window.screen()->availableGeometry();
        if (available.contains(m_window.frameGeometry()))
            return;
        const QSize room = available.size().shrunkBy(frame);
        m_window.resize(m_window.size().boundedTo(room));
        // The frame's corner; a window larger than the room left keeps its title bar in view.
        const QSize outer = m_window.size().grownBy(frame);
        const QPoint corner(std::clamp(m_window.frameGeometry().left(), available.left(),
                                       std::max(available.left(), available.right() + 1 - outer.width())),
                            std::clamp(m_window.frameGeometry().top(), available.top(),
                                       std::max(available.top(), available.bottom() + 1 - outer.height())));
        m_window.move(corner);
    }

    QWidget& m_window;
};

// The frame of a window as far as it is known: its own once the window manager has framed it, else that
// of another framed window of the program, else the title bar and borders the style draws.
QMargins FrameEstimate(const QWidget& window) {
    if (const QMargins own = FrameOf(window); !own.isNull())
        return own;
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != &window && other->isVisible())
            if (const QMargins frame = FrameOf(*other); !frame.isNull())
                return frame;
    const QStyle* style = window.style();
    const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &window);
    const int title = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    return {border, title + border, border, border};
}

} // namespace

void ResizeWithinScreen(QWidget& window, QSize usual) {
    const QSize room = window.screen()->availableGeometry().size().shrunkBy(FrameEstimate(window));
    window.resize(usual.boundedTo(room));
    new CFrameFit(window);
}
