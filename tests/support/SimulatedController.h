#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTest>

// The simulated controller, attached as COM1 of a program folder, answering test calls per
// phone ("0888000001=fail") after 20 ms. Ends when the test's fixture does.
class SimulatedController
{
public:
    ~SimulatedController() { stop(); }

    bool start(const QString &programDir, const QStringList &answers)
    {
        QDir(programDir).mkpath(QStringLiteral("ports"));
        m_link = QDir(programDir).filePath(QStringLiteral("ports/COM1"));
        QStringList args{QStringLiteral("--link"), m_link, QStringLiteral("--delay"),
                         QStringLiteral("20")};
        for (const QString &answer : answers)
            args << QStringLiteral("--answer") << answer;
        m_process.start(
            qEnvironmentVariable("VARNEL_BIN_DIR") + QStringLiteral("/varnel-modem-sim"), args);
        return m_process.waitForStarted(5000) &&
               QTest::qWaitFor([this] { return QFile::exists(m_link); }, 5000);
    }

    // Ends it as the operator's Ctrl+D would: it removes its link on the way out.
    void stop()
    {
        m_process.closeWriteChannel();
        m_process.terminate();
        m_process.waitForFinished(5000);
    }

    void write(const QByteArray &command) { m_process.write(command); }

private:
    QProcess m_process;
    QString m_link;
};
