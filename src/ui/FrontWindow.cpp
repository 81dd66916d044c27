#include "ui/FrontWindow.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {

bool isInFront(const QWidget *candidate, const QWidget *except)
{
    if (!candidate || !candidate->isVisible() || candidate->windowType() == Qt::Popup ||
        candidate->windowType() == Qt::ToolTip)
        return false;
    // Never over itself or over a window that stands over it: a summary that came up over an
    // error box must not take that box along.
    for (const QWidget *up = candidate; up; up = up->parentWidget()) {
        if (up == except)
            return false;
    }
    return true;
}

QWidget *frontExcept(const QWidget *except, QWidget *fallback)
{
    if (QWidget *modal = QApplication::activeModalWidget(); isInFront(modal, except))
        return modal;
    if (QWidget *active = QApplication::activeWindow(); isInFront(active, except))
        return active;
    return fallback;
}

// Watches the window it keeps in front and the window that window stands over.
class FrontKeeper final : public QObject
{
public:
    FrontKeeper(QWidget *window, QWidget *fallback, bool holdsModal)
        : QObject(window)
        , m_window(window)
        , m_fallback(fallback)
        , m_holdsModal(holdsModal)
    {
        window->installEventFilter(this);
        moveToFront();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // At once when the window below hides (it is no longer in front by then), so that
        // nothing sees the window left over a hidden one; after the event when a modal window
        // comes up, which is done showing by then.
        if (watched == m_over && event->type() == QEvent::Hide)
            moveToFront();
        else if (watched == m_window && event->type() == QEvent::WindowBlocked)
            QMetaObject::invokeMethod(this, &FrontKeeper::moveToFront, Qt::QueuedConnection);
        return false;
    }

private:
    void moveToFront()
    {
        if (!m_window)
            return;
        QWidget *front = frontExcept(m_window, m_fallback);
        if (!front)
            return;
        front = front->window();
        const bool overModal = m_holdsModal && front->isModal();
        if (m_window->parentWidget() != front || m_window->isHidden()) {
            if (m_over)
                m_over->removeEventFilter(this);
            const QPoint at = m_window->pos();
            const bool moving = m_window->parentWidget() != front;
            if (moving) {
                m_window->setParent(front, m_window->windowFlags());
                m_window->move(at);
            }
            m_window->setWindowModality(overModal ? Qt::WindowModal : Qt::NonModal);
        }
        if (m_over != front) {
            m_over = front;
            m_over->installEventFilter(this);
        }
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
    }

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_fallback;
    QPointer<QWidget> m_over;
    bool m_holdsModal;
};

} // namespace

namespace FrontWindow {

QWidget *current(QWidget *fallback)
{
    return frontExcept(nullptr, fallback);
}

void keepInFront(QWidget *window, QWidget *fallback, bool holdsModal)
{
    new FrontKeeper(window, fallback, holdsModal);
}

} // namespace FrontWindow
