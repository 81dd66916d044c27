/*
 * Fits each shown top-level window or dialog to the free area of its screen. eventFilter catches
 * the Show event and calls fit. fit bounds the size by that area less the frame, never below the
 * window's minimum size, and only when the size changed does it resize and move the frame back
 * onto the screen.
 */
#include "ui/WindowFit.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

QMargins frameOf(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    // Frame and client match before the window manager has added decorations, so the fixed
    // allowances stand in for them.
    if (frame == client) {
        return QMargins(WindowFit::kBorderAllowance, WindowFit::kTitleAllowance,
                        WindowFit::kBorderAllowance, WindowFit::kBorderAllowance);
    }
    return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                    frame.right() - client.right(), frame.bottom() - client.bottom());
}

} // namespace

WindowFit::WindowFit(QObject *parent)
    : QObject(parent)
{
}

void WindowFit::fit(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    const QRect free = screen->availableGeometry();
    const QMargins frame = frameOf(window);
    const QSize room = free.size().shrunkBy(frame);
    // The minimum size wins over the room, so a window can stay larger than the screen.
    const QSize size = window->size().boundedTo(room).expandedTo(window->minimumSize());
    if (size == window->size())
        return;
    window->resize(size);
    // move() places the frame; a window still larger than the screen keeps its top left on it.
    const QRect outer = QRect(window->geometry().topLeft(), size).marginsAdded(frame);
    // For example, with free x 0..1919 and a 1600-wide frame at x 500, left becomes min(500, 320)
    // = 320; a 2000-wide frame gives max(0, -80) = 0.
    const int left =
        std::max(free.left(), std::min(outer.left(), free.right() + 1 - outer.width()));
    const int top = std::max(free.top(), std::min(outer.top(), free.bottom() + 1 - outer.height()));
    window->move(left, top);
}

bool WindowFit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        const Qt::WindowType type = widget->windowType();
        if (widget->isWindow() && (type == Qt::Window || type == Qt::Dialog))
            fit(widget);
    }
    // The event is always passed on and never consumed.
    return QObject::eventFilter(watched, event);
}
