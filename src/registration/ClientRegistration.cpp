#include "registration/ClientRegistration.h"

#include "common/OperatorChannel.h"
#include "common/VarnelError.h"
#include "i18n/MessageCatalogue.h"
#include "modem/ModemSender.h"
#include "modem/ModemState.h"
#include "registration/ClientTables.h"

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPhoneLength = 10;

// The masked phone field reads unfilled positions as blanks: only ten digits make a number.
bool isWholePhone(const QString &phone)
{
    return phone.size() == kPhoneLength && std::all_of(phone.cbegin(), phone.cend(), [](QChar c) {
               return c >= u'0' && c <= u'9';
           });
}

} // namespace

ClientRegistration::ClientRegistration(ClientTables &tables, ModemSender &sender,
                                       const ModemState &modem, const MessageCatalogue &messages,
                                       OperatorChannel &operatorChannel,
                                       std::function<qint64()> secondsCounter, int pollInterval,
                                       QObject *parent)
    : QObject(parent)
    , m_tables(tables)
    , m_sender(sender)
    , m_modem(modem)
    , m_messages(messages)
    , m_operator(operatorChannel)
    , m_secondsCounter(std::move(secondsCounter))
{
    m_timer.setInterval(pollInterval);
    connect(&m_timer, &QTimer::timeout, this, &ClientRegistration::poll);
}

std::optional<QString> ClientRegistration::failedCheck(const QString &name,
                                                       const QString &phone) const
{
    if (!m_modem.portOpen())
        return u"lblPortNotOpen"_s;
    if (name.trimmed().isEmpty())
        return u"lblNameFail"_s;
    if (!isWholePhone(phone))
        return u"lblPhoneFail"_s;
    if (m_tables.hasClientPhone(phone))
        return u"lblPhoneExists"_s;
    return std::nullopt;
}

bool ClientRegistration::start(const QString &name, const QString &phone)
{
    if (const auto holder = failedCheck(name, phone)) {
        m_operator.report(m_messages.text(*holder));
        return false;
    }
    // A vanished port is reported by the send path itself; the wait still runs and fails.
    m_sender.SendDataToModem(u"SR#"_s + phone);
    m_pending = Request{name, phone};
    m_done = false;
    m_intv = 0;
    m_secs = 0;
    m_position = 0;
    // The timer runs before anyone hears of the wait: a listener may open a modal dialog.
    m_timer.start();
    emit progressStarted(name);
    return true;
}

void ClientRegistration::poll()
{
    if (!isWaiting())
        return;
    const qint64 counter = m_secondsCounter();
    if (counter == static_cast<qint64>(m_secs))
        return;
    m_secs = static_cast<qint32>(counter);
    if (m_done) {
        finish(Outcome::Done);
    } else if (m_intv > kMaxCountedSeconds) {
        ++m_intv;
        finish(Outcome::Failed);
        m_operator.report(m_messages.text(u"lblRegFail"));
    } else {
        m_position = std::min(m_position + kBarStep, kBarEnd);
        ++m_intv;
        emit progressChanged(m_position);
    }
}

void ClientRegistration::cancel()
{
    if (isWaiting())
        finish(Outcome::Cancelled);
}

void ClientRegistration::finish(Outcome outcome)
{
    m_timer.stop();
    emit finished(outcome);
}

bool ClientRegistration::AddRegister(const QString &phone, QString &name)
{
    if (!m_pending || m_pending->phone != phone)
        return false;
    const Request request = *std::exchange(m_pending, std::nullopt);
    m_done = true;
    if (m_tables.hasClientPhone(phone))
        return false;
    m_tables.addClient(request.name, request.phone);
    name = request.name;
    m_tables.AddToDevices();
    // The answer may come long after the client window was closed, when nothing else would
    // save the new client before the next start drops its device.
    m_tables.SaveClients();
    return true;
}
