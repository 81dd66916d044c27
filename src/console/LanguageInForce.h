#pragma once

#include "i18n/LanguageSwitcher.h"

#include <QObject>
#include <QString>

class BattProblems;
class CommProblems;
class EventLog;
class MessageCatalogue;
class ModemState;
class OperatorChannel;
class Settings;

// The language in force and what follows from it: the language flag of the settings, the text
// of new Event log entries, the status texts shown, and the language button's caption.
class LanguageInForce final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LanguageInForce)

public:
    struct Parts
    {
        LanguageSwitcher &switcher;
        Settings &settings;
        EventLog &log;
        ModemState &modemState;
        const MessageCatalogue &messages;
        BattProblems &battProblems;
        CommProblems &commProblems;
        OperatorChannel &operatorChannel;
    };

    explicit LanguageInForce(Parts parts, QObject *parent = nullptr);

    // Start-up, once the language files are registered.
    void chooseAtStartup();
    // The language button.
    void switchLanguage();

    const QString &buttonCaption() const { return m_buttonCaption; }

signals:
    void buttonCaptionChanged();

private:
    void apply(const LanguageSwitcher::Choice &choice);

    Parts m_parts;
    QString m_buttonCaption = QStringLiteral("English");
};
