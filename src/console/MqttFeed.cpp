/*
 * Runs the site's publisher to an MQTT broker with the settings and password held by an account
 * backed by a secret store. start loads the account, and each changed signal from it restarts the
 * publisher only when settings or password differ from those last used, then retries any
 * connection test that is waiting. The publisher is given a site state built from the console's
 * link, modem, problem counts, test times and supervision loss, together with per-device fault
 * marks from the follow-up book, which are refreshed whenever the book changes. Connection tests
 * go through a separate probe and are answered in the operator's words through testAnswered.
 */
#include "console/MqttFeed.h"

#include "config/IniFile.h"
#include "console/Console.h"
#include "mqtt/MqttMessages.h"

using namespace Qt::StringLiterals;

namespace {

QString brokerOf(const MqttSettings &settings)
{
    // For example, host " abc " and port 1883 give "abc:1883".
    return settings.host.trimmed() + u':' + QString::number(settings.port);
}

QString wordOf(FaultState state)
{
    switch (state) {
    case FaultState::Open:
        return u"open"_s;
    case FaultState::Acknowledged:
        return u"acknowledged"_s;
    case FaultState::ActionRecorded:
        return u"action"_s;
    case FaultState::Closed:
        break;
    }
    // Closed gives an empty word; faultMarksOf skips closed faults, so it never asks for one.
    return {};
}

// Each device with an unclosed fault: the one least far along, with the last thing written of
// it; a note only a person wrote.
FaultMarks faultMarksOf(const FollowUpBook &book)
{
    FaultMarks marks;
    QHash<QString, FaultState> least;
    // FaultState is compared by its order. For a phone with both an Acknowledged and an Open
    // fault, the mark is "open". On a tie, the first fault seen is kept. Faults with no phone,
    // such as a lost link or a device known only by its row, get no mark.
    for (const int id : book.faults()) {
        const QString &phone = book.openingOf(id).phone;
        const FaultState state = book.stateOf(id);
        if (state == FaultState::Closed || phone.isEmpty() ||
            (least.contains(phone) && least.value(phone) <= state))
            continue;
        least.insert(phone, state);
        const FollowUpEntry &last = book.lastOf(id);
        // An entry with no name is the console's own, so its text does not become the note.
        marks.insert(phone, {wordOf(state), last.who.isEmpty() ? QString() : last.text});
    }
    return marks;
}

} // namespace

MqttFeed::MqttFeed(Console &console, QObject *parent)
    : QObject(parent)
    , m_console(console)
    , m_file(console.settingsFile().fileName())
    , m_secrets(u"varnel"_s, console.paths().secretsDir,
                console.paths().secretService ? SecretStore::Backend::Keychain
                                              : SecretStore::Backend::File)
    , m_account(m_file, m_secrets, console.operatorChannel(), console.messages())
{
    // m_inForce starts empty, so the first change always starts the publisher. The waiting test is
    // retried afterwards, because it may have been waiting for the stored password.
    connect(&m_account, &SecretAccountBase::changed, this, [this] {
        const InForce now{m_account.settings(), m_account.password()};
        if (now != m_inForce) {
            m_inForce = now;
            restart();
        }
        tryWaitingTest();
    });
    connect(&console.followUp(), &FollowUpFeed::changed, this, [this] {
        // While no publisher exists, nothing needs the marks: restart sets them itself when it
        // creates one.
        if (m_publisher)
            m_publisher->setFaultMarks(faultMarksOf(m_console.followUp().book()));
    });
    connect(&m_probe, &MqttProbe::answered, this, [this](MqttFault fault) {
        const MessageCatalogue &messages = m_console.messages();
        // On success the text is the catalogue's label followed by "host:port".
        emit testAnswered(fault == MqttFault::None
                              ? messages.text(u"lblstrMqttReached") + m_probedBroker
                              : MqttMessages::fault(messages, fault, m_probedBroker));
    });
}

MqttFeed::~MqttFeed() = default;

void MqttFeed::start()
{
    // restart returns early while this flag is false, so it is set before the account is loaded
    // and its changes can start the publisher.
    m_running = true;
    m_account.load();
}

void MqttFeed::restart()
{
    if (!m_running)
        return;
    // The old publisher is ended first. If the new settings turn publishing off, or have a
    // problem, nothing publishes afterwards.
    if (m_publisher) {
        m_publisher->stop();
        m_publisher.reset();
    }
    const MqttSettings &mqtt = m_account.settings();
    if (!mqtt.enabled)
        return;
    if (const MqttSettings::Problem problem = mqtt.problem();
        problem != MqttSettings::Problem::None) {
        m_console.operatorChannel().report(MqttMessages::problem(m_console.messages(), problem));
        return;
    }
    // Until the store has answered; its answer calls again.
    if (!m_account.password())
        return;
    m_publisher = std::make_unique<SitePublisher>(
        mqtt, m_console.settings().site(),
        [this] { return m_account.password().value_or(QString()); }, m_console.eventLog(),
        m_console.deviceTables(), m_console.messages(), m_console.operatorChannel());
    m_publisher->setState(siteState());
    m_publisher->setFaultMarks(faultMarksOf(m_console.followUp().book()));
    m_publisher->start();
}

bool MqttFeed::save(const MqttSettings &settings, const std::optional<QString> &password)
{
    if (const MqttSettings::Problem problem = settings.problem();
        problem != MqttSettings::Problem::None) {
        m_console.operatorChannel().report(MqttMessages::problem(m_console.messages(), problem));
        return false;
    }
    m_account.save(settings, password);
    return true;
}

void MqttFeed::testConnection(const MqttSettings &settings, const std::optional<QString> &password)
{
    // A host is wanted for the test even while publishing is off.
    MqttSettings tried = settings;
    // A copy is checked, so the caller's values stay as they were.
    tried.enabled = true;
    if (const MqttSettings::Problem problem = tried.problem();
        problem != MqttSettings::Problem::None) {
        emit testAnswered(MqttMessages::problem(m_console.messages(), problem));
        return;
    }
    m_probedBroker = brokerOf(settings);
    // Only one test waits at a time: a new one replaces the waiting test and its typed password.
    m_waitingTest = settings;
    m_typedForTest = password;
    tryWaitingTest();
}

void MqttFeed::tryWaitingTest()
{
    // Without a typed password the stored one is tried, once the store has answered.
    if (!m_waitingTest || (!m_typedForTest && !m_account.password()))
        return;
    // A typed password is used even when it is empty; only an absent one falls back to the stored
    // password.
    const QString password = m_typedForTest ? *m_typedForTest : *m_account.password();
    m_probe.start(m_waitingTest->connection(password));
    // Cleared once started, so the account's next changed signal does not start the same test
    // again.
    m_waitingTest.reset();
    m_typedForTest.reset();
}

void MqttFeed::publishState()
{
    if (m_publisher)
        m_publisher->setState(siteState());
}

void MqttFeed::stop()
{
    m_running = false;
    // The publisher is stopped but kept; with m_running false, restart does not create another.
    if (m_publisher)
        m_publisher->stop();
}

SiteState MqttFeed::siteState() const
{
    Console &c = m_console;
    const ModemLink &link = c.link();
    SiteState state;
    // An open port gives Connected; otherwise reconnecting gives Lost, and anything else gives
    // Disconnected.
    state.link = link.isOpen()         ? SiteState::Link::Connected
                 : link.reconnecting() ? SiteState::Link::Lost
                                       : SiteState::Link::Disconnected;
    // GSM is ready only while the port is also open.
    const bool ready = c.modemState().gsmReady() && link.isOpen();
    state.gsmStatus = c.messages().text(ready ? u"lblstrGSMStatusOk" : u"lblstrGSMStatusFail");
    state.gsmReady = ready;
    state.gsmStatusCode = c.modemState().GSMStatus();
    // "RSSI : " and the two characters the controller sent.
    bool known = false;
    // For example, "RSSI : 17" gives 17. Text with no ':' or with no number after it gives -1.
    const int rssi = c.modemState().rssiText().section(u':', 1).trimmed().toInt(&known);
    state.rssi = known ? rssi : -1;
    state.commProblems = c.commProblems().TroubleDevices();
    state.batteryProblems = c.battProblems().BatteryProblemsCount();
    state.lastTest = c.settings().lastAlarm;
    state.nextTest = c.settings().nextAlarm;
    state.testing = c.periodicTest().PeriodicTestStarted();
    // When there is no loss, the two loss fields keep their defaults.
    if (const SupervisionLoss &loss = c.alerts().supervisionLoss(); loss.isLost()) {
        state.supervisionLostSince = loss.since();
        state.supervisionLostReason = SupervisionLoss::nameOf(loss.reason());
    }
    return state;
}
