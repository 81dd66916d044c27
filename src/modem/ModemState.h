#pragma once

#include "modem/GsmStatusSource.h"

#include <QObject>
#include <QString>
#include <QStringView>

#include <array>

class MessageCatalogue;

// What the controller and the link last reported, for the main, administrator and information
// windows to show. The setters of the RSSI and version texts signal only real changes;
// statusReported follows every status report so the status labels are redrawn each time.
class ModemState final : public QObject, public GsmStatusSource
{
    Q_OBJECT

public:
    explicit ModemState(QObject *parent = nullptr);

    int GSMStatus() const override { return m_gsmStatus; }
    quint8 ModemFlags() const { return m_modemFlags; }
    const QString &StatusMsg() const { return m_statusMsg; }
    // The holder whose text the status message shows, if it shows one, so that a language
    // switch can show that holder's text in the new language.
    QStringView statusHolder(const MessageCatalogue &messages) const;
    // Caption of RSSIStatusPane: "RSSI : " and the two characters as received.
    const QString &rssiText() const { return m_rssiText; }
    bool portOpen() const override { return m_portOpen; }
    // Texts of lblModemVersion and lblGSMVersion.
    const QString &modemVersion() const { return m_modemVersion; }
    const QString &gsmVersion() const { return m_gsmVersion; }

    // GSM ready means the status byte is exactly 1, not merely bit 0 set.
    bool gsmReady() const { return m_gsmStatus == 1; }

    // Yes/no of the six status indicators (module present, medium lost, GSM fault, SIM fault,
    // PIN rejected, registered). Without a module the other bits mean nothing, so the words are
    // fixed: present and registered no, the four troubles yes.
    static std::array<bool, 6> indicators(quint8 status);

    void setGSMStatus(quint8 status);
    void setModemFlags(quint8 flags);
    void setStatusMsg(const QString &text);
    void setRssiText(const QString &text);
    void setPortOpen(bool open);
    void setModemVersion(const QString &text);
    void setGsmVersion(const QString &text);
    void reportStatus();

signals:
    void rssiTextChanged(const QString &text);
    void modemVersionChanged(const QString &text);
    void gsmVersionChanged(const QString &text);
    void statusReported(quint8 status);

private:
    quint8 m_gsmStatus = 0;
    quint8 m_modemFlags = 0;
    QString m_statusMsg;
    QString m_rssiText;
    bool m_portOpen = false;
    QString m_modemVersion = QStringLiteral("Модем:");
    QString m_gsmVersion = QStringLiteral("GSM:");
};
