// Files on a disk that takes no more: a damaged table that cannot be copied aside is never
// written over, and a failed save says why in the system's words. A file size limit on this
// process stands in for the full disk.
#include "common/Table.h"
#include "common/VarnelError.h"
#include "i18n/MessageCatalogue.h"
#include "registration/ClientTables.h"
#include "storage/DamagedFile.h"
#include "storage/GridTableFile.h"
#include "supervision/DeviceTables.h"
#include "supervision/EventLog.h"
#include "support/ManualClock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kNow = 1710237600;
constexpr rlim_t kLimit = 64 * 1024;

// Writes past kLimit bytes fail with "File too large" while it lives.
class FullDisk
{
public:
    FullDisk()
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limited = m_saved;
        limited.rlim_cur = kLimit;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FullDisk() { setrlimit(RLIMIT_FSIZE, &m_saved); }

private:
    rlimit m_saved{};
};

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestUnwritableFiles : public QObject
{
    Q_OBJECT

private slots:
    void damagedTableWithoutCopyIsNeverWritten_data();
    void damagedTableWithoutCopyIsNeverWritten();
    void failedSaveKeepsTheSystemsReason();
};

void TestUnwritableFiles::damagedTableWithoutCopyIsNeverWritten_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("Client table") << u"clients.dbt"_s;
    QTest::newRow("Device table") << u"Devices.bin"_s;
    QTest::newRow("Event log") << u"Log.dbt"_s;
}

void TestUnwritableFiles::damagedTableWithoutCopyIsNeverWritten()
{
    QFETCH(QString, fileName);
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    const QByteArray damaged(4 * kLimit, 'x');
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(damaged), damaged.size());
    }
    ManualClock clock(kNow);
    DeviceTables tables(clock, dir.path(), dir.path());
    EventLog log(clock, dir.path());
    Table problems(4);
    MessageCatalogue messages;
    ClientTables clients(tables.clients(), tables.devices(), problems, messages, tables,
                         tables.clientsPath());

    QString message;
    {
        const FullDisk full;
        try {
            if (fileName == u"clients.dbt")
                tables.loadClients();
            else if (fileName == u"Devices.bin")
                tables.loadDevices();
            else
                log.LoadLog();
        } catch (const VarnelError &error) {
            message = error.message();
        }
    }
    QVERIFY2(message.contains(u'"' + path +
                              u"\" could not be loaded and could not be kept "
                              u"aside (File too large); it will not be written"_s),
             qPrintable(message));
    QVERIFY(DamagedFile::isHeld(path));
    QCOMPARE(QDir(dir.path()).entryList({fileName + u".damaged-*"_s}), QStringList());

    // The disk has room again, and the tables get content to save: the name stays untouched.
    clients.addClient(u"Първи"_s, u"0888000001"_s);
    clients.SaveClients();
    clients.LoadClient();
    log.AddToLog(u"104");
    log.SaveLog();
    QCOMPARE(contentOf(path), damaged);
}

void TestUnwritableFiles::failedSaveKeepsTheSystemsReason()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Log.dbt"_s);
    Table small(3);
    GridTableFile::save(small, path);
    const QByteArray before = contentOf(path);
    Table large(3);
    large.setRows(4000);
    for (int row = 1; row < large.rows(); ++row)
        large.setCell(2, row, u"Периодичен тест завършен"_s);

    QString message;
    {
        const FullDisk full;
        try {
            GridTableFile::save(large, path);
        } catch (const VarnelError &error) {
            message = error.message();
        }
    }
    QCOMPARE(message, u"Cannot create file \""_s + path + u"\". File too large"_s);
    QCOMPARE(contentOf(path), before);
}

QTEST_GUILESS_MAIN(TestUnwritableFiles)
#include "tst_unwritablefiles.moc"
