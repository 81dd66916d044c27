// Preloaded into the real console by bench/startup.sh: when the event loop runs again after the
// first window has been shown ("shown"), and once more after the start-up that showing queues
// ("ready"), it prints the wall-clock time, the CPU time and the resident memory so far; then it
// closes the program the ordinary way.
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>

#include <cstdio>
#include <ctime>

using namespace Qt::StringLiterals;

namespace {

QByteArray statusField(const QByteArray &status, const char *name)
{
    for (const QByteArray &line : status.split('\n')) {
        if (line.startsWith(name))
            return line.mid(qstrlen(name)).trimmed();
    }
    return "?";
}

class FirstShow : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_seen || event->type() != QEvent::Show || !watched->isWidgetType() ||
            !static_cast<QWidget *>(watched)->isWindow())
            return false;
        m_seen = true;
        auto *window = static_cast<QWidget *>(watched);
        // The console's start-up is queued by the same show: it runs between these two.
        QTimer::singleShot(0, window, [window] {
            report("shown");
            QTimer::singleShot(0, window, [window] {
                report("ready");
                window->close();
            });
        });
        return false;
    }

private:
    static void report(const char *stage)
    {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const double cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                             (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
        QFile file(u"/proc/self/status"_s);
        const QByteArray status = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        std::fprintf(stderr, "startup-probe %s at_ns=%lld cpu_ms=%.1f rss=%s peak=%s\n", stage,
                     static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec, cpuMs,
                     statusField(status, "VmRSS:").constData(),
                     statusField(status, "VmHWM:").constData());
    }

    bool m_seen = false;
};

void installProbe()
{
    qApp->installEventFilter(new FirstShow(qApp));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
