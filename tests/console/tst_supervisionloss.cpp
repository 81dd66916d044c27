// How long the lamps have gone unsupervised, and why, across restarts of the console: a kill
// is the end of the object without a word, and a start is a new one on the same folder.
#include "console/SupervisionLoss.h"

#include "support/ManualClock.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kNow = 1710237600;
constexpr int kMinutes = 2;

using Reason = SupervisionLoss::Reason;

// What the link shows: the port open, the GSM module ready.
struct Shown
{
    bool open;
    bool ready;
};
constexpr Shown kSupervised{true, true};
constexpr Shown kGone{false, false};
constexpr Shown kNotReady{true, false};

} // namespace

Q_DECLARE_METATYPE(Shown)

class TestSupervisionLoss : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void longLossSaysWhy_data();
    void longLossSaysWhy();
    void shortLossIsNoNews();
    void lossGoesOnAcrossRestarts();
    void fileThatMakesNoSenseIsNoLoss();

private:
    void show(SupervisionLoss &loss, Shown shown)
    {
        loss.update(shown.open, shown.ready, kMinutes);
    }
    QString lostFile() const { return m_dir->filePath(SupervisionLoss::kFileName.toString()); }

    std::unique_ptr<QTemporaryDir> m_dir;
    ManualClock m_clock{kNow};
};

void TestSupervisionLoss::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_clock.set(kNow);
}

void TestSupervisionLoss::longLossSaysWhy_data()
{
    QTest::addColumn<QList<Shown>>("before"); // shown before the loss, a second apart
    QTest::addColumn<Shown>("during");
    QTest::addColumn<int>("reason");
    QTest::newRow("port gone") << QList<Shown>{kNotReady, kSupervised} << kGone
                               << int(Reason::PortGone);
    QTest::newRow("never there since start") << QList<Shown>{} << kGone << int(Reason::NeverThere);
    QTest::newRow("connected, GSM not ready")
        << QList<Shown>{kSupervised} << kNotReady << int(Reason::NotReady);
}

void TestSupervisionLoss::longLossSaysWhy()
{
    QFETCH(QList<Shown>, before);
    QFETCH(Shown, during);
    QFETCH(int, reason);
    SupervisionLoss loss(m_dir->path(), m_clock);
    loss.load();
    QSignalSpy lost(&loss, &SupervisionLoss::lost);
    QSignalSpy back(&loss, &SupervisionLoss::back);
    for (const Shown &shown : before) {
        show(loss, shown);
        m_clock.advance(1);
    }
    const qint64 since = m_clock.now();
    for (int second = 0; second < kMinutes * 60; ++second) {
        show(loss, during);
        m_clock.advance(1);
    }
    QCOMPARE(lost.size(), 0);
    QVERIFY(loss.isLost());
    QCOMPARE(loss.since(), since);
    QCOMPARE(int(loss.reason()), reason);
    show(loss, during);
    QCOMPARE(lost.size(), 1);
    QCOMPARE(lost.first().at(0).toLongLong(), since);
    QCOMPARE(int(lost.first().at(1).value<Reason>()), reason);
    // Said once however long it lasts.
    m_clock.advance(3600);
    show(loss, during);
    QCOMPARE(lost.size(), 1);

    show(loss, kSupervised);
    QCOMPARE(back.size(), 1);
    QCOMPARE(back.first().at(0).toLongLong(), since);
    QCOMPARE(back.first().at(1).toLongLong(), m_clock.now());
    QVERIFY(!loss.isLost());
    QVERIFY(!QFile::exists(lostFile()));
    show(loss, kSupervised);
    QCOMPARE(back.size(), 1);
}

void TestSupervisionLoss::shortLossIsNoNews()
{
    SupervisionLoss loss(m_dir->path(), m_clock);
    QSignalSpy lost(&loss, &SupervisionLoss::lost);
    QSignalSpy back(&loss, &SupervisionLoss::back);
    show(loss, kSupervised);
    show(loss, kGone);
    QVERIFY(QFile::exists(lostFile()));
    m_clock.advance(kMinutes * 60 - 1);
    show(loss, kNotReady);
    show(loss, kSupervised);
    QCOMPARE(lost.size(), 0);
    QCOMPARE(back.size(), 0);
    QVERIFY(!QFile::exists(lostFile()));
}

void TestSupervisionLoss::lossGoesOnAcrossRestarts()
{
    // The port goes; the console is killed 20 s later.
    auto loss = std::make_unique<SupervisionLoss>(m_dir->path(), m_clock);
    loss->load();
    show(*loss, kSupervised);
    show(*loss, kGone);
    m_clock.advance(20);
    show(*loss, kGone);

    // Started again without the controller: counted from the moment it went, for its reason.
    loss = std::make_unique<SupervisionLoss>(m_dir->path(), m_clock);
    loss->load();
    QSignalSpy lost(loss.get(), &SupervisionLoss::lost);
    QCOMPARE(loss->since(), kNow);
    m_clock.set(kNow + kMinutes * 60);
    show(*loss, kGone);
    QCOMPARE(lost.size(), 1);
    QCOMPARE(lost.first().at(0).toLongLong(), kNow);
    QCOMPARE(int(lost.first().at(1).value<Reason>()), int(Reason::PortGone));

    // Killed after saying so, started again: not said twice, and its end is said.
    loss = std::make_unique<SupervisionLoss>(m_dir->path(), m_clock);
    loss->load();
    QSignalSpy lostAgain(loss.get(), &SupervisionLoss::lost);
    QSignalSpy back(loss.get(), &SupervisionLoss::back);
    m_clock.advance(60);
    show(*loss, kGone);
    show(*loss, kNotReady);
    QCOMPARE(int(loss->reason()), int(Reason::NotReady));
    show(*loss, kSupervised);
    QCOMPARE(lostAgain.size(), 0);
    QCOMPARE(back.size(), 1);
    QCOMPARE(back.first().at(0).toLongLong(), kNow);

    // A start that finds supervision whole finds no loss.
    loss = std::make_unique<SupervisionLoss>(m_dir->path(), m_clock);
    loss->load();
    QVERIFY(!loss->isLost());
}

void TestSupervisionLoss::fileThatMakesNoSenseIsNoLoss()
{
    for (const QByteArray &content :
         {QByteArray("x port_gone 0\n"), QByteArray("1710237600 elsewhere 0\n"),
          QByteArray("1710237600\n"), QByteArray()}) {
        QFile file(lostFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        SupervisionLoss loss(m_dir->path(), m_clock);
        loss.load();
        QVERIFY2(!loss.isLost(), content.constData());
    }
}

QTEST_GUILESS_MAIN(TestSupervisionLoss)
#include "tst_supervisionloss.moc"
