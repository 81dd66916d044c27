#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <functional>

// Plays the operator's part in modal windows: each step runs once on the next modal window to
// come up (or come back to the front), in order. A step that opens another modal window must
// do it through clickLater, so that the driver keeps running meanwhile.
class ModalDriver : public QObject
{
public:
    using Step = std::function<void(QWidget *modal)>;

    ModalDriver()
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, &ModalDriver::poll);
        m_timer.start();
    }

    void then(Step step) { m_steps.append(std::move(step)); }
    bool finished() const { return m_steps.isEmpty(); }

    // Records an error box's text and closes it with its one button.
    void thenErrorBox(QStringList *texts)
    {
        then([texts](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            texts->append(box ? box->text() : QStringLiteral("<not an error box>"));
            if (box) {
                texts->append(QString::number(box->buttons().size()));
                box->button(QMessageBox::Ok)->click();
            }
        });
    }

    static void clickLater(QAbstractButton *button)
    {
        QTimer::singleShot(0, button, &QAbstractButton::click);
    }

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == m_last || m_steps.isEmpty())
            return;
        m_last = modal;
        const Step step = m_steps.takeFirst();
        step(modal);
    }

    QTimer m_timer;
    QList<Step> m_steps;
    QPointer<QWidget> m_last;
};
