#include "ui/TestSummaryDialog.h"

#include "i18n/MessageCatalogue.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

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
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    m_outcome = plainLine(u"lblOutcome"_s, this);
    m_counts = plainLine(u"lblCounts"_s, this);
    m_failedLabel = plainLine(u"lblFailed"_s, this);
    // List items are never rich text: the names come from the operator's tables.
    m_failed = new QListWidget(this);
    m_failed->setObjectName(u"lstFailed"_s);
    m_failedLabel->setBuddy(m_failed);
    for (const TestSummary::Failure &failure : std::as_const(m_summary.failures))
        m_failed->addItem(failure.name + u"   "_s + failure.phone);
    m_failedLabel->setVisible(!m_summary.failures.isEmpty());
    m_failed->setVisible(!m_summary.failures.isEmpty());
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
    layout->addWidget(m_failedLabel);
    layout->addWidget(m_failed, 1);
    layout->addLayout(buttons);

    showTexts();
    connect(&messages, &MessageCatalogue::textsChanged, this, &TestSummaryDialog::showTexts);
    resize(420, m_summary.failures.isEmpty() ? sizeHint().height() : 320);
}

void TestSummaryDialog::showTexts()
{
    setWindowTitle(m_messages.text(u"lblstrTestGo"));
    m_outcome->setText(
        m_messages.text(m_summary.cutShort ? u"lblstrTestStopped" : u"lblstrTestDone"));
    m_counts->setText(m_messages.text(u"lblstrTestSummary")
                          .arg(m_summary.tested)
                          .arg(m_summary.passed)
                          .arg(m_summary.failed()));
    m_failedLabel->setText(m_messages.text(u"lblstrTestFailedList"));
    m_failed->setAccessibleName(m_messages.text(u"lblstrTestFailedList"));
    m_close->setText(m_messages.text(u"lblstrClose"));
}
