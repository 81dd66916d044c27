#include "console/AlertFeed.h"

#include "console/Console.h"

#include <QDir>

using namespace Qt::StringLiterals;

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
{
    connect(&m_account, &SecretAccountBase::changed, this, &AlertFeed::apply);
    connect(&console.operatorChannel(), &OperatorChannel::reported, &m_center,
            &AlertCenter::onOperatorReported);
    connect(&console.eventLog(), &EventLog::entryRecorded, &m_center,
            &AlertCenter::onEventRecorded);
    connect(&console.periodicTest(), &PeriodicTest::concluded, &m_center,
            &AlertCenter::onTestConcluded);
    connect(&console.link(), &ModemLink::portLost, &m_center, &AlertCenter::onPortLost);
    connect(&console.link(), &ModemLink::connectionShown, &m_center,
            &AlertCenter::onConnectionShown);
    // The port's log ("APRO.LOG") keeps the message that waited a day.
    connect(&m_center, &AlertCenter::overdueNoted, this,
            [this](const QString &text) { m_console.link().noteInLog(text); });
}

void AlertFeed::start()
{
    m_account.load();
    m_center.start();
}

void AlertFeed::siteChanged()
{
    apply();
}

void AlertFeed::save(const AlertSettings &settings, const std::optional<QString> &password)
{
    m_account.save(settings, password);
}

void AlertFeed::apply()
{
    m_center.apply(m_account.settings(), m_account.password(), m_console.settings().site());
}
