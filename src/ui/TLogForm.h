#pragma once

#include "ui/TReportDialog.h"
#include "ui/widgets/GridForm.h"

#include <functional>

class Clock;
class DeviceTables;
class EventLog;
class FollowUpBook;
class OperatorChannel;
class QLabel;
class QProgressBar;
class QPushButton;
class ReportJob;
class Settings;

// The log window: the Event log, newest entries as they come, and the logbook report made from
// it on a worker while the window stays live.
class TLogForm final : public GridForm
{
    Q_OBJECT

public:
    explicit TLogForm(Table *eventLog, QWidget *parent = nullptr);
    ~TLogForm() override;

    void registerTranslations(TranslationList &list);

    // What the report is made from; until this is called the report command is off.
    // The site's name is taken from the settings as each report starts; a report that could
    // not be written is reported to the operator.
    void setReportSources(const EventLog &log, const DeviceTables &tables, const Clock &clock,
                          const Settings &settings, OperatorChannel &operatorChannel);
    // What was done about each fault, for the report's follow-up table.
    void setFollowUp(const FollowUpBook &book) { m_followUp = &book; }

    QPushButton *BtnReport() const { return m_btnReport; }
    QProgressBar *pbReport() const { return m_progress; }
    QLabel *lblReport() const { return m_lblReport; }
    ReportJob &reportJob() const { return *m_job; }

    // Asks for the period and the file, then starts the report.
    void BtnReportClick();
    // Starts a report of whole days from firstDay to lastDay into fileName.
    bool startReport(QDate firstDay, QDate lastDay, const QString &fileName);

private:
    void reportFinished(const QString &fileName, const QString &error);
    // The result line in the language in force.
    void showWritten();

    QPushButton *m_btnReport;
    QProgressBar *m_progress;
    QLabel *m_lblReport;
    ReportJob *m_job;
    TReportDialog::Texts m_dialogTexts;
    QString m_writtenText;
    QString m_writtenFile;
    const EventLog *m_log = nullptr;
    const DeviceTables *m_tables = nullptr;
    const Clock *m_clock = nullptr;
    const Settings *m_settings = nullptr;
    OperatorChannel *m_operator = nullptr;
    const FollowUpBook *m_followUp = nullptr;
};
