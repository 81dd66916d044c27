#pragma once

#include "i18n/TranslationList.h"

#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

class LanguageFile;

// Every window's translation list, by section name (letter case ignored). Windows and the
// message catalogue add their properties to the list of their section; switching language
// applies one file to all lists at once.
class TranslationRegistry final
{
public:
    // The section's list, created empty on first use. The reference stays valid for the
    // registry's lifetime.
    TranslationList &list(const QString &section);
    const TranslationList *find(QStringView section) const;

    const std::vector<std::unique_ptr<TranslationList>> &lists() const { return m_lists; }

    // Applies the file to every list; a null file restores every built-in value.
    void apply(const LanguageFile *file) const;

private:
    std::vector<std::unique_ptr<TranslationList>> m_lists;
};
