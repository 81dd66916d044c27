/*
 * Keeps the switchable languages as an ordered list whose first entry is always the built-in
 * language. A directory scan reads only the parameters of each file and registers the file under
 * its language ID.
 */
#include "i18n/LanguageList.h"

#include "common/VarnelError.h"
#include "i18n/LanguageFile.h"

#include <QDir>

using namespace Qt::StringLiterals;

// Seeding index 0 keeps the list non-empty, so at() can always fall back to first().
LanguageList::LanguageList()
    : m_languages{{kBuiltInId, QString()}}
{
}

LanguageList::Language LanguageList::at(int index) const
{
    if (index < 0 || index >= m_languages.size())
        return m_languages.first();
    return m_languages[index];
}

bool LanguageList::registerFile(int id, const QString &path)
{
    if (id == 0 || id == kBuiltInId)
        return false;
    // The scan starts at 1, so the built-in entry is never overwritten.
    for (qsizetype i = 1; i < m_languages.size(); ++i) {
        if (m_languages[i].id == id) {
            m_languages[i].path = path;
            return true;
        }
    }
    m_languages.append({id, path});
    return true;
}

QStringList LanguageList::registerDirectory(const QString &dir)
{
    QStringList errors;
    const QDir directory(dir);
    // Name order, letter case ignored, so the later of two files with one ID is predictable.
    const QStringList names =
        directory.entryList({u"*.lng"_s}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : names) {
        const QString path = directory.filePath(name);
        try {
            // A file without a usable LANGID gives ID 0 and is skipped without any report; only
            // read failures reach errors.
            registerFile(LanguageFile::loadParameters(path).languageId(), path);
        } catch (const VarnelError &e) {
            errors.append(e.message());
        }
    }
    return errors;
}
