/*
 * Holds the translatable entries of one window section and applies a language file to them. add
 * and addGridBlock fill the list, and entry finds an entry by ID. apply pushes through each
 * entry's setter either the file's value or the entry's built-in text.
 */
#include "i18n/TranslationList.h"

#include "i18n/LanguageFile.h"

using namespace Qt::StringLiterals;

// The array's order fixes the ID offsets of a grid block: property i gets firstId + i.
const std::array<QString, 18> &TranslationList::gridBlockProperties()
{
    static const std::array<QString, 18> kProperties = {
        u"ColumnHeaders"_s,
        u"FilterDropDown.TextChecked"_s,
        u"FilterDropDown.TextUnChecked"_s,
        u"FilterDropDownClear"_s,
        u"FilterEdit.TypeNames"_s,
        u"FloatFormat"_s,
        u"HTMLSettings.ImageFolder"_s,
        u"HTMLSettings.ImageBaseName"_s,
        u"PrintSettings.DateFormat"_s,
        u"SearchFooter.FindNextCaption"_s,
        u"SearchFooter.FindPrevCaption"_s,
        u"SearchFooter.HighLightCaption"_s,
        u"SearchFooter.HintClose"_s,
        u"SearchFooter.HintFindNext"_s,
        u"SearchFooter.HintFindPrev"_s,
        u"SearchFooter.HintHighlight"_s,
        u"SearchFooter.MatchCaseCaption"_s,
        u"SearchFooter.ResultFormat"_s,
    };
    return kProperties;
}

TranslationList::TranslationList(QString section)
    : m_section(std::move(section))
{
}

const TranslationList::Entry *TranslationList::entry(int id) const
{
    for (const Entry &e : m_entries) {
        if (e.id == id)
            return &e;
    }
    return nullptr;
}

bool TranslationList::add(int id, QString target, QString builtIn, Setter setter, QObject *guard)
{
    // IDs must be positive and unique within the list, and a setter must be present; any other
    // call is refused.
    if (id <= 0 || entry(id) || !setter)
        return false;
    m_entries.append(
        {id, std::move(target), std::move(builtIn), std::move(setter), guard, guard != nullptr});
    return true;
}

bool TranslationList::addGridBlock(int firstId, const QString &gridName,
                                   const std::array<QString, 18> &builtIn, GridSetter setter,
                                   QObject *guard)
{
    const auto &properties = gridBlockProperties();
    if (firstId <= 0 || !setter)
        return false;
    // All 18 IDs are checked before any is added, so a clash leaves the list unchanged.
    for (int i = 0; i < int(properties.size()); ++i) {
        if (entry(firstId + i))
            return false;
    }
    for (int i = 0; i < int(properties.size()); ++i) {
        const QString property = properties[i];
        add(
            firstId + i, gridName + u'.' + property, builtIn[i],
            [setter, property](const QString &text) { setter(property, text); }, guard);
    }
    return true;
}

void TranslationList::apply(const LanguageFile *file) const
{
    for (const Entry &e : m_entries) {
        // An entry registered with a guard is skipped once that guard reads as null. An entry
        // registered without one has guarded false and always runs.
        if (e.guarded && !e.guard)
            continue;
        if (file && file->hasValue(m_section, e.id))
            e.setter(file->value(m_section, e.id));
        else
            e.setter(e.builtIn);
    }
}
