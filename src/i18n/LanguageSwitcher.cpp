/*
 * Tracks which language ID is in force and turns the language flag into a selection. Index 0 is
 * the built-in language, and the start-up and button paths only ever select index 1, the first
 * registered file. Reading the file comes before any state changes, so a throw from the load
 * leaves the current ID and the windows untouched.
 */
#include "i18n/LanguageSwitcher.h"

#include "common/VarnelError.h"
#include "i18n/LanguageFile.h"
#include "i18n/LanguageList.h"
#include "i18n/TranslationRegistry.h"

using namespace Qt::StringLiterals;

namespace {

const QString kEnglishCaption = u"English"_s;
const QString kBulgarianCaption = u"Bulgarian"_s;
// Its two %s take the file path and then the joined fault lines, in the order given to format().
constexpr HeldText kFaults{u"lblstrLanguageFaults",
                           u"Some texts of \"%s\" are shown as written:\n%s"};

} // namespace

LanguageSwitcher::LanguageSwitcher(const LanguageList &languages,
                                   const TranslationRegistry &registry, QObject *parent)
    : QObject(parent)
    , m_languages(languages)
    , m_registry(registry)
    , m_currentId(LanguageList::kBuiltInId)
{
}

QString LanguageSwitcher::selectLanguage(int index)
{
    const LanguageList::Language target = m_languages.at(index);
    QString faults;
    if (target.path.isEmpty()) {
        if (m_currentId == LanguageList::kBuiltInId)
            return faults;
        m_currentId = LanguageList::kBuiltInId;
        m_registry.apply(nullptr);
    } else {
        // The file is read again on every selection; a failure leaves everything as it was.
        const LanguageFile file = LanguageFile::load(target.path);
        // The file is loaded even when its language is already current, so re-selecting it can
        // still throw. An unchanged selection reports no faults.
        if (m_currentId == target.id)
            return faults;
        m_currentId = target.id;
        m_registry.apply(&file);
        if (!file.faults().isEmpty())
            faults = VarnelError::format(kFaults, {target.path, file.faults().join(u'\n')});
    }
    emit languageApplied(m_currentId);
    return faults;
}

LanguageSwitcher::Choice LanguageSwitcher::chooseAtStartup(bool languageFlag)
{
    if (!languageFlag || !m_languages.hasRegisteredFiles())
        return chooseBuiltIn();
    QString faults;
    try {
        faults = selectLanguage(1);
    } catch (const VarnelError &e) {
        Choice choice = chooseBuiltIn();
        choice.error = e.message();
        return choice;
    }
    return {true, kBulgarianCaption, faults};
}

LanguageSwitcher::Choice LanguageSwitcher::switchLanguage(bool languageFlag)
{
    // flag is the state after the press: true before the press gives the built-in language, and
    // false before it tries index 1.
    const bool flag = !languageFlag;
    if (!flag || !m_languages.hasRegisteredFiles())
        return chooseBuiltIn();
    QString faults;
    try {
        faults = selectLanguage(1);
    } catch (const VarnelError &e) {
        // The flag stays inverted and the caption as it was.
        return {flag, std::nullopt, e.message()};
    }
    return {flag, kBulgarianCaption, faults};
}

LanguageSwitcher::Choice LanguageSwitcher::chooseBuiltIn()
{
    // Index 0 has an empty path, so this never loads a file and cannot throw.
    selectLanguage(0);
    return {false, kEnglishCaption, {}};
}
