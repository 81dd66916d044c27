#include "storage/ContactImport.h"

#include "common/Table.h"
#include "storage/ClientImportTarget.h"
#include "storage/ContactsReader.h"
#include "storage/CsvText.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

// The comma-separated text writes a line break bare, which the loader would take for the end of
// the row. 0x0B is the text's own mark for a line break: loading turns it back into CR LF.
QList<QStringList> withLineBreaksMarked(QList<QStringList> records)
{
    for (QStringList &record : records) {
        for (QString &value : record) {
            value.replace(u"\r\n"_s, u"\x0B"_s);
            value.replace(u'\r', u'\x0B');
            value.replace(u'\n', u'\x0B');
        }
    }
    return records;
}

} // namespace

ContactImport::ContactImport(const QString &workingDir, ClientImportTarget &target)
    : m_workingDir(workingDir)
    , m_target(target)
{
}

QString ContactImport::csvFileName() const
{
    return QDir(m_workingDir).filePath(kCsvName);
}

bool ContactImport::ImportDB(const QString &databaseFile)
{
    // Read whole before writing, so a database error leaves no file behind.
    CsvText::write(withLineBreaksMarked(ContactsReader::read(databaseFile)), csvFileName());
    return true;
}

void ContactImport::importContacts(const QString &databaseFile)
{
    ImportDB(databaseFile);

    // Loaded aside first: a load that fails leaves the Client table as it was.
    Table loaded(1);
    // Written by the import itself with ",": a guess could split a single column on "-".
    CsvText::load(loaded, csvFileName(), u',');

    // Every cell is replaced, so a database with fewer columns leaves no earlier names or
    // phones in the rows.
    Table &clients = m_target.clientTable();
    clients.beginRebuild();
    clients.clearCells();
    clients.setCols(loaded.cols());
    clients.setRows(loaded.rows());
    for (int row = 0; row < loaded.rows(); ++row) {
        for (int col = 0; col < loaded.cols(); ++col)
            clients.setCell(col, row, loaded.cell(col, row));
    }
    clients.endRebuild();

    m_target.SetClientHeaders();
    m_target.SaveClients();
    m_target.LoadClient();
}
