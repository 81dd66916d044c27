/*
 * Ties a search field and three buttons to a TableSearch over the grid's table. Next, previous and
 * Return run find, which passes the field's text to the search, shows the found cell and refreshes
 * the result label. Editing the text clears the label until the next search runs. The highlight
 * toggle installs a marker that asks the search about each painted cell, so the marks follow the
 * text as it is typed.
 */
#include "ui/widgets/SearchFooter.h"

#include "ui/widgets/ControlNames.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/PlainToolTip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QToolButton>

using namespace Qt::StringLiterals;

SearchFooter::SearchFooter(GridView *grid, QWidget *parent)
    : QWidget(parent)
    , m_grid(grid)
    , m_search(grid->table())
    , m_edit(new QLineEdit(this))
    , m_next(new QToolButton(this))
    , m_prev(new QToolButton(this))
    , m_highlight(new QToolButton(this))
    , m_result(new QLabel(this))
{
    ControlNames::mark(m_edit, u"lblstrSearchName", u"lblstrSearchInfo");
    // Checkable, so its toggled signal tells setHighlighting whether it is on or off.
    m_highlight->setCheckable(true);
    m_result->setTextFormat(Qt::PlainText);
    for (QToolButton *button : {m_next, m_prev, m_highlight})
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    // The field and the result label share the spare width (stretch 1), and the buttons keep their
    // natural size.
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_next);
    layout->addWidget(m_prev);
    layout->addWidget(m_highlight);
    layout->addWidget(m_result, 1);

    // The hints go through their setters so that tool tips and accessible descriptions are filled
    // in exactly as a translation would fill them.
    setFindNextCaption(u"&Следващ"_s);
    setFindPrevCaption(u"&Предишен"_s);
    setHighLightCaption(u"&Освети"_s);
    setHintFindNext(u"Намери следващо съвпадение"_s);
    setHintFindPrev(u"Намери предишно съвпадение"_s);
    setHintHighlight(u"Освети намерените"_s);

    connect(m_next, &QToolButton::clicked, this, [this] { find(true); });
    connect(m_prev, &QToolButton::clicked, this, [this] { find(false); });
    connect(m_edit, &QLineEdit::returnPressed, this, [this] { find(true); });
    // textChanged also fires when the text is set from code, so the search text and the label stay
    // in step either way.
    connect(m_edit, &QLineEdit::textChanged, this, &SearchFooter::textEdited);
    connect(m_highlight, &QToolButton::toggled, this, &SearchFooter::setHighlighting);

    // Ctrl+F anywhere in the window goes to its search field.
    auto *find = new QShortcut(QKeySequence::Find, this);
    // A window context lets Ctrl+F work from any control in the window, the grid included.
    find->setContext(Qt::WindowShortcut);
    connect(find, &QShortcut::activated, m_edit, [this] {
        m_edit->setFocus(Qt::ShortcutFocusReason);
        // Selecting everything lets the next typing replace the old search text.
        m_edit->selectAll();
    });
}

QString SearchFooter::findNextCaption() const
{
    // The captions are read back from the buttons, so the built-in texts that GridTranslation
    // collects are whatever is currently set.
    return m_next->text();
}

void SearchFooter::setFindNextCaption(const QString &text)
{
    m_next->setText(text);
}

QString SearchFooter::findPrevCaption() const
{
    return m_prev->text();
}

void SearchFooter::setFindPrevCaption(const QString &text)
{
    m_prev->setText(text);
}

QString SearchFooter::highLightCaption() const
{
    return m_highlight->text();
}

void SearchFooter::setHighLightCaption(const QString &text)
{
    m_highlight->setText(text);
}

void SearchFooter::setHintFindNext(const QString &text)
{
    // The raw text is kept for the getter, because the tool tip holds the escaped rich text.
    m_hintFindNext = text;
    m_next->setToolTip(plainToolTip(text));
    m_next->setAccessibleDescription(text);
}

void SearchFooter::setHintFindPrev(const QString &text)
{
    m_hintFindPrev = text;
    m_prev->setToolTip(plainToolTip(text));
    m_prev->setAccessibleDescription(text);
}

void SearchFooter::setHintHighlight(const QString &text)
{
    m_hintHighlight = text;
    m_highlight->setToolTip(plainToolTip(text));
    m_highlight->setAccessibleDescription(text);
}

void SearchFooter::setResultFormat(const QString &format)
{
    m_resultFormat = format;
    // Redrawn at once so the new format shows, but only if a search has already run.
    showResult();
}

void SearchFooter::find(bool forward)
{
    // Taken from the field again so the search always uses exactly what the field now holds.
    m_search.setText(m_edit->text());
    const TableSearch::Position at = forward ? m_search.findNext() : m_search.findPrev();
    // When nothing matches, the grid's current row is left where it was.
    if (at.isValid())
        m_grid->showCell(at.col, at.row);
    // A search with an empty field counts as no search, so the label stays blank.
    m_searched = !m_edit->text().isEmpty();
    showResult();
}

void SearchFooter::textEdited(const QString &text)
{
    m_search.setText(text);
    // Changed text makes any earlier place among the matches meaningless.
    m_searched = false;
    showResult();
    // The marks depend on the text, so they are repainted only while highlighting is on.
    if (m_highlight->isChecked())
        m_grid->viewport()->update();
}

void SearchFooter::setHighlighting(bool on)
{
    // The marker reads m_search at paint time, so later text changes need only a repaint, not a
    // new marker.
    if (on)
        m_grid->setMarker([this](int col, int row) { return m_search.matches(col, row); });
    else
        m_grid->setMarker({});
}

void SearchFooter::showResult()
{
    // The place among the matches means something only once a search has run.
    m_result->setText(m_searched ? m_search.resultText(m_resultFormat) : QString());
}
