/*
 * Builds a non-modal report of one finished or stopped test from its own copy of the summary. The
 * constructor creates every control, adds one blank failure row per failure and fixed rows for the
 * untested devices, hides the parts that are empty, then calls showTexts. showTexts sets every
 * translatable text and runs again on each textsChanged, so the open window follows a language
 * switch. The window frees itself when closed.
 */
#include "ui/TestSummaryDialog.h"

#include "i18n/MessageCatalogue.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Each label is given an object name and plain text format, so a translated text is shown exactly
// as written and never as markup.
QLabel *plainLine(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

TestSummaryDialog::TestSummaryDialog(const TestSummary &summary, const MessageCatalogue &messages,
                                     QWidget *parent)
    : QDialog(parent)
    , m_summary(summary)
    , m_messages(messages)
{
    setObjectName(u"TestSummary"_s);
    // Closing the window frees it, so whoever opened it need not keep or delete it.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    m_outcome = plainLine(u"lblOutcome"_s, this);
    m_counts = plainLine(u"lblCounts"_s, this);
    m_failedLabel = plainLine(u"lblFailed"_s, this);
    // List items are never rich text: the names come from the operator's tables.
    m_failed = new QListWidget(this);
    m_failed->setObjectName(u"lstFailed"_s);
    m_failedLabel->setBuddy(m_failed);
    // The failure rows are left blank here because their texts are translated; showTexts fills row
    // i from failures[i], so the row count must equal the number of failures.
    for (qsizetype i = 0; i < m_summary.failures.size(); ++i)
        m_failed->addItem(QString());
    // With no failures, the heading, list and kinds line are hidden rather than showing empty.
    m_failedLabel->setVisible(!m_summary.failures.isEmpty());
    m_failed->setVisible(!m_summary.failures.isEmpty());
    m_kinds = plainLine(u"lblKinds"_s, this);
    m_kinds->setVisible(!m_summary.failures.isEmpty());
    m_untestedLabel = plainLine(u"lblUntested"_s, this);
    m_untested = new QListWidget(this);
    m_untested->setObjectName(u"lstUntested"_s);
    m_untestedLabel->setBuddy(m_untested);
    // The untested rows hold only a name and a phone, which are not translated, so they are
    // written once here.
    for (const TestSummary::Device &device : std::as_const(m_summary.untested))
        m_untested->addItem(device.name + u"   "_s + device.phone);
    m_untestedLabel->setVisible(!m_summary.untested.isEmpty());
    m_untested->setVisible(!m_summary.untested.isEmpty());
    m_close = new QPushButton(this);
    m_close->setObjectName(u"btnClose"_s);
    m_close->setDefault(true);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_outcome);
    layout->addWidget(m_counts);
    layout->addWidget(m_kinds);
    layout->addWidget(m_failedLabel);
    layout->addWidget(m_failed, 1);
    layout->addWidget(m_untestedLabel);
    layout->addWidget(m_untested, 1);
    layout->addLayout(buttons);

    showTexts();
    // This is connected after the first showTexts call, so every later language switch rewrites
    // the titles, counts and failure rows in place.
    connect(&messages, &MessageCatalogue::textsChanged, this, &TestSummaryDialog::showTexts);
    const bool lists = !m_summary.failures.isEmpty() || !m_summary.untested.isEmpty();
    // The width is always 420; with either list shown the height is 320, which leaves the lists
    // room to scroll, otherwise it is only as tall as the lines need.
    resize(420, lists ? 320 : sizeHint().height());
}

void TestSummaryDialog::showTexts()
{
    setWindowTitle(m_messages.text(u"lblstrTestGo"));
    // cutShort chooses between the stopped text and the done text.
    m_outcome->setText(
        m_messages.text(m_summary.cutShort ? u"lblstrTestStopped" : u"lblstrTestDone"));
    m_counts->setText(m_messages.text(u"lblstrTestSummary")
                          .arg(m_summary.tested)
                          .arg(m_summary.passed)
                          .arg(m_summary.failed()));
    // Failures minus those with no answer are the devices that answered with a fault: for example
    // 5 failed with 2 not answering gives 3 and 2.
    m_kinds->setText(m_messages.text(u"lblstrTestFailKinds")
                         .arg(m_summary.failed() - m_summary.noAnswer())
                         .arg(m_summary.noAnswer()));
    // For example, a row reads "name   phone   (fault text)", or the no-answer text in the
    // brackets when the device did not answer.
    for (int i = 0; i < m_failed->count(); ++i) {
        const TestSummary::Failure &failure = m_summary.failures.at(i);
        m_failed->item(i)->setText(
            failure.name + u"   "_s + failure.phone + u"   ("_s +
            m_messages.text(failure.faultAnswered ? u"lblstrTestFault" : u"lblstrTestNoAnswer") +
            u')');
    }
    m_untestedLabel->setText(m_messages.text(u"lblstrTestUntestedList"));
    m_untested->setAccessibleName(m_messages.text(u"lblstrTestUntestedList"));
    m_failedLabel->setText(m_messages.text(u"lblstrTestFailedList"));
    m_failed->setAccessibleName(m_messages.text(u"lblstrTestFailedList"));
    m_close->setText(m_messages.text(u"lblstrClose"));
}
