#include "report/ReportJob.h"

#include "common/ErrorMessage.h"
#include "report/LogbookBuilder.h"
#include "report/LogbookCsv.h"
#include "report/LogbookPdf.h"
#include "report/ReportFonts.h"

#include <QThread>

namespace {

// Deriving is quick beside drawing the pages; the bar gives it the first fifth.
constexpr int kBuildShare = 20;

} // namespace

ReportJob::ReportJob(QObject *parent)
    : QObject(parent)
{
}

ReportJob::~ReportJob()
{
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void ReportJob::make(const Request &request, const std::function<void(int)> &progress)
{
    const auto report = [&progress](int from, int share) {
        return [&progress, from, share](int percent) {
            if (progress)
                progress(from + percent * share / 100);
        };
    };
    const Logbook book = LogbookBuilder::build(request.source, request.period, request.now,
                                               request.site, report(0, kBuildShare));
    const LogbookTexts texts(request.language);
    if (request.fileName.endsWith(u".csv", Qt::CaseInsensitive))
        LogbookCsv::write(book, texts, request.fileName);
    else
        LogbookPdf::write(book, texts, request.fileName, report(kBuildShare, 100 - kBuildShare));
    if (progress)
        progress(100);
}

bool ReportJob::start(Request request)
{
    if (isRunning())
        return false;
    // Adding the typeface is left to the GUI thread; the worker only uses it.
    ReportFonts::family();
    const QString fileName = request.fileName;
    m_error.clear();
    m_thread = QThread::create([this, request = std::move(request)] {
        int shown = -1;
        try {
            make(request, [this, &shown](int percent) {
                if (percent != shown)
                    emit progress(shown = percent);
            });
        } catch (...) {
            m_error = ErrorMessage::ofCurrentException();
        }
    });
    // Told on this object's thread once the worker is gone, so a new report may start at once.
    connect(m_thread, &QThread::finished, this, [this, fileName] {
        m_thread->deleteLater();
        m_thread.clear();
        emit finished(fileName, m_error);
    });
    m_thread->start();
    return true;
}
