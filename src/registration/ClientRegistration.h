#pragma once

#include "supervision/Registrar.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class ClientTables;
class MessageCatalogue;
class OperatorChannel;
class ModemSender;
class ModemState;

// One registration exchange: the checks and the "SR#" request, the wait polled once a second
// against the system tick counter, and the registration SMS that ends it (AddRegister).
//
// The wait is shown by the client window; this object only reports it through signals.
class ClientRegistration final : public QObject, public Registrar
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClientRegistration)

public:
    enum class Outcome { Done, Failed, Cancelled };
    Q_ENUM(Outcome)

    static constexpr int kPollInterval = 1000; // ms
    static constexpr int kBarStep = 2;
    static constexpr int kBarEnd = 100;
    // Counted seconds after which the wait fails: the bar is full at the 50th, failure at 52nd.
    static constexpr qint32 kMaxCountedSeconds = 50;

    // secondsCounter reads the system tick counter, which rises by one each second.
    ClientRegistration(ClientTables &tables, ModemSender &sender, const ModemState &modem,
                       const MessageCatalogue &messages, OperatorChannel &operatorChannel,
                       std::function<qint64()> secondsCounter, int pollInterval = kPollInterval,
                       QObject *parent = nullptr);

    // Runs the four checks in order; the first that fails reports its message and nothing else
    // happens. Otherwise sends the request and starts the wait. Returns whether it did.
    bool start(const QString &name, const QString &phone);

    // One poll of the wait; only a poll that sees a new tick counter value counts.
    void poll();

    // Ends the wait without a message; the request stays pending, so a later answer still
    // registers the client.
    void cancel();

    // A registration SMS from phone (national form). Only the phone of the pending request may
    // register: any other sender changes nothing. Returns true when it added the client and
    // gives in name the text to record for it. The Client table is saved at once; a failed
    // save is reported to the operator and the client stays registered.
    bool AddRegister(const QString &phone, QString &name) override;

    bool isWaiting() const { return m_timer.isActive(); }
    qint32 Intv() const { return m_intv; }
    int position() const { return m_position; }

signals:
    // The wait has begun; text names the client being registered.
    void progressStarted(const QString &text);
    void progressChanged(int position);
    void finished(ClientRegistration::Outcome outcome);

private:
    struct Request
    {
        QString name;
        QString phone;
    };

    std::optional<QString> failedCheck(const QString &name, const QString &phone) const;
    void finish(Outcome outcome);

    ClientTables &m_tables;
    ModemSender &m_sender;
    const ModemState &m_modem;
    const MessageCatalogue &m_messages;
    // Where a failed check or registration is reported.
    OperatorChannel &m_operator;
    std::function<qint64()> m_secondsCounter;
    QTimer m_timer;
    std::optional<Request> m_pending;
    bool m_done = false;
    qint32 m_secs = 0;
    qint32 m_intv = 0;
    int m_position = 0;
};
