/*
 * Keeps Qt's Bulgarian translator installed only while the built-in language is in force and
 * removes it under any other language. m_installed records whether the application currently holds
 * the translator, so no call installs or removes it twice.
 */
#include "i18n/QtOwnTexts.h"

#include "i18n/LanguageList.h"

#include <QCoreApplication>
#include <QLibraryInfo>

QtOwnTexts::QtOwnTexts(QString translationsDir, QObject *parent)
    : QObject(parent)
    , m_dir(std::move(translationsDir))
{
}

QtOwnTexts::~QtOwnTexts()
{
    if (m_installed)
        QCoreApplication::removeTranslator(&m_translator);
}

QString QtOwnTexts::defaultDir()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

void QtOwnTexts::follow(int languageId)
{
    const bool bulgarian = languageId == LanguageList::kBuiltInId;
    if (bulgarian && !m_installed) {
        // Read once; a missing or unreadable file leaves Qt's English in place.
        if (!m_loaded)
            m_loaded = m_translator.load(kBulgarianFile, m_dir);
        // m_loaded stays false after a failed load, so each later call with the built-in language
        // tries the file again.
        if (m_loaded)
            m_installed = QCoreApplication::installTranslator(&m_translator);
    } else if (!bulgarian && m_installed) {
        QCoreApplication::removeTranslator(&m_translator);
        m_installed = false;
    }
}
