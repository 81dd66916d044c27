#include "storage/ContactsReader.h"

#include "common/VarnelError.h"
#include "storage/CsvText.h"

#include <sqlite3.h>

#include <QFile>
#include <QUrl>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct CloseDatabase
{
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
struct FinalizeStatement
{
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};

constexpr HeldText kContactTooLarge{
    u"lblstrContactTooLarge",
    u"Row %d, column \"%s\" of the contacts holds more than %d KiB; nothing was imported."};

[[noreturn]] void fail(sqlite3 *db)
{
    throw VarnelError(QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory"));
}

QString columnText(sqlite3_stmt *statement, int column)
{
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return QString();
    // The database's own text form: integers in decimal, reals as SQLite prints them.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
}

} // namespace

QList<QStringList> ContactsReader::read(const QString &databaseFile)
{
    // Immutable: nothing is written beside the operator's database, not even the "-wal" and
    // "-shm" files a read of a WAL-mode database would create. Only when a "-wal" file is
    // already there, holding commits not yet in the database file, is it read the usual way.
    const bool walPresent = QFile::exists(databaseFile + u"-wal"_s);
    const QByteArray name = walPresent
                                ? QFile::encodeName(databaseFile)
                                : QUrl::fromLocalFile(databaseFile).toEncoded() + "?immutable=1";
    sqlite3 *opened = nullptr;
    const int openResult =
        sqlite3_open_v2(name.constData(), &opened,
                        SQLITE_OPEN_READONLY | (walPresent ? 0 : SQLITE_OPEN_URI), nullptr);
    const std::unique_ptr<sqlite3, CloseDatabase> db(opened);
    if (openResult != SQLITE_OK)
        fail(db.get());

    sqlite3_stmt *prepared = nullptr;
    if (sqlite3_prepare_v2(db.get(), "SELECT * FROM contacts", -1, &prepared, nullptr) != SQLITE_OK)
        fail(db.get());
    const std::unique_ptr<sqlite3_stmt, FinalizeStatement> statement(prepared);

    const int columns = sqlite3_column_count(statement.get());
    QList<QStringList> records;
    QStringList names;
    for (int c = 0; c < columns; ++c)
        names.append(QString::fromUtf8(sqlite3_column_name(statement.get(), c)));
    records.append(names);

    int step;
    while ((step = sqlite3_step(statement.get())) == SQLITE_ROW) {
        QStringList record;
        record.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            // Measured before it is copied: a huge value costs its row's read, nothing more.
            sqlite3_column_text(statement.get(), c);
            if (sqlite3_column_bytes(statement.get(), c) > CsvText::kMaxCellChars)
                throw VarnelError(VarnelError::format(
                    kContactTooLarge, {QString::number(records.size()), names.at(c),
                                       QString::number(CsvText::kMaxCellChars / 1024)}));
            record.append(columnText(statement.get(), c));
        }
        records.append(record);
    }
    if (step != SQLITE_DONE)
        fail(db.get());
    return records;
}
