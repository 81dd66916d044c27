/*
 * Feeds the AlertCenter from what the console reports: messages to the operator, Event log
 * entries, periodic test results, and supervision lost or back as SupervisionLoss decides at each
 * system tick. Settings come from the console's settings file and the password from a SecretStore;
 * the backend is the keychain when a Secret Service runs, else a file. The center receives them
 * through apply whenever the account changes or the site is renamed.
 */
#include "console/AlertFeed.h"

#include "console/Console.h"

#include <QDir>

using namespace Qt::StringLiterals;

// m_file opens the same file the console's SettingsFile uses. The members are built in declaration
// order, so m_account can use m_file and m_secrets.
AlertFeed::AlertFeed(Console &console, const AlertCenter::Timing &timing, QObject *parent)
    : QObject(parent)
    , m_console(console)
    , m_file(console.settingsFile().fileName())
    , m_secrets(u"varnel"_s, console.paths().secretsDir,
                console.paths().secretService ? SecretStore::Backend::Keychain
                                              : SecretStore::Backend::File)
    , m_center(QDir(console.paths().programDir).filePath(u"outbox"_s), console.messages(),
               console.clock(), console.deviceTables(), console.operatorChannel(), timing)
    , m_account(m_file, m_secrets, console.operatorChannel(), console.messages())
    , m_loss(console.paths().programDir, console.clock())
{
    // Any change the account reports, settings or password, is passed on to the center at once.
    connect(&m_account, &SecretAccountBase::changed, this, &AlertFeed::apply);
    connect(&console.operatorChannel(), &OperatorChannel::reported, &m_center,
            &AlertCenter::onOperatorReported);
    connect(&console.eventLog(), &EventLog::entryRecorded, &m_center,
            &AlertCenter::onEventRecorded);
    connect(&console.periodicTest(), &PeriodicTest::concluded, &m_center,
            &AlertCenter::onTestConcluded);
    // The exit steps are not held up by a mail server that does not answer.
    connect(&console, &Console::stopping, &m_center, &AlertCenter::stopDelivering);
    // Every tick passes whether the port is open, whether the modem is GSM-ready and the
    // configured minutes; SupervisionLoss alone decides when to emit lost or back.
    connect(&console.systemTick(), &SystemTick::ticked, this, [this] {
        m_loss.update(m_console.link().isOpen(), m_console.modemState().gsmReady(),
                      m_account.settings().linkLostMinutes);
    });
    connect(&m_loss, &SupervisionLoss::lost, this,
            [this](qint64 since, SupervisionLoss::Reason reason) {
                m_center.onLinkLost(since, reasonText(reason));
            });
    connect(&m_loss, &SupervisionLoss::back, &m_center, &AlertCenter::onLinkBack);
    // A failure inside the loss tracker itself goes to the operator channel.
    connect(&m_loss, &SupervisionLoss::failed, this,
            [this](const QString &reason) { m_console.operatorChannel().report(reason); });
    // The port's log ("APRO.LOG") keeps the message that waited a day.
    connect(&m_center, &AlertCenter::overdueNoted, this,
            [this](const QString &text) { m_console.link().noteInLog(text); });
}

QString AlertFeed::reasonText(SupervisionLoss::Reason reason) const
{
    switch (reason) {
    case SupervisionLoss::Reason::PortGone:
        return m_console.messages().text(u"lblstrLostPortGone");
    case SupervisionLoss::Reason::NotReady:
        return m_console.messages().text(u"lblstrLostNotReady");
    // NeverThere leaves the switch and gets the text below, as does any value the switch does not
    // name.
    case SupervisionLoss::Reason::NeverThere:
        break;
    }
    return m_console.messages().text(u"lblstrLostNeverThere");
}

void AlertFeed::start()
{
    // The loss state, then the account's settings and password, are loaded before the center
    // starts.
    m_loss.load();
    m_account.load();
    m_center.start();
}

void AlertFeed::siteChanged()
{
    // apply reads the site from the console's settings afresh, so a new name reaches the center.
    apply();
}

void AlertFeed::save(const AlertSettings &settings, const std::optional<QString> &password)
{
    // save does not call apply here; the center gets new values only through the account's changed
    // signal.
    m_account.save(settings, password);
}

void AlertFeed::apply()
{
    m_center.apply(m_account.settings(), m_account.password(), m_console.settings().site());
}
