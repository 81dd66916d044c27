#pragma once

#include <QDialog>

class ModemState;
class QLabel;
class TranslationList;

// The information window: the program's name and version, and the versions the controller
// reported. Shown modally; OK closes it.
class TInfoForm final : public QDialog
{
    Q_OBJECT

public:
    explicit TInfoForm(const ModemState &state, QWidget *parent = nullptr);

    void registerTranslations(TranslationList &list);
    // The folder that holds the settings, tables and archives in use.
    void showDataFolder(const QString &folder);

    QLabel *RzLabel1() const { return m_name; }
    QLabel *lblModemVersion() const { return m_modemVersion; }
    QLabel *lblGSMVersion() const { return m_gsmVersion; }

private:
    // A reported version under the prefix of the language in force ("Модем:" → "Modem:").
    struct Version
    {
        QLabel *label;
        const QString &(ModemState::*reported)() const;
        QString builtInPrefix;
        QString prefix;
    };
    void showVersion(const Version &version);

    const ModemState &m_state;
    QLabel *m_name;
    QLabel *m_modemVersion;
    QLabel *m_gsmVersion;
    QLabel *m_dataFolder;
    Version m_versions[2];
};
