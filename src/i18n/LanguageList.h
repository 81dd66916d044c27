#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The languages the operator can switch to: index 0 is the built-in language (ID 1033), each
// further index a registered language file, in the order of registration.
class LanguageList final
{
public:
    static constexpr int kBuiltInId = 1033;

    struct Language
    {
        int id = 0;
        QString path; // empty for the built-in language
    };

    LanguageList();

    int count() const { return int(m_languages.size()); }
    // The language at index, or the built-in language for an index out of range.
    Language at(int index) const;
    bool hasRegisteredFiles() const { return m_languages.size() > 1; }

    // Registers a file under its language ID. ID 0 (missing or not an integer) and the built-in
    // ID register nothing; an ID already registered keeps its position and takes the new file.
    bool registerFile(int id, const QString &path);

    // Registers every "*.lng" file directly in dir by its "LANGID" parameter, in name order.
    // Files that cannot be read are skipped; the returned texts report them.
    QStringList registerDirectory(const QString &dir);

private:
    QList<Language> m_languages;
};
