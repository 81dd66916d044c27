/*
 * Checks how PortCatalogue maps COM numbers to device paths and decides which ports are present.
 * Each test gets a new temporary directory from init(), in which link() creates ports/COMn
 * symlinks that override the default device for that number. A PseudoTerminal stands in for a real
 * serial device. A second constructor argument points the catalogue at a sysfs-like tree, which is
 * how the UART test fakes the kernel's report of a port. The listing test checks the order,
 * display names and kind of the entries presentPorts() returns.
 */
#include "modem/PortCatalogue.h"
#include "varnel-modem-sim/PseudoTerminal.h"

#include <QHash>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestPortCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void defaultDevices_data();
    void defaultDevices();
    void presence_data();
    void presence();
    void uartPresence_data();
    void uartPresence();
    void listing();

private:
    // Creates the ports directory on demand and puts the symlink COMn, pointing at target, inside
    // it; the target need not exist, which is how dangling links are made.
    void link(const QString &target, int n)
    {
        QDir().mkpath(m_dir->filePath(u"ports"_s));
        QVERIFY(QFile::link(target, m_dir->filePath(u"ports/COM"_s + QString::number(n))));
    }
    std::unique_ptr<QTemporaryDir> m_dir;
    PseudoTerminal m_pty;
};

// Runs before every test function and every data row, so links from one row never reach the next.
void TestPortCatalogue::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pty.isValid());
}

void TestPortCatalogue::defaultDevices_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("device");
    // Numbers map in blocks of 32: COM1-32 to ttyS0-31, COM33-64 to ttyUSB0-31, COM65-96 to
    // ttyACM0-31; for example COM40 gives /dev/ttyUSB7. Zero, negatives and 97 and above have no
    // device.
    QTest::newRow("COM0") << 0 << QString();
    QTest::newRow("COM1") << 1 << u"/dev/ttyS0"_s;
    QTest::newRow("COM32") << 32 << u"/dev/ttyS31"_s;
    QTest::newRow("COM33") << 33 << u"/dev/ttyUSB0"_s;
    QTest::newRow("COM64") << 64 << u"/dev/ttyUSB31"_s;
    QTest::newRow("COM65") << 65 << u"/dev/ttyACM0"_s;
    QTest::newRow("COM96") << 96 << u"/dev/ttyACM31"_s;
    QTest::newRow("COM97") << 97 << QString();
    QTest::newRow("negative") << -1 << QString();
}

void TestPortCatalogue::defaultDevices()
{
    QFETCH(int, port);
    QFETCH(QString, device);
    const PortCatalogue ports(QDir(m_dir->path()));
    QCOMPARE(ports.devicePath(port), device);
}

void TestPortCatalogue::presence_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("present");
    QTest::newRow("pseudo-terminal") << QString() << true;
    QTest::newRow("regular file") << u"plain"_s << false;
    // "." resolves to the temporary directory itself, so the link points at a directory.
    QTest::newRow("directory") << u"."_s << false;
    // "gone" is never created, so its link dangles.
    QTest::newRow("dangling link") << u"gone"_s << false;
}

void TestPortCatalogue::presence()
{
    QFETCH(QString, target);
    QFETCH(bool, present);
    // Created for every row so that the "regular file" row has a real file to link to.
    QFile plain(m_dir->filePath(u"plain"_s));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    // The link wins over the default, even for a port number with a default device.
    link(target.isEmpty() ? m_pty.slavePath() : m_dir->filePath(target), 40);
    const PortCatalogue ports(QDir(m_dir->path()));
    QCOMPARE(ports.PortPresent(40), present);
    // COM0 has no default device and no link, so it is never present.
    QVERIFY(!ports.PortPresent(0));
}

void TestPortCatalogue::uartPresence_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<bool>("present");
    // The type file is read from <sys>/ttyS0/type; "0" counts as no UART and "4" as present.
    QTest::newRow("no UART") << QByteArray("0\n") << false;
    QTest::newRow("16550A") << QByteArray("4\n") << true;
    QTest::newRow("no sysfs entry") << QByteArray() << false;
}

void TestPortCatalogue::uartPresence()
{
    QFETCH(QByteArray, type);
    QFETCH(bool, present);
    // Skipped where /dev/ttyS0 does not exist, since COM1 also needs its device node in addition
    // to the sysfs type.
    if (!QFileInfo(u"/dev/ttyS0"_s).exists())
        QSKIP("this machine has no /dev/ttyS0");
    const QString sys = m_dir->filePath(u"sys"_s);
    if (!type.isEmpty()) {
        QDir().mkpath(sys + u"/ttyS0"_s);
        QFile file(sys + u"/ttyS0/type"_s);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(type);
    }
    const PortCatalogue ports(QDir(m_dir->path()), sys);
    QCOMPARE(ports.PortPresent(1), present);
}

// Links are created out of number order and include a dangling COM8, to show that entries are
// sorted by number and missing targets are left out.
void TestPortCatalogue::listing()
{
    PseudoTerminal second;
    link(second.slavePath(), 200);
    link(m_pty.slavePath(), 7);
    link(m_dir->filePath(u"gone"_s), 8);
    // The sys directory does not exist, so no ttyS port is reported present by way of its type
    // file.
    const PortCatalogue ports(QDir(m_dir->path()), m_dir->filePath(u"sys"_s));
    const QList<PortCatalogue::Entry> entries = ports.presentPorts();
    QStringList names;
    for (const PortCatalogue::Entry &entry : entries)
        names << entry.displayName;
    // Only present ports, in number order, each ending with its "(COMn)" group. Whatever real
    // USB adapters this machine has may show up between them.
    QStringList ours = names.filter(u"/dev/pts/"_s);
    QCOMPARE(ours,
             (QStringList{m_pty.slavePath() + u" (COM7)"_s, second.slavePath() + u" (COM200)"_s}));
    QVERIFY(names.filter(u"(COM8)"_s).isEmpty());

    // A link to a pseudo-terminal is a simulator; one to any other device is the operator's own.
    link(u"/dev/null"_s, 9);
    QHash<int, PortCatalogue::Kind> kinds;
    for (const PortCatalogue::Entry &entry : ports.presentPorts())
        kinds.insert(entry.number, entry.kind);
    QCOMPARE(kinds.value(7), PortCatalogue::Kind::Simulator);
    QCOMPARE(kinds.value(200), PortCatalogue::Kind::Simulator);
    QCOMPARE(kinds.value(9), PortCatalogue::Kind::Link);
}

QTEST_GUILESS_MAIN(TestPortCatalogue)
#include "tst_portcatalogue.moc"
