/*
 * Keeps one owned TranslationList per section, found by a linear scan ignoring letter case; list()
 * creates a missing one, find() returns null instead, and apply() passes the file to each list in
 * creation order.
 */
#include "i18n/TranslationRegistry.h"

TranslationList &TranslationRegistry::list(const QString &section)
{
    for (const auto &l : m_lists) {
        if (l->section().compare(section, Qt::CaseInsensitive) == 0)
            return *l;
    }
    m_lists.push_back(std::make_unique<TranslationList>(section));
    return *m_lists.back();
}

const TranslationList *TranslationRegistry::find(QStringView section) const
{
    for (const auto &l : m_lists) {
        if (l->section().compare(section, Qt::CaseInsensitive) == 0)
            return l.get();
    }
    return nullptr;
}

void TranslationRegistry::apply(const LanguageFile *file) const
{
    for (const auto &l : m_lists)
        l->apply(file);
}
