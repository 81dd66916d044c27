#pragma once

#include <QString>
#include <QStringList>

class Table;

// The archive browser's list: one row per file of the archive folder, numbered from 1, with
// the date and time read from the file name and, in a hidden column, the file name itself.
class ArchiveCatalogue final
{
public:
    static constexpr int kNumberColumn = 0;
    static constexpr int kDateColumn = 1;
    static constexpr int kFileColumn = 2; // hidden in the window

    explicit ArchiveCatalogue(const QString &archiveFolder);

    // Every file of the folder, by name, which is chronological for archive names.
    QStringList fileNames() const;
    // "yyyymmdd_hhnn.zip" shown as "dd.mm.yyyy  hh:nn"; other names show whatever characters
    // stand at those places.
    static QString shownDate(const QString &fileName);

    static void setBuiltInHeaders(Table &grid);
    // Refills the rows below the header; the header row keeps what a language made of it and
    // gets the built-in texts only on a grid that has none.
    void listArchives(Table &grid) const;
    // The file name of a double-clicked row, or empty for the header or a row without one.
    static QString fileNameAt(const Table &grid, int row);

private:
    QString m_archiveFolder;
};
