#pragma once

#include <QStringList>

#include <functional>

class MessageCatalogue;
class PortCatalogue;
class Settings;

// The settings window's logic, without the window: filling and selecting the port list and
// applying the values on OK.
class SettingsPanel final
{
public:
    // Lists the serial ports present, each entry ending with "(COMn)"; may throw VarnelError.
    using PortLister = std::function<QStringList()>;

    SettingsPanel(Settings &settings, PortLister ports);

    // The catalogue's present ports, each named with what it is: "<device> — <kind> (COMn)",
    // e.g. "/dev/ttyS0 — сериен порт (COM1)" or "/dev/pts/3 — връзка към симулатор (COM3)", the
    // kind in the language in force. Both must outlive the lister.
    static PortLister presentPortsOf(const PortCatalogue &catalogue,
                                     const MessageCatalogue &messages);

    // Fills the port list and selects the first entry naming the current port, else entry 0.
    void fillPortList();
    // Replaces the entries of the port list; the text shown stays.
    void EnumerateCOMPorts();
    // Takes the port number from the port box. Writes nothing to the settings file: the
    // caller saves.
    void apply();

    // The port number in an entry such as "USB Serial Port (COM7)": the text after the last
    // "(" less three characters and the last one, read as a decimal integer, else 0.
    static quint16 portNumberFromText(const QString &text);

private:
    Settings &m_settings;
    PortLister m_ports;
};
