/*
 * Cells live in one flat list, m_stride columns per row, which grows as cells are written and can
 * reach past the row and column counts, so cut-off cells survive a shrink. Loaders may point cells
 * into large held texts instead of giving each a string; cell() turns such a cell into its own
 * copy on first read. Text and shape changes bump the revision counters, and edits notify views
 * through the model signals unless a beginRebuild/endRebuild pair is open, which turns them into
 * one reset.
 */
#include "common/Table.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace {

// Orders attribute references by column for the lower_bound searches on a row's sorted list.
constexpr auto refBefore = [](const auto &ref, int col) { return ref.col < col; };

// Past this many held texts every cell gets its own copy and the texts are let go, so repeated
// loads into one table do not pile up text that no cell shows any more.
constexpr qsizetype kMaxHeld = 16;
constexpr qsizetype kMinRoom = 64 * 1024;

// A cell that points into held text has no allocation of its own (capacity 0, as a literal).
bool hasOwnCopy(const QString &text)
{
    return text.isEmpty() || text.capacity() > 0;
}

void makeOwnCopy(QString &text)
{
    if (!hasOwnCopy(text))
        text = QString(text.constData(), text.size());
}

// A cell over held text, without an allocation of its own.
QString heldCell(QStringView text)
{
    // With a null header the string allocates nothing; its characters stay valid only while the
    // held text they lie in lives.
    return QString(QStringPrivate(nullptr, const_cast<char16_t *>(text.utf16()), text.size()));
}

} // namespace

Table::Table(int cols, QObject *parent)
    : QAbstractTableModel(parent)
    , TableContent(cols)
{
}

TableContent Table::snapshot()
{
    // Held text the snapshot shares is never written into again: new text gets room of its own.
    m_heldRoom = false;
    return *this;
}

void Table::setRows(int count)
{
    // Counts below two are raised to two, keeping the header and one data row; stored cells are
    // not touched, so cut-off rows come back when the table grows.
    count = std::max(2, count);
    if (count == m_rowCount)
        return;
    changedShape();
    const bool notify = m_rebuildDepth == 0;
    if (count > m_rowCount) {
        // Model rows are table rows minus one: growing from 3 to 5 adds table rows 3 and 4,
        // reported as model rows 2 to 3.
        if (notify)
            beginInsertRows(QModelIndex(), m_rowCount - 1, count - 2);
        m_rowCount = count;
        if (notify)
            endInsertRows();
    } else {
        if (notify)
            beginRemoveRows(QModelIndex(), count - 1, m_rowCount - 2);
        m_rowCount = count;
        if (notify)
            endRemoveRows();
    }
    if (m_currentRow >= m_rowCount)
        setCurrentRow(m_rowCount - 1);
}

void Table::setCols(int count)
{
    count = std::max(1, count);
    if (count == m_colCount)
        return;
    changedShape();
    const bool notify = m_rebuildDepth == 0;
    if (count > m_colCount) {
        if (notify)
            beginInsertColumns(QModelIndex(), m_colCount, count - 1);
        m_colCount = count;
        if (notify)
            endInsertColumns();
    } else {
        if (notify)
            beginRemoveColumns(QModelIndex(), count, m_colCount - 1);
        m_colCount = count;
        if (notify)
            endRemoveColumns();
    }
}

QString Table::cell(int col, int row) const
{
    // Bounds are the stored stride and list, not the row and column counts, so cut-off cells stay
    // readable.
    if (row < 0 || col < 0 || col >= m_stride)
        return {};
    const qsizetype at = qsizetype(row) * m_stride + col;
    if (at >= m_cells.size())
        return {};
    const QString &stored = std::as_const(m_cells)[at];
    if (hasOwnCopy(stored))
        return stored;
    // Callers keep what they read: it must not point into held text. The copy is kept for the
    // next reader, but not while a snapshot shares the cells: keeping it would copy them all.
    if (!m_cells.isDetached())
        return QString(stored.constData(), stored.size());
    // Only an unshared list is written: the held cell is replaced in place by its own copy, so
    // later reads return the owned string directly.
    QString &text = m_cells[at];
    makeOwnCopy(text);
    return text;
}

QString &Table::storedCell(int col, int row)
{
    // Widens to at least the column count, so the first write lays rows out at full width; the
    // list then grows to every row at once, e.g. stride 5 and 100 rows gives 500 cells on the
    // first write to row 1.
    if (col >= m_stride)
        restride(std::max(col + 1, m_colCount));
    // Loaders fill rows in order: room for every row at once.
    if (qsizetype(row) * m_stride + col >= m_cells.size())
        m_cells.resize(qsizetype(std::max(row + 1, m_rowCount)) * m_stride);
    return m_cells[qsizetype(row) * m_stride + col];
}

void Table::restride(int stride)
{
    // Each stored row moves into a wider row, its new columns left empty: going from stride 3 to 5
    // moves row 2, column 1 from index 7 to 11.
    const qsizetype rows = m_stride > 0 ? m_cells.size() / m_stride : 0;
    QList<QString> cells(rows * stride);
    for (qsizetype row = 0; row < rows; ++row) {
        for (int col = 0; col < m_stride; ++col)
            cells[row * stride + col] = std::move(m_cells[row * m_stride + col]);
    }
    m_cells = std::move(cells);
    m_stride = stride;
}

void Table::setCell(int col, int row, const QString &text)
{
    // Writes outside the table are dropped: no caller means them, and a hostile file must not
    // make the table allocate without bound.
    if (row < 0 || col < 0 || row >= m_rowCount || col >= m_colCount)
        return;
    store(col, row, text);
}

void Table::holdText(const QString &text)
{
    if (text.isEmpty())
        return;
    // At the bound every cell is copied and the held texts are dropped before this one is added,
    // so the held list starts over.
    if (m_held.size() >= kMaxHeld)
        ownAllCells();
    m_held.append(text);
    // Closes the open room, so the next room() call allocates afresh rather than writing past the
    // end of the caller's text.
    m_heldRoom = false;
}

QChar *Table::textRoom(qsizetype units)
{
    return room(units, true);
}

QChar *Table::room(qsizetype units, bool mayLetGo)
{
    // A new room is needed when none is open or the open one has fewer than units left past
    // m_roomUsed.
    if (!m_heldRoom || m_held.last().size() - m_roomUsed < units) {
        if (mayLetGo && m_held.size() >= kMaxHeld)
            ownAllCells();
        // Each new room as large as all held so far, so a big file needs few of them.
        qsizetype held = 0;
        for (const QString &text : std::as_const(m_held))
            held += text.size();
        // In effect each room doubles the total: with 64K and another 64K held the next room is
        // 128K units, then 256K.
        m_held.append(QString(std::max({units, kMinRoom, held}), Qt::Uninitialized));
        m_heldRoom = true;
        m_roomUsed = 0;
    }
    // m_roomUsed is not advanced here; setCellView or keepText moves it past the part actually
    // filled.
    return m_held.last().data() + m_roomUsed;
}

void Table::setCellView(int col, int row, QStringView text)
{
    if (row < 0 || col < 0 || row >= m_rowCount || col >= m_colCount)
        return;
    if (text.isEmpty() || !heldTextOf(text)) {
        store(col, row, text.toString());
        return;
    }
    if (m_heldRoom) {
        const QChar *room = std::as_const(m_held).last().constData();
        // Moves m_roomUsed past the view's end when that end lies further into the open room, so
        // the next textRoom starts after the characters this cell points into.
        const qsizetype end = text.constData() + text.size() - room;
        if (end > m_roomUsed && end <= m_held.last().size())
            m_roomUsed = end;
    }
    store(col, row, heldCell(text));
}

QStringView Table::keepText(QStringView text)
{
    if (text.isEmpty())
        return {};
    // Never lets go of held text: views kept earlier may still be waiting to become cells.
    QChar *kept = room(text.size(), false);
    std::copy(text.begin(), text.end(), kept);
    // Advanced here because the copy is not yet a cell that would move it.
    m_roomUsed += text.size();
    return QStringView(kept, text.size());
}

void Table::setRowViews(int row, std::span<const QStringView> fields)
{
    const int count = static_cast<int>(std::min<qsizetype>(fields.size(), m_colCount));
    if (row < 0 || row >= m_rowCount || count == 0)
        return;
    // Asking for the row's last cell makes storage reach it; a row's cells are contiguous, so its
    // first cell lies count - 1 slots earlier.
    QString *cells = &storedCell(count - 1, row) - (count - 1);
    // A row's fields mostly lie in one held text: checked against it before all others.
    const std::less<const QChar *> before;
    // Null bounds contain no non-empty view, so the first held field goes through heldTextOf,
    // which then sets them.
    const QChar *heldBegin = nullptr;
    const QChar *heldEnd = nullptr;
    for (int col = 0; col < count; ++col) {
        const QStringView text = fields[col];
        const QChar *begin = text.constData();
        const QChar *end = begin + text.size();
        if (text.isEmpty()) {
            cells[col] = QString();
        } else if (!before(begin, heldBegin) && !before(heldEnd, end)) {
            cells[col] = heldCell(text);
        } else if (const QString *held = heldTextOf(text)) {
            heldBegin = held->constData();
            heldEnd = heldBegin + held->size();
            cells[col] = heldCell(text);
        } else {
            cells[col] = text.toString();
        }
    }
    // One shape change stands for the whole row, so every column's revision moves, and views get
    // one signal spanning the written columns.
    changedShape();
    if (m_rebuildDepth > 0)
        return;
    if (row == 0)
        emit headerDataChanged(Qt::Horizontal, 0, count - 1);
    else
        emit dataChanged(index(row - 1, 0), index(row - 1, count - 1), {Qt::DisplayRole});
}

const QString *Table::heldTextOf(QStringView text) const
{
    const std::less<const QChar *> before;
    for (auto held = m_held.crbegin(); held != m_held.crend(); ++held) {
        const QChar *begin = held->constData();
        if (!before(text.constData(), begin) &&
            !before(begin + held->size(), text.constData() + text.size()))
            return &*held;
    }
    return nullptr;
}

void Table::ownAllCells()
{
    // Cells must own their text before the held texts they point into are let go.
    for (QString &text : m_cells)
        makeOwnCopy(text);
    m_held.clear();
    m_heldRoom = false;
    m_roomUsed = 0;
}

void Table::store(int col, int row, QString text)
{
    // Writing empty over empty changes nothing: no revision bump and no signal.
    if (text.isEmpty() && storedText(col, row).isEmpty())
        return;
    storedCell(col, row) = std::move(text);
    ++m_revision;
    // The per-column list grows on demand; a column never written counts as 0 in columnRevision.
    if (col >= m_columnRevisions.size())
        m_columnRevisions.resize(col + 1);
    m_columnRevisions[col] = m_revision;
    changedCell(col, row);
}

void Table::setInt(int col, int row, qint32 value)
{
    setCell(col, row, QString::number(value));
}

qint32 Table::intAt(int col, int row) const
{
    bool ok = false;
    const qint32 value = storedText(col, row).toInt(&ok, 10);
    return ok ? value : 0;
}

void Table::changedShape()
{
    ++m_revision;
    m_shapeRevision = m_revision;
}

quint64 Table::columnRevision(int col) const
{
    const quint64 cellChange =
        col >= 0 && col < m_columnRevisions.size() ? m_columnRevisions[col] : 0;
    // Example: shape changed at revision 7 and column 2 last written at 9, so column 2 reports 9
    // and an untouched column reports 7.
    return std::max(m_shapeRevision, cellChange);
}

void Table::changedCell(int col, int row)
{
    if (m_rebuildDepth > 0)
        return;
    if (row == 0) {
        emit headerDataChanged(Qt::Horizontal, col, col);
    } else {
        const QModelIndex at = index(row - 1, col);
        emit dataChanged(at, at, {Qt::DisplayRole});
    }
}

void Table::RemoveRows(int first, int count)
{
    if (first < 0 || first >= m_rowCount || count <= 0)
        return;
    count = std::min(count, m_rowCount - first);
    changedShape();
    beginRebuild();
    const qsizetype storedRows = m_stride > 0 ? m_cells.size() / m_stride : 0;
    // Only rows that have storage are cut from the list: with 10 rows, 4 of them stored,
    // RemoveRows(2, 5) removes the storage of rows 2 and 3 and leaves 5 rows.
    const qsizetype stored = std::clamp<qsizetype>(storedRows - first, 0, count);
    if (stored > 0)
        m_cells.remove(qsizetype(first) * m_stride, stored * m_stride);
    const qsizetype attributed = std::clamp<qsizetype>(m_attributes.size() - first, 0, count);
    if (attributed > 0)
        m_attributes.remove(first, attributed);
    const int heights = std::max(0, std::min<int>(count, m_rowHeights.size() - first));
    if (heights > 0)
        m_rowHeights.remove(first, heights);
    m_rowCount -= count;
    if (m_rowCount < 2) {
        // Rows brought back to keep the minimum start empty, not with cut-off contents.
        for (int row = m_rowCount; row < 2; ++row) {
            for (int col = 0; col < m_stride && qsizetype(row) * m_stride < m_cells.size(); ++col)
                m_cells[qsizetype(row) * m_stride + col] = QString();
            if (row < m_attributes.size())
                m_attributes[row].clear();
        }
        m_rowCount = 2;
    }
    if (m_currentRow >= m_rowCount)
        m_currentRow = m_rowCount - 1;
    endRebuild();
}

void Table::insertRow(int at)
{
    // at may equal rows() to append after the last data row; the model row is at - 1.
    if (at < 1 || at > m_rowCount)
        return;
    changedShape();
    const bool notify = m_rebuildDepth == 0;
    if (notify)
        beginInsertRows(QModelIndex(), at - 1, at - 1);
    // Rows cut off by a shrink move down with the rest and stay cut off.
    if (m_stride > 0 && qsizetype(at) * m_stride < m_cells.size())
        m_cells.insert(qsizetype(at) * m_stride, m_stride, QString());
    // Each per-row list is shifted only when it reaches row at; a shorter list already reads the
    // new row as empty or as the default.
    if (at < m_attributes.size())
        m_attributes.insert(at, QList<AttributeRef>());
    if (at < m_rowHeights.size())
        m_rowHeights.insert(at, kDefaultRowHeight);
    ++m_rowCount;
    if (notify)
        endInsertRows();
}

void Table::removeRow(int at)
{
    if (at < 1 || at >= m_rowCount || m_rowCount <= 2)
        return;
    changedShape();
    const bool notify = m_rebuildDepth == 0;
    if (notify)
        beginRemoveRows(QModelIndex(), at - 1, at - 1);
    if (m_stride > 0 && qsizetype(at) * m_stride < m_cells.size())
        m_cells.remove(qsizetype(at) * m_stride, m_stride);
    if (at < m_attributes.size())
        m_attributes.remove(at);
    if (at < m_rowHeights.size())
        m_rowHeights.remove(at);
    --m_rowCount;
    if (notify)
        endRemoveRows();
    if (m_currentRow >= m_rowCount)
        setCurrentRow(m_rowCount - 1);
}

void Table::clearCells()
{
    // Row and column counts, widths, heights and the current row are kept; only the content and
    // the attribute sets go.
    changedShape();
    beginRebuild();
    // Cells go before the held texts they may point into; stride 0 makes the next write lay rows
    // out afresh.
    m_cells.clear();
    m_stride = 0;
    m_attributes.clear();
    m_held.clear();
    m_heldRoom = false;
    m_roomUsed = 0;
    m_attributeSets.clear();
    m_attributeSetIndex.clear();
    endRebuild();
}

void Table::setCurrentRow(int row)
{
    row = std::clamp(row, 1, m_rowCount - 1);
    if (row == m_currentRow)
        return;
    m_currentRow = row;
    emit currentRowChanged(row);
}

void Table::setColWidth(int col, int width)
{
    if (col < 0 || col >= m_colCount)
        return;
    if (col >= m_colWidths.size())
        m_colWidths.resize(col + 1, kDefaultColWidth);
    m_colWidths[col] = width;
}

void Table::setRowHeight(int row, int height)
{
    if (row < 0 || row >= m_rowCount)
        return;
    if (row >= m_rowHeights.size())
        m_rowHeights.resize(row + 1, kDefaultRowHeight);
    m_rowHeights[row] = height;
}

void Table::setAttributes(int col, int row, const CellAttributes &attributes)
{
    if (row < 0 || col < 0 || row >= m_rowCount || col >= m_colCount)
        return;
    const int set = attributeSet(attributes);
    if (row >= m_attributes.size())
        m_attributes.resize(row + 1);
    QList<AttributeRef> &refs = m_attributes[row];
    // Kept in column order; a loader writes columns in order, so this appends.
    const auto found = std::lower_bound(refs.begin(), refs.end(), col, refBefore);
    if (found != refs.end() && found->col == col)
        found->set = set;
    else
        refs.insert(found, AttributeRef{col, set});
    changedCell(col, row);
}

int Table::attributeSet(const CellAttributes &attributes)
{
    const auto found = m_attributeSetIndex.constFind(attributes);
    if (found != m_attributeSetIndex.constEnd())
        return *found;
    // A new set gets the next index; sets are dropped only by clearCells, so the indexes stored in
    // rows stay valid.
    const int set = int(m_attributeSets.size());
    m_attributeSets.append(attributes);
    m_attributeSetIndex.insert(attributes, set);
    return set;
}

void Table::beginRebuild()
{
    // Nested calls reset the model once, at the outermost pair; an unmatched endRebuild is
    // ignored.
    if (m_rebuildDepth++ == 0)
        beginResetModel();
}

void Table::endRebuild()
{
    if (m_rebuildDepth > 0 && --m_rebuildDepth == 0)
        endResetModel();
}

int Table::rowCount(const QModelIndex &parent) const
{
    // Row 0 is served as the header, so the model shows rows() - 1 rows; a valid parent has no
    // children in a flat table.
    return parent.isValid() ? 0 : m_rowCount - 1;
}

int Table::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_colCount;
}

QVariant Table::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return cell(index.column(), index.row() + 1);
}

QVariant Table::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return cell(section, 0);
}
