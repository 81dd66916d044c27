/*
 * Builds the log window on top of GridForm and adds a bar above the grid with the report button, a
 * progress bar and a result label. The report stays off until setReportSources supplies the log,
 * tables, clock, settings and operator channel. A click asks TReportDialog for the period and
 * file, then startReport packs a snapshot into a ReportJob request that runs on a worker. The
 * job's progress signal drives the bar, and its finished signal either reports the error to the
 * operator or shows the written file in the current language.
 */
#include "ui/TLogForm.h"

#include "common/Clock.h"
#include "common/OperatorChannel.h"
#include "common/UnixTime.h"
#include "config/Settings.h"
#include "i18n/TranslationList.h"
#include "report/ReportJob.h"
#include "supervision/DeviceTables.h"
#include "supervision/EventLog.h"
#include "ui/widgets/TextTranslation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TLogForm::TLogForm(Table *eventLog, QWidget *parent)
    : GridForm({u"LogForm"_s, u"Лог"_s, u"LogGrid"_s, {140, 153, 241}, {1, 2}, {}}, eventLog,
               parent)
    , m_btnReport(new QPushButton(u"О&тчет…"_s, this))
    , m_progress(new QProgressBar(this))
    , m_lblReport(new QLabel(this))
    , m_job(new ReportJob(this))
    , m_dialogTexts{u"Отчет за период"_s, u"От:"_s, u"До:"_s, u"Файл:"_s, u"&Избор…"_s}
    , m_writtenText(u"Отчетът е записан:"_s)
{
    m_btnReport->setObjectName(u"BtnReport"_s);
    // The report stays off until setReportSources has run, because BtnReportClick and startReport
    // both need m_clock and the other sources.
    m_btnReport->setEnabled(false);
    m_progress->setObjectName(u"pbReport"_s);
    m_progress->setRange(0, 100);
    m_progress->hide();
    m_lblReport->setObjectName(u"lblReport"_s);
    m_lblReport->setTextFormat(Qt::PlainText);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(4, 4, 4, 4);
    bar->addWidget(m_btnReport);
    bar->addWidget(m_progress);
    bar->addWidget(m_lblReport, 1);
    // The cast requires GridForm's layout to be a QVBoxLayout; inserting at index 0 puts the
    // report bar above the grid.
    static_cast<QVBoxLayout *>(layout())->insertLayout(0, bar);

    connect(m_btnReport, &QPushButton::clicked, this, &TLogForm::BtnReportClick);
    // The job's progress values go straight into the bar, so they must lie in the 0–100 range set
    // above.
    connect(m_job, &ReportJob::progress, m_progress, &QProgressBar::setValue);
    connect(m_job, &ReportJob::finished, this, &TLogForm::reportFinished);
}

TLogForm::~TLogForm() = default;

void TLogForm::registerTranslations(TranslationList &list)
{
    GridForm::registerTranslations(list, 2);
    TextTranslation::addText(list, 20, u"BtnReport.Caption"_s, m_btnReport, this);
    QString *const dialogTexts[] = {&m_dialogTexts.caption, &m_dialogTexts.from, &m_dialogTexts.to,
                                    &m_dialogTexts.file, &m_dialogTexts.browse};
    const QString targets[] = {u"lblstrReport.Caption"_s, u"lblstrReportFrom.Caption"_s,
                               u"lblstrReportTo.Caption"_s, u"lblstrReportFile.Caption"_s,
                               u"lblstrReportBrowse.Caption"_s};
    // Ids 21 to 25 go in order to caption, from, to, file and browse. Each setter writes into
    // m_dialogTexts, which is read only when the next dialog is built, so a dialog already open
    // keeps its texts.
    for (int i = 0; i < 5; ++i) {
        QString *text = dialogTexts[i];
        list.add(
            21 + i, targets[i], *text, [text](const QString &t) { *text = t; }, this);
    }
    // A result already on show follows the switch too.
    list.add(
        26, u"lblstrReportDone.Caption"_s, m_writtenText,
        [this](const QString &t) {
            m_writtenText = t;
            showWritten();
        },
        this);
}

void TLogForm::setReportSources(const EventLog &log, const DeviceTables &tables, const Clock &clock,
                                const Settings &settings, OperatorChannel &operatorChannel)
{
    m_operator = &operatorChannel;
    m_log = &log;
    m_tables = &tables;
    m_clock = &clock;
    m_settings = &settings;
    // If a report is still running, the button stays off here; reportFinished turns it back on.
    m_btnReport->setEnabled(!m_job->isRunning());
}

void TLogForm::BtnReportClick()
{
    // Nothing happens before the sources are set or while a report runs, so two jobs can never
    // overlap from the button.
    if (!m_clock || m_job->isRunning())
        return;
    // Today is taken in local time from the clock. The dialog uses it as the default last day and
    // a year earlier as the first.
    const QDate today = UnixTime::toLocal(m_clock->now()).date();
    TReportDialog dialog(m_dialogTexts, today, this);
    if (dialog.exec() == QDialog::Accepted)
        startReport(dialog.firstDay(), dialog.lastDay(), dialog.fileName());
}

bool TLogForm::startReport(QDate firstDay, QDate lastDay, const QString &fileName)
{
    // An inverted period or an empty name returns false and starts nothing. For example, firstDay
    // 02.03 with lastDay 01.03 is refused. m_log and the other sources are set together with
    // m_clock, so one check covers them all.
    if (!m_clock || firstDay > lastDay || fileName.isEmpty())
        return false;
    ReportJob::Request request;
    // A snapshot: the log and the tables go on changing while the worker draws.
    request.source =
        ReportSource::fromTables(m_log->table(), m_tables->devices(), m_tables->clients());
    // The follow-up table is filled only after setFollowUp has been called.
    if (m_followUp)
        request.source.followUp = *m_followUp;
    // Each civil date becomes the Unix time of that day, and ReportPeriod::days makes the span of
    // whole days from them.
    request.period =
        ReportPeriod::days(UnixTime::fromCivil(firstDay.year(), firstDay.month(), firstDay.day()),
                           UnixTime::fromCivil(lastDay.year(), lastDay.month(), lastDay.day()));
    request.now = m_clock->now();
    request.site = m_settings->site();
    // The logbook language follows the log's checkLanguage flag: true gives English, false gives
    // Bulgarian.
    request.language = m_log->checkLanguage() ? LogbookTexts::Language::English
                                              : LogbookTexts::Language::Bulgarian;
    request.fileName = fileName;
    // If the job refuses to start, the window is left exactly as it was.
    if (!m_job->start(std::move(request)))
        return false;
    m_btnReport->setEnabled(false);
    // Clearing the last result keeps showWritten from showing a stale file name while the new
    // report runs.
    m_writtenFile.clear();
    m_lblReport->clear();
    m_progress->setValue(0);
    m_progress->show();
    return true;
}

void TLogForm::reportFinished(const QString &fileName, const QString &error)
{
    m_progress->hide();
    // The button comes back only when sources are still set.
    m_btnReport->setEnabled(m_clock != nullptr);
    if (!error.isEmpty()) {
        // On failure the label stays empty, since startReport cleared it.
        m_operator->report(error);
        return;
    }
    m_writtenFile = fileName;
    showWritten();
}

void TLogForm::showWritten()
{
    // Before any report has been written, a language switch leaves the label empty.
    if (!m_writtenFile.isEmpty())
        m_lblReport->setText(m_writtenText + u' ' + m_writtenFile);
}
