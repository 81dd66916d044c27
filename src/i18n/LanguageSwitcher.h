#pragma once

#include <QObject>
#include <QString>

#include <optional>

class LanguageList;
class TranslationRegistry;

// Which language is in force, and the choices of the language button and of start-up. It asks
// nothing of the settings or the windows: the language flag goes in, the new flag and the
// button's caption come out, and the window stores them.
class LanguageSwitcher final : public QObject
{
    Q_OBJECT

public:
    struct Choice
    {
        bool languageFlag = false;
        // The language button's new caption; none when it stays as it was.
        std::optional<QString> buttonCaption;
        // The text to report: a failure, or the broken escapes of a file applied all the same;
        // empty when there is nothing to tell.
        QString error;
    };

    LanguageSwitcher(const LanguageList &languages, const TranslationRegistry &registry,
                     QObject *parent = nullptr);

    int currentId() const { return m_currentId; }

    // Makes the language at index current and applies it to every list. A registered file is
    // read in full first; when that fails, VarnelError is thrown and nothing changes. Selecting
    // the language already in force re-applies nothing. Returns what is to be told of a file
    // applied with faults (its name and the lines), else an empty text.
    QString selectLanguage(int index);

    // Right after the language files are registered, with the flag read from the settings.
    // A file that fails to load is reported and the built-in language stays in force.
    Choice chooseAtStartup(bool languageFlag);

    // The language button: flag is the flag before the press.
    Choice switchLanguage(bool languageFlag);

signals:
    void languageApplied(int languageId);

private:
    Choice chooseBuiltIn();

    const LanguageList &m_languages;
    const TranslationRegistry &m_registry;
    int m_currentId;
};
