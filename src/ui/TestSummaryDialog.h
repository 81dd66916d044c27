#pragma once

#include "supervision/TestSummary.h"

#include <QDialog>

class MessageCatalogue;
class QLabel;
class QListWidget;
class QPushButton;

// How the periodic test went: tested, passed and failed, with the failed devices by name and
// phone. Not modal and nobody waits for it: it stays until the operator closes it, while the
// console goes on, and follows a language switch meanwhile.
class TestSummaryDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TestSummaryDialog)

public:
    TestSummaryDialog(const TestSummary &summary, const MessageCatalogue &messages,
                      QWidget *parent);

    QLabel *outcomeLabel() const { return m_outcome; }
    QLabel *countsLabel() const { return m_counts; }
    QListWidget *failedList() const { return m_failed; }
    QPushButton *closeButton() const { return m_close; }

private:
    void showTexts();

    TestSummary m_summary;
    const MessageCatalogue &m_messages;
    QLabel *m_outcome;
    QLabel *m_counts;
    QLabel *m_failedLabel;
    QListWidget *m_failed;
    QPushButton *m_close;
};
