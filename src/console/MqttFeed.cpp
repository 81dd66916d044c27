#include "console/MqttFeed.h"

#include "config/IniFile.h"
#include "console/Console.h"
#include "mqtt/MqttMessages.h"

using namespace Qt::StringLiterals;

MqttFeed::MqttFeed(Console &console, QObject *parent)
    : QObject(parent)
    , m_console(console)
{
}

MqttFeed::~MqttFeed() = default;

void MqttFeed::start()
{
    const MqttSettings mqtt = MqttSettings::read(IniFile(m_console.settingsFile().fileName()));
    if (!mqtt.enabled)
        return;
    if (const MqttSettings::Problem problem = mqtt.problem();
        problem != MqttSettings::Problem::None) {
        m_console.operatorChannel().report(MqttMessages::problem(m_console.messages(), problem));
        return;
    }
    // The broker's password joins the alert password's store once that is built; until then
    // only brokers without a password (or with TLS client trust) are reached.
    m_publisher = std::make_unique<SitePublisher>(
        mqtt, m_console.settings().site(), [] { return QString(); }, m_console.eventLog(),
        m_console.deviceTables(), m_console.messages(), m_console.operatorChannel());
    m_publisher->setState(siteState());
    m_publisher->start();
}

void MqttFeed::publishState()
{
    if (m_publisher)
        m_publisher->setState(siteState());
}

void MqttFeed::stop()
{
    if (m_publisher)
        m_publisher->stop();
}

SiteState MqttFeed::siteState() const
{
    Console &c = m_console;
    const ModemLink &link = c.link();
    SiteState state;
    state.link = link.isOpen()         ? SiteState::Link::Connected
                 : link.reconnecting() ? SiteState::Link::Lost
                                       : SiteState::Link::Disconnected;
    const bool ready = c.modemState().gsmReady() && link.isOpen();
    state.gsmStatus = c.messages().text(ready ? u"lblstrGSMStatusOk" : u"lblstrGSMStatusFail");
    // "RSSI : " and the two characters the controller sent.
    bool known = false;
    const int rssi = c.modemState().rssiText().section(u':', 1).trimmed().toInt(&known);
    state.rssi = known ? rssi : -1;
    state.commProblems = c.commProblems().TroubleDevices();
    state.batteryProblems = c.battProblems().BatteryProblemsCount();
    state.lastTest = c.settings().lastAlarm;
    state.nextTest = c.settings().nextAlarm;
    state.testing = c.periodicTest().PeriodicTestStarted();
    return state;
}
