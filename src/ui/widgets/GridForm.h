#pragma once

#include <QList>
#include <QWidget>

class GridView;
class SearchFooter;
class Table;
class TranslationList;

// A secondary window that is one grid with its search bar. It lives for the whole run: closing
// it only hides it.
class GridForm : public QWidget
{
    Q_OBJECT

public:
    struct Layout
    {
        QString objectName;
        QString caption;
        QString gridName;
        QList<int> widths;
        QList<int> stretchColumns;
        // Columns of Unix times, shown as dates.
        QList<int> timeColumns;
    };

    GridForm(const Layout &layout, Table *table, QWidget *parent = nullptr);

    GridView *grid() const { return m_grid; }
    SearchFooter *searchFooter() const { return m_footer; }

    // The caption under ID 1 and the grid's block of 18 from gridFirstId.
    void registerTranslations(TranslationList &list, int gridFirstId);

private:
    QString m_gridName;
    GridView *m_grid;
    SearchFooter *m_footer;
};
