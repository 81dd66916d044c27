#pragma once

#include <QDialog>

class MessageCatalogue;
class MonotonicClock;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class TestWindowCommands;
struct TestProgress;

// The periodic test's progress window: the device under test (n / N, name and phone), a bar,
// the passes and failures so far, the seconds left of the pending call's wait and the time
// since the test began. Modal: Escape and the close box do nothing until finish(), so the main
// window takes no input while the test runs; "Прекъсни" asks and then stops the test. Its width
// is fixed and it is centred on its parent; a long device name is shortened with "…", never
// widening the window.
class TestProgressDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TestProgressDialog)

public:
    static constexpr int kWidth = 420;

    // The elapsed time and the wait are read from clock, which must outlive the window; its
    // texts come from messages' holders, its stop goes to commands.
    TestProgressDialog(const QString &caption, const MonotonicClock &clock,
                       const MessageCatalogue &messages, TestWindowCommands &commands,
                       QWidget *parent);

    void setProgress(const QString &infoText, int percent);
    // A call sent or an answer counted.
    void setStep(const TestProgress &step);
    // The test has ended: the window closes and deletes itself.
    void finish();

    QString infoText() const { return m_infoText; }
    QLabel *infoLabel() const { return m_info; }
    QLabel *positionLabel() const { return m_position; }
    QLabel *countsLabel() const { return m_counts; }
    QLabel *kindsLabel() const { return m_kinds; }
    QLabel *waitLabel() const { return m_wait; }
    QProgressBar *bar() const { return m_bar; }
    QLabel *elapsedLabel() const { return m_elapsed; }
    QPushButton *stopButton() const { return m_stop; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showInfo();
    void showElapsed();
    void askToStop();

    const MessageCatalogue &m_messages;
    TestWindowCommands &m_commands;
    QLabel *m_position;
    QLabel *m_info;
    QProgressBar *m_bar;
    QLabel *m_counts;
    QLabel *m_kinds;
    QLabel *m_wait;
    QLabel *m_elapsed;
    QPushButton *m_stop;
    QTimer *m_tick;
    const MonotonicClock &m_clock;
    qint64 m_startMs;
    // When the pending call's wait runs out; 0 while none is pending.
    qint64 m_waitEndMs = 0;
    QString m_infoText;
    bool m_finished = false;
};
