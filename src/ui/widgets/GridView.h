#pragma once

#include "ui/widgets/MatchDelegate.h"

#include <QList>
#include <QTableView>

class GridTextModel;
class Table;

// The view every window shows a Table in: row 0 as the bold column header, read-only plain
// text, uniform row heights so that tens of thousands of rows scroll at once, the vertical
// scroll bar always shown, and the current row in yellow, kept in step with Table::currentRow
// both ways. Columns given as stretched share the width the others leave, each in proportion to
// its set width.
class GridView final : public QTableView
{
    Q_OBJECT

public:
    static inline const QColor kCurrentRowColor{255, 255, 0};

    explicit GridView(Table *table, QWidget *parent = nullptr);

    Table *table() const { return m_table; }

    void setColumnWidths(const QList<int> &widths);
    // The columns that take up whatever width the others leave; none for an empty list.
    void setStretchColumns(const QList<int> &cols);
    void setStretchColumn(int col) { setStretchColumns({col}); }
    // Columns of Unix times, shown as dates and times in the locale in force, at least as wide
    // as such a date needs.
    void setTimeColumns(const QList<int> &cols);
    // Shows the time columns anew in the locale now in force.
    void followLocale();

    // Shows a cell's whole text as a hint when the cell is too narrow for it; on in every grid
    // unless switched off, so a name cut short can always be read whole.
    void setHintClipped(bool on) { m_hintClipped = on; }

    // Marks cells on the highlight background; an empty marker clears the marks.
    void setMarker(MatchDelegate::Marker marker);
    bool isMarked(int col, int row) const;

    // Makes a data row current and scrolls the cell into view; row 0 scrolls to the top.
    void showCell(int col, int row);

signals:
    // Table coordinates; row 0 is the header.
    void dblClickCell(int col, int row);

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyLayout();
    void fitStretchColumns();
    bool isClipped(const QModelIndex &at) const;
    int designedWidth(int col) const;
    void applyFont();
    void selectTableRow();
    void followView(const QModelIndex &current);

    Table *m_table;
    GridTextModel *m_text;
    MatchDelegate *m_delegate;
    QList<int> m_widths;
    QList<int> m_stretchColumns;
    bool m_fitting = false;
    // The table's current row moved while the grid was hidden: it is scrolled to when shown.
    bool m_scrollPending = false;
    bool m_hintClipped = true;
};
