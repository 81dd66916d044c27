#pragma once

#include <QDir>
#include <QList>
#include <QString>

// Maps port numbers to serial devices. On Linux port n is the device that
// "<program dir>/ports/COM<n>" links to (the operator's stable mapping, also how the simulated
// controller attaches), otherwise COM1-32 are ttyS0-31, COM33-64 ttyUSB0-31 and COM65-96
// ttyACM0-31. On Windows port n is simply COM<n>.
class PortCatalogue final
{
public:
    // What stands behind a port number, so that a real UART and a simulator can be told apart.
    enum class Kind {
        Serial,    // its fixed default, a serial device of the machine
        Link,      // a ports/COM<n> link to a device
        Simulator, // a ports/COM<n> link to a pseudo-terminal: a simulated controller
    };

    struct Entry
    {
        int number = 0;
        QString device;
        // "description (COMn)", as the settings window lists it.
        QString displayName;
        Kind kind = Kind::Serial;
        // The system's description of the device, when it has one.
        QString description;
        // Whether this user may open it for reading and writing (not, when outside its group).
        bool mayOpen = true;
    };

    // The fixed defaults live in devDir and are told apart from absent UARTs through sysTtyDir.
    explicit PortCatalogue(QDir programDir, QString sysTtyDir = QStringLiteral("/sys/class/tty"),
                           QString devDir = QStringLiteral("/dev"));

    // Empty when n maps to no device.
    QString devicePath(int n) const;
    // Whether port n exists, whether or not someone has it open; never opens it.
    bool PortPresent(int n) const;

    // Where port n is looked up: its ports/COM<n> link when there is one, else its fixed
    // default; empty when n maps to nothing. A lost port is looked for again only there.
    QString lookupPath(int n) const;
    // The device a lookup path leads to now (a link is followed), and whether it is present.
    QString deviceAt(const QString &lookup) const;
    bool presentAt(const QString &lookup) const;
    // Whether this user may open the device for reading and writing: false only when the
    // system refuses it for permission, the usual case outside group "dialout".
    static bool mayOpen(const QString &device);
    // The present ports in ascending number, for EnumerateCOMPorts.
    QList<Entry> presentPorts() const;

private:
    QString linkPath(int n) const;
    bool isRealUart(const QString &device) const;
    QList<int> candidates() const;

    QDir m_programDir;
    QString m_sysTtyDir;
    QString m_devDir;
};
