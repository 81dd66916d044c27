#pragma once

#include "common/Table.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

class DeviceTables;
class MessageCatalogue;

// The Battery problem list: every device with a low-battery report not yet restored (Battery
// cell not 0), in Device table order, with the battery status text and whether it blinks.
class BattProblems final : public QObject
{
    Q_OBJECT

public:
    static constexpr int kRenumberDelayMs = 250;

    BattProblems(DeviceTables &devices, const MessageCatalogue &messages,
                 QObject *parent = nullptr);

    // The list with its numbers brought up to date; a view bound to it sees them within
    // kRenumberDelayMs of the last change.
    Table &table();
    int BatteryProblemsCount() const { return m_count; }
    // Text of lblBattStatus as of the last rebuild; it blinks while there are problems.
    QString statusText() const { return m_statusText; }
    bool blinking() const { return m_count > 0; }

    // Rebuilds the list, the count and the status from the Device table.
    void CheckBattProblems();
    // Brings the list up to date after the Battery cell of deviceRow was written: one row in,
    // out or changed, at the cost of that row. revisionBefore is the Device table's revision
    // before the write; when the table had changed in other ways since the list was last
    // brought up to date, the list is rebuilt instead.
    void batteryMarked(int deviceRow, quint64 revisionBefore);
    // Words the status again in the current language, the list untouched.
    void retranslateStatus();
    // "Изтриване": clears the battery problem of the list's current row, rebuilds the list and
    // saves the Device table. Does nothing for a row without a phone or whose device is gone.
    void deleteCurrentProblem();

signals:
    void statusChanged(const QString &text, bool blinking);

private:
    // Column 0 of the list rows from t on, at once or with the next renumbering: each row in or
    // out of a long list would otherwise renumber every row below it.
    void renumberFrom(int t);
    void renumberLater(int t);
    void renumberNow();

    DeviceTables &m_devices;
    const MessageCatalogue &m_messages;
    Table m_table;
    int m_count = 0;
    QString m_statusText;
    // The Device table row of each list row, ascending, and the Device table's revision they
    // reflect.
    QList<int> m_deviceRows;
    std::optional<quint64> m_seenRevision;
    // The first list row whose number is out of date, or 0.
    int m_renumberFrom = 0;
    QTimer m_renumberTimer;
};
