/*
 * Fills the archive browser's three-column grid from the archive folder. fileNames lists the
 * folder sorted by name with backup leftovers removed. listArchives rebuilds the rows under a
 * header it keeps, shownDate formats each row's date, and fileNameAt reads the hidden file-name
 * column back.
 */
#include "storage/ArchiveCatalogue.h"

#include "common/Table.h"
#include "storage/Backup.h"

#include <QDir>

using namespace Qt::StringLiterals;

ArchiveCatalogue::ArchiveCatalogue(const QString &archiveFolder)
    : m_archiveFolder(archiveFolder)
{
}

QStringList ArchiveCatalogue::fileNames() const
{
    QStringList names = QDir(m_archiveFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    names.removeIf(Backup::isLeftover);
    return names;
}

QString ArchiveCatalogue::shownDate(const QString &fileName)
{
    // Reads fixed positions: year 0–3, month 4–5, day 6–7, hour 9–10, minute 11–12. A name too
    // short for these leaves the missing parts empty.
    return fileName.mid(6, 2) + u'.' + fileName.mid(4, 2) + u'.' + fileName.mid(0, 4) + u"  "_s +
           fileName.mid(9, 2) + u':' + fileName.mid(11, 2);
}

void ArchiveCatalogue::setBuiltInHeaders(Table &grid)
{
    grid.setCell(kNumberColumn, 0, u"Ном"_s);
    grid.setCell(kDateColumn, 0, u"Файл"_s);
}

void ArchiveCatalogue::listArchives(Table &grid) const
{
    // The header texts are read before clearCells wipes them, so a translated header survives the
    // rebuild.
    const QString numberHeader = grid.cell(kNumberColumn, 0);
    const QString dateHeader = grid.cell(kDateColumn, 0);
    const QStringList files = fileNames();
    grid.beginRebuild();
    grid.clearCells();
    grid.setCols(3);
    // One row per file plus the header, so an empty folder leaves only the header row.
    grid.setRows(int(files.size()) + 1);
    if (numberHeader.isEmpty() && dateHeader.isEmpty()) {
        setBuiltInHeaders(grid);
    } else {
        grid.setCell(kNumberColumn, 0, numberHeader);
        grid.setCell(kDateColumn, 0, dateHeader);
    }
    for (int i = 0; i < files.size(); ++i) {
        grid.setInt(kNumberColumn, i + 1, i + 1);
        grid.setCell(kDateColumn, i + 1, shownDate(files[i]));
        grid.setCell(kFileColumn, i + 1, files[i]);
    }
    grid.endRebuild();
}

QString ArchiveCatalogue::fileNameAt(const Table &grid, int row)
{
    // Row 0 is the header, and rows past the end have no file.
    if (row < 1 || row >= grid.rows())
        return QString();
    return grid.cell(kFileColumn, row);
}
