#include "ui/TestProgressDialog.h"

#include "console/WindowCommands.h"
#include "i18n/MessageCatalogue.h"
#include "modem/MonotonicClock.h"
#include "supervision/TestProgress.h"
#include "ui/Confirm.h"
#include "ui/widgets/PlainToolTip.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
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

TestProgressDialog::TestProgressDialog(const QString &caption, const MonotonicClock &clock,
                                       const MessageCatalogue &messages,
                                       TestWindowCommands &commands, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_messages(messages)
    , m_commands(commands)
    , m_clock(clock)
    , m_startMs(clock.msecs())
{
    setObjectName(u"ThreadDialog"_s);
    setWindowTitle(caption);
    setWindowModality(Qt::ApplicationModal);
    setFixedWidth(kWidth);

    m_position = plainLine(u"lblPosition"_s, this);
    m_info = plainLine(u"lblInfo"_s, this);
    // The label never asks for more room than the window has: the text is elided to fit.
    m_info->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(u"bar"_s);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_counts = plainLine(u"lblCounts"_s, this);
    m_kinds = plainLine(u"lblKinds"_s, this);
    m_wait = plainLine(u"lblWait"_s, this);
    m_elapsed = plainLine(u"lblElapsed"_s, this);
    m_elapsed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_stop = new QPushButton(messages.text(u"lblstrTestStop"), this);
    m_stop->setObjectName(u"btnStop"_s);
    m_stop->setAutoDefault(false);
    connect(m_stop, &QPushButton::clicked, this, &TestProgressDialog::askToStop);

    m_bar->setAccessibleName(caption);
    m_counts->setAccessibleName(messages.text(u"lblstrTestCounts").arg(0).arg(0));
    m_stop->setAccessibleDescription(messages.text(u"lblstrTestStopAsk"));

    auto *times = new QHBoxLayout;
    times->addWidget(m_wait, 1);
    times->addWidget(m_elapsed);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_stop);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_position);
    layout->addWidget(m_info);
    layout->addWidget(m_bar);
    layout->addWidget(m_counts);
    layout->addWidget(m_kinds);
    layout->addLayout(times);
    layout->addLayout(buttons);
    // Every line holds one line of text from the start, so the height fits them all.
    for (QLabel *line : {m_position, m_info, m_counts, m_kinds, m_wait})
        line->setText(u" "_s);
    setFixedHeight(sizeHint().height());

    m_tick = new QTimer(this);
    m_tick->setInterval(1000);
    connect(m_tick, &QTimer::timeout, this, &TestProgressDialog::showElapsed);
    m_tick->start();
    showElapsed();
}

void TestProgressDialog::setProgress(const QString &infoText, int percent)
{
    m_infoText = infoText;
    showInfo();
    m_bar->setValue(percent);
}

void TestProgressDialog::setStep(const TestProgress &step)
{
    m_position->setText(u"%1 / %2   %3"_s.arg(step.position).arg(step.total).arg(step.phone));
    const QString counts = m_messages.text(u"lblstrTestCounts").arg(step.passed).arg(step.failed);
    m_counts->setText(counts);
    m_counts->setAccessibleName(counts);
    // What the failures were: a lamp that answered with a fault needs a different visit from
    // one that did not answer at all.
    const QString kinds =
        m_messages.text(u"lblstrTestFailKinds").arg(step.failed - step.noAnswer).arg(step.noAnswer);
    m_kinds->setText(kinds);
    m_kinds->setAccessibleName(kinds);
    m_waitEndMs = step.callWaitMs > 0 ? m_clock.msecs() + step.callWaitMs : 0;
    showElapsed();
}

void TestProgressDialog::finish()
{
    m_finished = true;
    m_tick->stop();
    close();
    deleteLater();
}

void TestProgressDialog::askToStop()
{
    const Confirm::Texts texts{m_messages.text(u"lblstrTestStopAsk"),
                               m_messages.text(u"lblstrAskYes"), m_messages.text(u"lblstrAskNo")};
    // A test that ended meanwhile has taken its window, and this question, with it.
    Confirm::ask(this, texts, [this] {
        if (!m_finished)
            m_commands.stopTest();
    });
}

void TestProgressDialog::reject()
{
    // Escape: stopping takes the button and its question.
    if (m_finished)
        QDialog::reject();
}

void TestProgressDialog::closeEvent(QCloseEvent *event)
{
    if (m_finished)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

void TestProgressDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    showInfo();
}

void TestProgressDialog::showInfo()
{
    const int room = m_info->contentsRect().width();
    m_info->setText(m_info->fontMetrics().elidedText(m_infoText, Qt::ElideRight, room));
    m_info->setToolTip(m_info->text() == m_infoText ? QString() : plainToolTip(m_infoText));
    m_info->setAccessibleName(m_infoText);
}

void TestProgressDialog::showElapsed()
{
    const qint64 now = m_clock.msecs();
    // Hours run on past a day: a test of thousands of silent devices takes that long.
    const qint64 seconds = (now - m_startMs) / 1000;
    m_elapsed->setText(u"%1:%2:%3"_s.arg(seconds / 3600)
                           .arg(seconds / 60 % 60, 2, 10, QChar(u'0'))
                           .arg(seconds % 60, 2, 10, QChar(u'0')));
    if (m_waitEndMs == 0) {
        m_wait->setText(u" "_s);
        return;
    }
    // Whole seconds still to come, counted up so that the last one shows as 1 rather than 0.
    const qint64 left = std::max<qint64>(0, (m_waitEndMs - now + 999) / 1000);
    m_wait->setText(m_messages.text(u"lblstrTestWait").arg(left));
}
