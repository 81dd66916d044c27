#include "i18n/LanguageSwitcher.h"

#include "common/VarnelError.h"
#include "i18n/LanguageFile.h"
#include "i18n/LanguageList.h"
#include "i18n/TranslationRegistry.h"

using namespace Qt::StringLiterals;

namespace {

const QString kEnglishCaption = u"English"_s;
const QString kBulgarianCaption = u"Bulgarian"_s;

} // namespace

LanguageSwitcher::LanguageSwitcher(const LanguageList &languages,
                                   const TranslationRegistry &registry, QObject *parent)
    : QObject(parent)
    , m_languages(languages)
    , m_registry(registry)
    , m_currentId(LanguageList::kBuiltInId)
{
}

void LanguageSwitcher::selectLanguage(int index)
{
    const LanguageList::Language target = m_languages.at(index);
    if (target.path.isEmpty()) {
        if (m_currentId == LanguageList::kBuiltInId)
            return;
        m_currentId = LanguageList::kBuiltInId;
        m_registry.apply(nullptr);
    } else {
        // The file is read again on every selection; a failure leaves everything as it was.
        const LanguageFile file = LanguageFile::load(target.path);
        if (m_currentId == target.id)
            return;
        m_currentId = target.id;
        m_registry.apply(&file);
    }
    emit languageApplied(m_currentId);
}

LanguageSwitcher::Choice LanguageSwitcher::chooseAtStartup(bool languageFlag)
{
    if (!languageFlag || !m_languages.hasRegisteredFiles())
        return chooseBuiltIn();
    try {
        selectLanguage(1);
    } catch (const VarnelError &e) {
        Choice choice = chooseBuiltIn();
        choice.error = e.message();
        return choice;
    }
    return {true, kBulgarianCaption, {}};
}

LanguageSwitcher::Choice LanguageSwitcher::switchLanguage(bool languageFlag)
{
    const bool flag = !languageFlag;
    if (!flag || !m_languages.hasRegisteredFiles())
        return chooseBuiltIn();
    try {
        selectLanguage(1);
    } catch (const VarnelError &e) {
        // The flag stays inverted and the caption as it was.
        return {flag, std::nullopt, e.message()};
    }
    return {flag, kBulgarianCaption, {}};
}

LanguageSwitcher::Choice LanguageSwitcher::chooseBuiltIn()
{
    selectLanguage(0);
    return {false, kEnglishCaption, {}};
}
