#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTest>

#include <optional>

// A program folder on a small tmpfs of its own, for the real console on a disk that fills up.
// The tmpfs is mounted in a private mount namespace by a shell that then starts the console
// in it; this process reaches the folder through that shell's /proc/<pid>/root. Needs the right
// to create mount namespaces (root, as in CI); available() says why not otherwise.
class PrivateDisk
{
public:
    enum class Started { Yes, NoNamespace, Failed };

    // Copies the files of source onto a fresh tmpfs with extraKiB to spare; the console is not
    // started yet.
    Started start(const QString &mountPoint, const QString &source, qint64 extraKiB)
    {
        m_mountPoint = mountPoint;
        static const QString script =
            QStringLiteral("mount -t tmpfs -o size=\"$2\"k varnel-test \"$1\" || exit 3\n"
                           "cp -a \"$3\"/. \"$1\"/ || exit 4\n"
                           "echo mounted\n"
                           "read go\n"
                           "cd \"$1\" || exit 5\n"
                           "./varnel &\n"
                           "echo \"pid $!\"\n"
                           "wait $!\n"
                           "echo \"exit $?\"\n"
                           "read done\n");
        m_shell.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_shell.start(QStringLiteral("unshare"),
                      {QStringLiteral("-m"), QStringLiteral("--propagation"),
                       QStringLiteral("private"), QStringLiteral("sh"), QStringLiteral("-c"),
                       script, QStringLiteral("sh"), mountPoint,
                       QString::number(sizeOf(source) / 1024 + extraKiB), source});
        if (!m_shell.waitForStarted(5000))
            return Started::NoNamespace;
        if (waitForLine("mounted"))
            return Started::Yes;
        m_shell.waitForFinished(5000);
        // unshare's own failure, or the mount's: this machine does not let us.
        return m_shell.exitCode() == 1 || m_shell.exitCode() == 3 ? Started::NoNamespace
                                                                  : Started::Failed;
    }

    ~PrivateDisk()
    {
        if (m_shell.state() != QProcess::NotRunning) {
            m_shell.kill();
            m_shell.waitForFinished(5000);
        }
    }

    // Where name of the folder is seen from this process.
    QString path(const QString &name) const
    {
        return QStringLiteral("/proc/%1/root%2/%3")
            .arg(m_shell.processId())
            .arg(m_mountPoint, name);
    }

    // Starts the console in the folder; its process id, or 0.
    qint64 startConsole()
    {
        m_shell.write("go\n");
        const std::optional<QByteArray> pid = waitForLine("pid ");
        return pid ? pid->toLongLong() : 0;
    }

    // The console's exit code once it has ended, or nothing within timeoutMs.
    std::optional<int> waitForConsole(int timeoutMs)
    {
        const std::optional<QByteArray> code = waitForLine("exit ", timeoutMs);
        if (!code)
            return std::nullopt;
        return code->toInt();
    }

    // Takes every block the tmpfs has left.
    void fill()
    {
        QFile filler(path(QStringLiteral("filler")));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        for (const qsizetype block : {qsizetype(64 * 1024), qsizetype(4096)}) {
            const QByteArray bytes(block, 'f');
            while (filler.write(bytes) == bytes.size()) {
            }
        }
    }

    void free() { QVERIFY(QFile::remove(path(QStringLiteral("filler")))); }

private:
    static qint64 sizeOf(const QString &folder)
    {
        qint64 total = 0;
        QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext())
            total += QFileInfo(files.next()).size() + 4096;
        return total;
    }

    // The rest of the shell's next line that starts with prefix.
    std::optional<QByteArray> waitForLine(const QByteArray &prefix, int timeoutMs = 10000)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            while (m_shell.canReadLine()) {
                const QByteArray line = m_shell.readLine().trimmed();
                if (line.startsWith(prefix))
                    return line.mid(prefix.size());
            }
            const qint64 left = timeoutMs - clock.elapsed();
            if (left <= 0 || m_shell.state() == QProcess::NotRunning)
                return std::nullopt;
            m_shell.waitForReadyRead(int(left));
        }
    }

    QProcess m_shell;
    QString m_mountPoint;
};
