#include "ui/TestProgressDialog.h"

#include "modem/MonotonicClock.h"
#include "ui/widgets/PlainToolTip.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TestProgressDialog::TestProgressDialog(const QString &caption, const MonotonicClock &clock,
                                       QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_clock(clock)
    , m_startMs(clock.msecs())
{
    setObjectName(u"ThreadDialog"_s);
    setWindowTitle(caption);
    setWindowModality(Qt::ApplicationModal);
    setFixedWidth(kWidth);

    m_info = new QLabel(this);
    m_info->setTextFormat(Qt::PlainText);
    // The label never asks for more room than the window has: the text is elided to fit.
    m_info->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_elapsed = new QLabel(this);
    m_elapsed->setTextFormat(Qt::PlainText);
    m_elapsed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_info);
    layout->addWidget(m_bar);
    layout->addWidget(m_elapsed);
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

void TestProgressDialog::finish()
{
    m_finished = true;
    m_tick->stop();
    close();
    deleteLater();
}

void TestProgressDialog::reject()
{
    // Escape: the test cannot be cancelled.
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
}

void TestProgressDialog::showElapsed()
{
    // Hours run on past a day: a test of thousands of silent devices takes that long.
    const qint64 seconds = (m_clock.msecs() - m_startMs) / 1000;
    m_elapsed->setText(u"%1:%2:%3"_s.arg(seconds / 3600)
                           .arg(seconds / 60 % 60, 2, 10, QChar(u'0'))
                           .arg(seconds % 60, 2, 10, QChar(u'0')));
}
