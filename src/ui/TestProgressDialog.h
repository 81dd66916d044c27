#pragma once

#include <QDialog>

class MonotonicClock;
class QLabel;
class QProgressBar;
class QTimer;

// The periodic test's progress window: the device under test, a bar and the time since the
// test began. Modal with no way out: Escape and the close box do nothing until finish(), so
// the main window takes no input while the test runs. Its width is fixed and it is centred on
// its parent; a long device name is shortened with "…", never widening the window.
class TestProgressDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TestProgressDialog)

public:
    static constexpr int kWidth = 420;

    // The elapsed time is read from clock, which must outlive the window.
    TestProgressDialog(const QString &caption, const MonotonicClock &clock, QWidget *parent);

    void setProgress(const QString &infoText, int percent);
    // The test has ended: the window closes and deletes itself.
    void finish();

    QString infoText() const { return m_infoText; }
    QLabel *infoLabel() const { return m_info; }
    QProgressBar *bar() const { return m_bar; }
    QLabel *elapsedLabel() const { return m_elapsed; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showInfo();
    void showElapsed();

    QLabel *m_info;
    QProgressBar *m_bar;
    QLabel *m_elapsed;
    QTimer *m_tick;
    const MonotonicClock &m_clock;
    qint64 m_startMs;
    QString m_infoText;
    bool m_finished = false;
};
