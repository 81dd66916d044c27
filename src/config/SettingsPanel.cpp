/*
 * Builds and reads the settings window's port list. A lister, usually the one from presentPortsOf,
 * returns entries that end in "(COMn)". fillPortList refreshes the list through EnumerateCOMPorts
 * and selects the entry for Settings::comNumber. apply reads the chosen text back into comNumber
 * through portNumberFromText.
 */
#include "config/SettingsPanel.h"

#include "config/Settings.h"
#include "i18n/MessageCatalogue.h"
#include "modem/PortCatalogue.h"

using namespace Qt::StringLiterals;

SettingsPanel::SettingsPanel(Settings &settings, PortLister ports)
    : m_settings(settings)
    , m_ports(std::move(ports))
{
}

SettingsPanel::PortLister SettingsPanel::presentPortsOf(const PortCatalogue &catalogue,
                                                        const MessageCatalogue &messages)
{
    // The catalogue and messages are captured by reference and read at each call, so every fill
    // lists the ports present at that moment, with kind names in the language then in force.
    return [&catalogue, &messages] {
        QStringList names;
        for (const PortCatalogue::Entry &entry : catalogue.presentPorts()) {
            QString kind;
            switch (entry.kind) {
            case PortCatalogue::Kind::Simulator:
                kind = messages.text(u"lblstrPortSimulator");
                break;
            case PortCatalogue::Kind::Link:
                kind = messages.text(u"lblstrPortLink");
                break;
            case PortCatalogue::Kind::Serial:
                kind = messages.text(u"lblstrPortSerial");
                break;
            }
            // Simulator entries never get the description; the other kinds get it after ", ".
            if (!entry.description.isEmpty() && entry.kind != PortCatalogue::Kind::Simulator)
                kind += u", "_s + entry.description;
            if (!entry.mayOpen)
                kind += u", "_s + messages.text(u"lblstrPortNoAccess");
            // The two-argument arg fills %1 and %2, then the last arg fills %3: device
            // "/dev/ttyS0", kind "serial port", number 1 give "/dev/ttyS0 — serial port (COM1)".
            names.append(u"%1 — %2 (COM%3)"_s.arg(entry.device, kind).arg(entry.number));
        }
        return names;
    };
}

void SettingsPanel::fillPortList()
{
    EnumerateCOMPorts();
    // The closing parenthesis keeps port 1 from matching "(COM12)".
    const QString wanted = u"(COM%1)"_s.arg(m_settings.comNumber);
    const QStringList &entries = m_settings.portList();
    // Stays 0 when no entry matches or the list is empty.
    int index = 0;
    for (int i = 0; i < entries.size(); ++i) {
        if (entries[i].contains(wanted)) {
            index = i;
            break;
        }
    }
    m_settings.setComIndex(index);
}

void SettingsPanel::EnumerateCOMPorts()
{
    // Without a source of ports the list stays as it is.
    if (!m_ports)
        return;
    m_settings.setPortList({});
    m_settings.setPortList(m_ports());
}

void SettingsPanel::apply()
{
    m_settings.comNumber = portNumberFromText(m_settings.portText());
}

quint16 SettingsPanel::portNumberFromText(const QString &text)
{
    // The last "(" opens the port group: friendly names such as "Intel(R) ... (COM3)" have
    // parentheses of their own.
    QString rest = text.mid(text.lastIndexOf(u'(') + 1);
    // Traced: "USB Serial Port (COM7)" leaves "COM7)", then "7)", then "7", giving 7. Text with no
    // "(" is taken whole, so "abc" ends empty and gives 0.
    rest.remove(0, 3);
    rest.chop(1);
    bool ok = false;
    const int number = rest.toInt(&ok, 10);
    return ok ? static_cast<quint16>(number) : 0;
}
