#pragma once

#include "common/CellAttributes.h"
#include "common/TableContent.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <span>

// A rectangle of text cells addressed by column and row from 0; row 0 is the header row and a
// table never has fewer than two rows. Shrinking the row or column count keeps the cells that
// were cut off, and growing shows them again (Device table rebuilds rely on it).
//
// It is also the item model the grids bind to: model rows are the data rows 1..rows()-1 and
// row 0 is served as the horizontal header.
class Table : public QAbstractTableModel, private TableContent
{
    Q_OBJECT

public:
    using TableContent::kDefaultColWidth;
    using TableContent::kDefaultRowHeight;

    explicit Table(int cols = 5, QObject *parent = nullptr);

    // The content as it is now, for a reader on another thread: the table goes on changing
    // without touching it.
    TableContent snapshot();

    using TableContent::rows;
    void setRows(int count);
    using TableContent::cols;
    void setCols(int count);

    QString cell(int col, int row) const;
    // The cell's text where the table holds it, without giving it a copy of its own: valid only
    // until the table next changes. For readers that go through a whole table at once, such as
    // the writers, so that saving a loaded table does not copy every cell it reads.
    using TableContent::storedText;
    void setCell(int col, int row, const QString &text);
    void setInt(int col, int row, qint32 value);
    // Empty text or text that is not a 32-bit integer reads as 0.
    qint32 intAt(int col, int row) const;

    // For loaders, so that a large table needs no allocation per cell: cells set from text the
    // table holds point into it, and a cell gets its own copy only when it is first read.
    // Holds text (shared, not copied) until clearCells.
    void holdText(const QString &text);
    // Room for at least units characters of held text: fill it, then hand the filled part to
    // setCellView. The room stays valid until the next call.
    QChar *textRoom(qsizetype units);
    // As setCell; without a copy when text lies in held text.
    void setCellView(int col, int row, QStringView text);
    // Text built by a loader, copied into held text without letting any go: the view stays valid
    // until clearCells or the next holdText or textRoom.
    QStringView keepText(QStringView text);
    // As setCellView for the first fields.size() cells of a row (as far as the column count),
    // with one check and one notification for the whole row.
    void setRowViews(int row, std::span<const QStringView> fields);

    // Removes count rows from first on; the rows below move up and the removed cells are gone.
    void RemoveRows(int first, int count);
    // One empty data row before row at (1 to rows()), the rows from at on moving down; views
    // are told of that one row, not reset.
    void insertRow(int at);
    // Removes data row at, the rows below moving up, while more than one data row is left;
    // views are told of that one row, not reset.
    void removeRow(int at);
    // Empties every cell, including those kept from cut-off rows and columns.
    void clearCells();

    int currentRow() const { return m_currentRow; }
    void setCurrentRow(int row);

    using TableContent::colWidth;
    void setColWidth(int col, int width);
    using TableContent::rowHeight;
    void setRowHeight(int row, int height);

    using TableContent::attributes;
    void setAttributes(int col, int row, const CellAttributes &attributes);

    // Grows with every change of a cell's text or of the row or column count, so a reader can
    // tell that what it derived from the table is still current.
    quint64 revision() const { return m_revision; }
    // Grows with every change of a cell of col and of the row or column count, but not with
    // changes to other columns: what is derived from one column outlives marks in the rest.
    quint64 columnRevision(int col) const;

    // Wraps a whole rebuild so views reset once instead of following every cell.
    void beginRebuild();
    void endRebuild();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    void currentRowChanged(int row);

private:
    // The stored cell, with room made for it.
    QString &storedCell(int col, int row);
    void restride(int stride);
    void store(int col, int row, QString text);
    void changedCell(int col, int row);
    // Every column's content may have moved.
    void changedShape();
    int attributeSet(const CellAttributes &attributes);
    // Room at the end of held text; past the bound on held texts, mayLetGo gives every cell its
    // own copy and lets the held texts go first.
    QChar *room(qsizetype units, bool mayLetGo);
    // The held text that text lies in, if any.
    const QString *heldTextOf(QStringView text) const;
    void ownAllCells();

    qsizetype m_roomUsed = 0; // of m_held.last() when m_heldRoom is set
    bool m_heldRoom = false;
    QHash<CellAttributes, int> m_attributeSetIndex;
    int m_currentRow = 1;
    int m_rebuildDepth = 0;
    quint64 m_revision = 0;
    quint64 m_shapeRevision = 0;
    QList<quint64> m_columnRevisions;
};
