#pragma once

#include "common/Table.h"

#include <QObject>
#include <QString>

class DeviceTables;
class MessageCatalogue;

// The Problem list: every device whose last test failed (Status cell a positive Unix time), in
// Device table order, with the communication status text above it. Rebuilt whole, never edited.
class CommProblems final : public QObject
{
    Q_OBJECT

public:
    CommProblems(DeviceTables &devices, const MessageCatalogue &messages,
                 QObject *parent = nullptr);

    Table &table() { return m_table; }
    const Table &table() const { return m_table; }
    int TroubleDevices() const { return m_troubleDevices; }
    // Text of lblComTrouble as of the last rebuild, in the language then in force.
    QString statusText() const { return m_statusText; }

    // Start-up: a Device table without any device gives an empty list; otherwise nothing changes
    // until the first rebuild.
    void prepare();
    // Rebuilds the list, TroubleDevices and the status text from the Device table.
    void AddDeviceToProblems();
    // Words the status again in the current language, the list untouched.
    void retranslateStatus();
    // Numbers the data rows 1, 2, ...
    void CheckProblems();
    // First list row whose phone equals phone exactly; num is 0 on a miss.
    bool IsPhoneInTroubles(const QString &phone, int &num) const;

signals:
    void statusChanged(const QString &text);

private:
    void clearToOneRow(bool keepNumber);

    DeviceTables &m_devices;
    const MessageCatalogue &m_messages;
    Table m_table;
    int m_troubleDevices = 0;
    QString m_statusText;
};
