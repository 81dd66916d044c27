/*
 * Shows a grid table file, exports it to CSV, or imports one from CSV. Each command loads the
 * whole table into a Table first, then prints it or writes it in the other format. Wrong usage
 * exits with 2 before any file is touched. A VarnelError from loading or saving exits with 1.
 */
#include "common/Table.h"
#include "common/VarnelError.h"
#include "storage/CsvText.h"
#include "storage/GridTableFile.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr int kFailed = 1;
constexpr int kWrongUsage = 2;

const char kUsage[] = "usage: varnel-tables show FILE\n"
                      "       varnel-tables export FILE OUT.csv\n"
                      "       varnel-tables import IN.csv FILE\n";

// Collects one row's cells in column order; Table::cell takes the column first.
QStringList rowCells(const Table &table, int row)
{
    QStringList cells;
    cells.reserve(table.cols());
    for (int col = 0; col < table.cols(); ++col)
        cells.append(table.cell(col, row));
    return cells;
}

void show(const QString &fileName)
{
    Table table(1);
    GridTableFile::load(table, fileName);
    QTextStream out(stdout);
    // One line per row, cells separated by tabs.
    for (int row = 0; row < table.rows(); ++row)
        out << rowCells(table, row).join(u'\t') << '\n';
}

void exportCsv(const QString &fileName, const QString &csvName)
{
    Table table(1);
    GridTableFile::load(table, fileName);
    QList<QStringList> records;
    records.reserve(table.rows());
    for (int row = 0; row < table.rows(); ++row)
        records.append(rowCells(table, row));
    CsvText::write(records, csvName);
}

void importCsv(const QString &csvName, const QString &fileName)
{
    Table table(1);
    CsvText::load(table, csvName);
    GridTableFile::save(table, fileName);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString command = args.value(0);
    // show needs exactly one file, and export and import need exactly two; anything else,
    // including a missing command, prints the usage.
    const bool usageOk = (command == u"show" && args.size() == 2) ||
                         ((command == u"export" || command == u"import") && args.size() == 3);
    if (!usageOk) {
        std::fputs(kUsage, stderr);
        return kWrongUsage;
    }
    try {
        if (command == u"show")
            show(args[1]);
        else if (command == u"export")
            exportCsv(args[1], args[2]);
        else
            importCsv(args[1], args[2]);
    } catch (const VarnelError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return kFailed;
    }
    return 0;
}
