#pragma once

#include <QStringList>

#include <functional>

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

    // The display names of the catalogue's present ports; the catalogue must outlive the lister.
    static PortLister presentPortsOf(const PortCatalogue &catalogue);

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
