/*
 * Saves a table as a chain of binary records and loads such a chain back into a table. Writing
 * puts one header record (size, column widths, row heights) first. Then it writes one cell record
 * per cell in row-major order, each followed by an attribute record when the cell has attributes.
 * Loading reads the header before touching the table and checks the size against kMaxCells. It
 * then applies cell records one by one between beginRebuild and endRebuild, so a fault partway
 * keeps the cells already applied. Cell texts pass through NumberText in both directions.
 */
#include "storage/GridTableFile.h"

#include "common/Table.h"
#include "common/VarnelError.h"
#include "storage/FileContent.h"
#include "storage/FileReplace.h"
#include "storage/GridAttributeRecord.h"
#include "storage/GridValueReader.h"
#include "storage/GridValueWriter.h"
#include "storage/NumberText.h"

#include <QStringList>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The first %d takes the column count and the second the row count.
constexpr HeldText kTooLarge{u"lblstrTableTooLarge",
                             u"Table too large to save (%d columns, %d rows)"};
constexpr QByteArrayView kHeaderClass = "TGridPropIO";
constexpr QByteArrayView kCellClass = "TGridCellIO";

// A field stays unset when the file leaves its property out, and the table keeps its current value
// for it.
struct Header
{
    std::optional<qint32> colCount;
    std::optional<qint32> rowCount;
    std::optional<QString> colWidths;
    std::optional<QString> rowHeights;
    bool fullGrid = false;
};

// A record without Col or Row lands on column 0 or row 0. Its text is valid only as long as the
// table's held text is.
struct CellRecord
{
    qint32 col = 0;
    qint32 row = 0;
    QStringView text; // in the table's held text
    bool hasProp = false;
};

// Keeps the views' single reset paired with its start when loading stops at a fault.
class RebuildGuard final
{
public:
    // Opens the rebuild here. The destructor closes it even when a VarnelError leaves fromBytes,
    // so every beginRebuild has a matching endRebuild.
    explicit RebuildGuard(Table &table)
        : m_table(table)
    {
        m_table.beginRebuild();
    }
    ~RebuildGuard() { m_table.endRebuild(); }
    RebuildGuard(const RebuildGuard &) = delete;
    RebuildGuard &operator=(const RebuildGuard &) = delete;

private:
    Table &m_table;
};

// Writes the sizes as decimal numbers joined by commas: widths 64 and 80 give "64,80". A count of
// zero gives an empty string.
QString joined(int count, auto sizeAt)
{
    QStringList sizes;
    sizes.reserve(count);
    for (int i = 0; i < count; ++i)
        sizes.append(QString::number(sizeAt(i)));
    return sizes.join(u',');
}

// Passes the class name, a dot, the property name and the inner message as the four arguments of
// the reading error.
[[noreturn]] void propertyError(QByteArrayView className, QByteArrayView name,
                                const QString &message)
{
    throw VarnelError(
        VarnelError::format(ErrorText::kErrorReading, {QString::fromLatin1(className), u"."_s,
                                                       QString::fromLatin1(name), message}));
}

// Reads one record; readProperty reads the named property's value and returns false when
// the record kind has no such property. Faults inside a property name it in the message.
template <typename ReadProperty> void readRecord(GridValueReader &reader, ReadProperty readProperty)
{
    // Every record starts with its own signature, so a file is a plain chain of records with no
    // outer framing.
    reader.readSignature();
    // The class name is kept only for error messages. The readProperty callback, not this name,
    // decides which properties are accepted.
    const QByteArrayView className = reader.readShortString();
    reader.readShortString(); // object name, always empty
    // A zero length byte gives an empty name, and an empty name ends the property list.
    for (QByteArrayView name = reader.readShortString(); !name.isEmpty();
         name = reader.readShortString()) {
        // Catches both an unknown property and any fault while reading its value, so every message
        // names the class and the property.
        try {
            if (!readProperty(name))
                throw VarnelError(VarnelError::format(ErrorText::kPropertyDoesNotExist,
                                                      {QString::fromLatin1(name)}));
        } catch (const VarnelError &error) {
            propertyError(className, name, error.message());
        }
    }
    // No record kind contains other objects.
    if (reader.readByte() != 0)
        throw VarnelError(ErrorText::kInvalidStreamFormat);
}

Header readHeader(GridValueReader &reader)
{
    Header header;
    readRecord(reader, [&](QByteArrayView name) {
        // ID is read and thrown away. If a property appears twice, the later value replaces the
        // earlier one.
        if (isName(name, "ColCount"))
            header.colCount = reader.readInteger();
        else if (isName(name, "RowCount"))
            header.rowCount = reader.readInteger();
        else if (isName(name, "ColWidths"))
            header.colWidths = reader.readString();
        else if (isName(name, "RowHeights"))
            header.rowHeights = reader.readString();
        else if (isName(name, "FullGrid"))
            header.fullGrid = reader.readBoolean();
        else if (isName(name, "ID"))
            reader.readInteger();
        else
            return false;
        return true;
    });
    return header;
}

// Uses the same bounds as bytesOf, and falls back to the table's current size for any count the
// header leaves out. kMaxCells is 1048576. ColCount 600000 fails on columns (1200000 cells).
// ColCount 3 with RowCount 400000 fails on rows, also 1200000 cells.
void checkSize(const Table &table, const Header &header)
{
    // A table never has fewer than one column and two rows.
    const qint64 cols = std::max(1, header.colCount.value_or(table.cols()));
    const qint64 rows = std::max(2, header.rowCount.value_or(table.rows()));
    // Columns are tested against the two-row minimum first, so a column count that is too large on
    // its own is blamed on ColCount. qint64 keeps the product from overflowing.
    if (cols * 2 > GridTableFile::kMaxCells)
        propertyError(kHeaderClass, "ColCount", ErrorText::kInvalidPropertyValue.text());
    if (cols * rows > GridTableFile::kMaxCells)
        propertyError(kHeaderClass, "RowCount", ErrorText::kInvalidPropertyValue.text());
}

// Passes the first count entries to setSize in order. Entries past count are not even parsed. With
// count 3, "10,20" throws with index 2, and "10,20,30,x" sets three sizes.
void applySizes(QStringView list, int count, auto setSize)
{
    // Walked in place: a full log's 30000 heights need no list of strings.
    int i = 0;
    for (const QStringView item : list.tokenize(u',')) {
        if (i >= count)
            return;
        bool ok = false;
        // An entry that is not a decimal integer throws, and that includes an empty entry between
        // two commas.
        const int size = item.toInt(&ok, 10);
        if (!ok)
            throw VarnelError(VarnelError::format(ErrorText::kNotValidInteger, {item.toString()}));
        setSize(i++, size);
    }
    if (i < count)
        throw VarnelError(
            VarnelError::format(ErrorText::kListIndexOutOfBounds, {QString::number(i)}));
}

void applyHeader(Table &table, const Header &header)
{
    // A header whose FullGrid is not true changes nothing: not the size, not the widths, not the
    // cells.
    if (!header.fullGrid)
        return;
    checkSize(table, header);
    // Cells are cleared before resizing, so a loaded file replaces the old cell contents, not only
    // the cells its records name.
    table.clearCells();
    if (header.colCount)
        table.setCols(*header.colCount);
    if (header.rowCount)
        table.setRows(*header.rowCount);
    // The lists are matched against the size after setCols and setRows. A header without ColCount
    // pairs its widths with the current column count.
    if (header.colWidths)
        applySizes(*header.colWidths, table.cols(),
                   [&](int col, int width) { table.setColWidth(col, width); });
    if (header.rowHeights)
        applySizes(*header.rowHeights, table.rows(),
                   [&](int row, int height) { table.setRowHeight(row, height); });
}

// The Cell text is decoded straight into the table's held text through room, with no QString per
// cell.
CellRecord readCell(GridValueReader &reader, const GridValueReader::Room &room)
{
    CellRecord cell;
    readRecord(reader, [&](QByteArrayView name) {
        if (isName(name, "Col"))
            cell.col = reader.readInteger();
        else if (isName(name, "Row"))
            cell.row = reader.readInteger();
        else if (isName(name, "Cell"))
            cell.text = reader.readStringInto(room);
        else if (isName(name, "HasProp"))
            cell.hasProp = reader.readBoolean();
        else
            return false;
        return true;
    });
    return cell;
}

// Table and TableContent read alike; a table is written in place, a snapshot on any thread.
QByteArray bytesOf(const auto &table)
{
    // The reader refuses a table past the cell bound: writing one would leave a file that can
    // never be loaded again.
    const qint64 cols = table.cols();
    // The same test as checkSize. With 3 columns, 349525 rows still pass (1048575 cells) and
    // 349526 rows do not.
    if (cols * 2 > GridTableFile::kMaxCells || cols * table.rows() > GridTableFile::kMaxCells)
        throw VarnelError(VarnelError::format(
            kTooLarge, {QString::number(table.cols()), QString::number(table.rows())}));
    // numbers decides for each text whether its stored form differs. A converted copy is made only
    // for such texts.
    const NumberText numbers;
    GridValueWriter writer;

    // The header always has FullGrid true, so reloading the file clears and resizes the table.
    writer.beginRecord(kHeaderClass);
    writer.integerProperty("ColCount", table.cols());
    writer.integerProperty("RowCount", table.rows());
    writer.stringProperty("ColWidths",
                          joined(table.cols(), [&](int col) { return table.colWidth(col); }));
    writer.stringProperty("RowHeights",
                          joined(table.rows(), [&](int row) { return table.rowHeight(row); }));
    writer.booleanProperty("FullGrid", true);
    writer.integerProperty("ID", 0);
    writer.endRecord();

    // Every cell gets a record, even an empty one without attributes. Such a record holds only
    // Col, Row and HasProp.
    for (int row = 0; row < table.rows(); ++row) {
        for (int col = 0; col < table.cols(); ++col) {
            const QStringView text = table.storedText(col, row);
            const std::optional<CellAttributes> attributes = table.attributes(col, row);
            writer.beginRecord(kCellClass);
            writer.integerProperty("Col", col);
            writer.integerProperty("Row", row);
            if (numbers.changesOnSave(text))
                writer.stringProperty("Cell", numbers.toStored(text.toString()));
            else if (!text.isEmpty())
                writer.stringProperty("Cell", text);
            // HasProp tells the reader that an attribute record follows right after this cell
            // record.
            writer.booleanProperty("HasProp", attributes.has_value());
            writer.endRecord();
            if (attributes)
                GridAttributeRecord::write(writer, *attributes);
        }
    }
    return writer.take();
}

} // namespace

QByteArray GridTableFile::toBytes(const Table &table)
{
    return bytesOf(table);
}

QByteArray GridTableFile::toBytes(const TableContent &content)
{
    return bytesOf(content);
}

void GridTableFile::fromBytes(Table &table, QByteArrayView bytes)
{
    const NumberText numbers;
    GridValueReader reader(bytes);
    // The header is read before the guard is created, so a malformed header throws before the
    // table is touched.
    const Header header = readHeader(reader);

    RebuildGuard rebuild(table);
    // A header that is too large throws here, still before any cell is cleared.
    applyHeader(table, header);
    // Texts are decoded into the table's own held text: no allocation per cell.
    const GridValueReader::Room room = [&table](qsizetype units) { return table.textRoom(units); };
    // A single stray byte at the end is ignored.
    while (reader.remaining() >= 2) {
        // room lets the reader decode the text directly into the table's held text.
        const CellRecord cell = readCell(reader, room);
        // Only texts that NumberText converts need a QString copy. Any other text is set as the
        // view already placed in held text.
        if (numbers.changesOnLoad(cell.text))
            table.setCell(cell.col, cell.row, numbers.fromStored(cell.text.toString()));
        else
            table.setCellView(cell.col, cell.row, cell.text);
        if (!cell.hasProp)
            continue;
        // Attributes missing from the record keep the values the cell had.
        CellAttributes attributes = table.attributes(cell.col, cell.row).value_or(CellAttributes{});
        // A property GridAttributeRecord does not know throws, and the message names the class
        // read from the attribute record.
        readRecord(reader, [&](QByteArrayView name) {
            return GridAttributeRecord::readProperty(reader, name, attributes);
        });
        // The attributes are stored only after the whole attribute record is read, so a fault
        // inside it leaves the cell's attributes as they were.
        table.setAttributes(cell.col, cell.row, attributes);
    }
}

void GridTableFile::save(const Table &table, const QString &fileName)
{
    saveBytes(toBytes(table), fileName);
}

void GridTableFile::saveBytes(QByteArrayView bytes, const QString &fileName)
{
    FileReplace::replace(fileName, bytes);
}

void GridTableFile::load(Table &table, const QString &fileName)
{
    // The reader only views content.bytes(), so content must outlive fromBytes. As a local here,
    // it does.
    const FileContent content(fileName);
    fromBytes(table, content.bytes());
}
