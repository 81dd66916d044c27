/*
 * Builds a grid's block of 18 translatable texts and a setter that applies a translated text to
 * the grid or its search bar, and hands both to TranslationList::addGridBlock. All column headers
 * travel as one text, one header per line.
 */
#include "ui/widgets/GridTranslation.h"

#include "common/Table.h"
#include "i18n/TranslationList.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/SearchFooter.h"

using namespace Qt::StringLiterals;

namespace GridTranslation {

namespace {

// Used both to join and to split the headers, so a translated header text must break its lines the
// same way.
const QString kLineBreak = u"\r\n"_s;

QString headers(const Table &table)
{
    // Each header is the column's row 0 cell.
    QStringList lines;
    for (int col = 0; col < table.cols(); ++col)
        lines << table.cell(col, 0);
    return lines.join(kLineBreak);
}

// A blank line leaves its header as it is: a header once blank would be saved blank.
void setHeaders(Table &table, const QString &text)
{
    // Lines beyond the last column are ignored, and columns beyond the last line keep their
    // headers. For three columns, "A", "", "C" sets column 0 to A and column 2 to C and leaves
    // column 1 as it was. The stored line is untrimmed; trimming only decides whether it is blank.
    const QStringList lines = text.split(kLineBreak);
    for (int col = 0; col < table.cols() && col < lines.size(); ++col) {
        if (!lines[col].trimmed().isEmpty())
            table.setCell(col, 0, lines[col]);
    }
}

} // namespace

bool addGridBlock(TranslationList &list, int firstId, const QString &gridName, GridView *grid,
                  SearchFooter *footer)
{
    // Any slot whose property name matches none of the eight handled below stays an empty string.
    std::array<QString, 18> builtIn;
    const auto &names = TranslationList::gridBlockProperties();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const QString &name = names[i];
        if (name == u"ColumnHeaders")
            builtIn[i] = headers(*grid->table());
        else if (name == u"SearchFooter.FindNextCaption")
            builtIn[i] = footer->findNextCaption();
        else if (name == u"SearchFooter.FindPrevCaption")
            builtIn[i] = footer->findPrevCaption();
        else if (name == u"SearchFooter.HighLightCaption")
            builtIn[i] = footer->highLightCaption();
        else if (name == u"SearchFooter.HintFindNext")
            builtIn[i] = footer->hintFindNext();
        else if (name == u"SearchFooter.HintFindPrev")
            builtIn[i] = footer->hintFindPrev();
        else if (name == u"SearchFooter.HintHighlight")
            builtIn[i] = footer->hintHighlight();
        else if (name == u"SearchFooter.ResultFormat")
            builtIn[i] = footer->resultFormat();
    }
    // Matches the same eight names as the loop above; any other property is accepted and does
    // nothing.
    auto setter = [grid, footer](QStringView property, const QString &text) {
        if (property == u"ColumnHeaders")
            setHeaders(*grid->table(), text);
        else if (property == u"SearchFooter.FindNextCaption")
            footer->setFindNextCaption(text);
        else if (property == u"SearchFooter.FindPrevCaption")
            footer->setFindPrevCaption(text);
        else if (property == u"SearchFooter.HighLightCaption")
            footer->setHighLightCaption(text);
        else if (property == u"SearchFooter.HintFindNext")
            footer->setHintFindNext(text);
        else if (property == u"SearchFooter.HintFindPrev")
            footer->setHintFindPrev(text);
        else if (property == u"SearchFooter.HintHighlight")
            footer->setHintHighlight(text);
        else if (property == u"SearchFooter.ResultFormat")
            footer->setResultFormat(text);
    };
    // The result is whatever the list's own addGridBlock returns.
    return list.addGridBlock(firstId, gridName, builtIn, setter, footer);
}

} // namespace GridTranslation
