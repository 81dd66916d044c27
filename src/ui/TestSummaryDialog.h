#pragma once

#include "supervision/TestSummary.h"

#include <QDialog>

class MessageCatalogue;
class QLabel;
class QListWidget;
class QPushButton;

// How the periodic test went: tested, passed and failed, with the failed devices by name and
// phone and whether each answered with a fault or did not answer, and for a test cut short the
// devices it did not test. Not modal and nobody waits for it: it stays until the operator closes
// it, while the console goes on, and follows a language switch meanwhile.
class TestSummaryDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TestSummaryDialog)

public:
    TestSummaryDialog(const TestSummary &summary, const MessageCatalogue &messages,
                      QWidget *parent);

    QLabel *outcomeLabel() const { return m_outcome; }
    QLabel *countsLabel() const { return m_counts; }
    QLabel *kindsLabel() const { return m_kinds; }
    QListWidget *failedList() const { return m_failed; }
    QListWidget *untestedList() const { return m_untested; }
    QPushButton *closeButton() const { return m_close; }

private:
    void showTexts();

    TestSummary m_summary;
    const MessageCatalogue &m_messages;
    QLabel *m_outcome;
    QLabel *m_counts;
    QLabel *m_failedLabel;
    QListWidget *m_failed;
    QLabel *m_kinds;
    QLabel *m_untestedLabel;
    QListWidget *m_untested;
    QPushButton *m_close;
};
