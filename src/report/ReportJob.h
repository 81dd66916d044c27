#pragma once

#include "report/LogbookTexts.h"
#include "report/ReportPeriod.h"
#include "report/ReportSource.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QThread;

// Makes one logbook report on a worker thread from a snapshot, so the window that asked stays
// live; tells its progress and its end by signal.
class ReportJob final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportJob)

public:
    struct Request
    {
        ReportSource source;
        ReportPeriod period;
        qint64 now = 0;
        QString site;
        LogbookTexts::Language language = LogbookTexts::Language::Bulgarian;
        QString fileName; // a name ending in ".csv" gets the table as CSV, any other the PDF
    };

    explicit ReportJob(QObject *parent = nullptr);
    // Waits for a report still being written, so its file is never left half made.
    ~ReportJob() override;

    bool isRunning() const { return !m_thread.isNull(); }
    // Refused (false) while a report is being made.
    bool start(Request request);

    // Writes the report on the calling thread; throws the writer's error.
    static void make(const Request &request, const std::function<void(int)> &progress = {});

signals:
    void progress(int percent);
    // error is empty when the report was written.
    void finished(const QString &fileName, const QString &error);

private:
    QPointer<QThread> m_thread;
    QString m_error; // written by the worker, read once it has finished
};
