#include "console/LanguageInForce.h"

#include "common/OperatorChannel.h"
#include "config/Settings.h"
#include "i18n/MessageCatalogue.h"
#include "modem/ModemState.h"
#include "supervision/BattProblems.h"
#include "supervision/CommProblems.h"
#include "supervision/EventLog.h"

#include <QLocale>

LanguageInForce::LanguageInForce(Parts parts, QObject *parent)
    : QObject(parent)
    , m_parts(parts)
{
    // The built-in language's until start-up chooses one: the windows shown before it never
    // speak the machine's.
    QLocale::setDefault(QLocale(QLocale::Bulgarian, QLocale::Bulgaria));
}

void LanguageInForce::chooseAtStartup()
{
    apply(m_parts.switcher.chooseAtStartup(m_parts.settings.language));
}

void LanguageInForce::switchLanguage()
{
    // The status text was composed from a holder in the old language; which holder it came
    // from is known only before the switch.
    const QStringView statusHolder = m_parts.modemState.statusHolder(m_parts.messages);
    LanguageSwitcher::Choice choice;
    m_parts.operatorChannel.guarded(
        [&] { choice = m_parts.switcher.switchLanguage(m_parts.settings.language); });
    if (!statusHolder.isEmpty())
        m_parts.modemState.setStatusMsg(m_parts.messages.text(statusHolder));
    // The switch gives the problem labels their design text, which says "no problems"; while
    // there are problems they must go on saying so.
    if (m_parts.battProblems.BatteryProblemsCount() > 0)
        m_parts.battProblems.retranslateStatus();
    if (m_parts.commProblems.TroubleDevices() > 0)
        m_parts.commProblems.retranslateStatus();
    apply(choice);
}

void LanguageInForce::apply(const LanguageSwitcher::Choice &choice)
{
    m_parts.settings.language = choice.languageFlag;
    // Calendars, the status bar's date and the numbers the windows format speak the language
    // in force, not the machine's; Qt carries both locales itself.
    QLocale::setDefault(choice.languageFlag ? QLocale(QLocale::English, QLocale::UnitedKingdom)
                                            : QLocale(QLocale::Bulgarian, QLocale::Bulgaria));
    m_parts.log.setCheckLanguage(choice.languageFlag);
    if (!choice.error.isEmpty())
        m_parts.operatorChannel.report(choice.error);
    if (choice.buttonCaption) {
        m_buttonCaption = *choice.buttonCaption;
        emit buttonCaptionChanged();
    }
}
