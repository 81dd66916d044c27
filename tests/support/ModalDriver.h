#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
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

    // Types one letter into a question after it has come up, with Alt when the text starts with
    // "Alt+" ("Alt+д"); a question that did not answer to it is closed with No half a second
    // later, so every case ends.
    static void typeLater(QMessageBox *box, const QString &typed)
    {
        QTimer::singleShot(0, box, [box, typed] {
            // A mnemonic answers in the active window only.
            box->activateWindow();
            if (!QTest::qWaitForWindowActive(box))
                return;
            const Qt::KeyboardModifiers alt =
                typed.startsWith(QStringLiteral("Alt+")) ? Qt::AltModifier : Qt::NoModifier;
            // With its text: the key of a Cyrillic letter has no ASCII of its own.
            const auto key = Qt::Key(typed.back().toUpper().unicode());
            const QString text = typed.back();
            QTest::sendKeyEvent(QTest::Press, box, key, text, alt);
            QTest::sendKeyEvent(QTest::Release, box, key, text, alt);
            // A mnemonic animates its click: the button is released a moment later.
            QTimer::singleShot(500, box, [box] {
                if (box->isVisible())
                    box->findChild<QAbstractButton *>(QStringLiteral("ConfirmNo"))->click();
            });
        });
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
