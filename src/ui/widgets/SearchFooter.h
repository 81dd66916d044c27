#pragma once

#include "common/TableSearch.h"

#include <QWidget>

class GridView;
class QLabel;
class QLineEdit;
class QToolButton;

// The search bar under a grid: a text field, "next" and "previous" buttons, a "highlight"
// toggle that marks every matching cell, and the place of the found cell among all matches.
// Its captions, hints and result format are translatable; all are shown as plain text.
class SearchFooter final : public QWidget
{
    Q_OBJECT

public:
    explicit SearchFooter(GridView *grid, QWidget *parent = nullptr);

    QString findNextCaption() const;
    void setFindNextCaption(const QString &text);
    QString findPrevCaption() const;
    void setFindPrevCaption(const QString &text);
    QString highLightCaption() const;
    void setHighLightCaption(const QString &text);
    QString hintFindNext() const { return m_hintFindNext; }
    void setHintFindNext(const QString &text);
    QString hintFindPrev() const { return m_hintFindPrev; }
    void setHintFindPrev(const QString &text);
    QString hintHighlight() const { return m_hintHighlight; }
    void setHintHighlight(const QString &text);
    QString resultFormat() const { return m_resultFormat; }
    void setResultFormat(const QString &format);

    QLineEdit *searchEdit() const { return m_edit; }
    QToolButton *findNextButton() const { return m_next; }
    QToolButton *findPrevButton() const { return m_prev; }
    QToolButton *highlightButton() const { return m_highlight; }
    QLabel *resultLabel() const { return m_result; }

private:
    void find(bool forward);
    void textEdited(const QString &text);
    void setHighlighting(bool on);
    void showResult();

    GridView *m_grid;
    TableSearch m_search;
    QLineEdit *m_edit;
    QToolButton *m_next;
    QToolButton *m_prev;
    QToolButton *m_highlight;
    QLabel *m_result;
    QString m_hintFindNext;
    QString m_hintFindPrev;
    QString m_hintHighlight;
    QString m_resultFormat = QStringLiteral("(%d от %d)");
    bool m_searched = false;
};
