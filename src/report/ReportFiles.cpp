#include "report/ReportFiles.h"

#include "common/Table.h"
#include "config/Settings.h"
#include "config/SettingsFile.h"
#include "followup/FollowUpRecords.h"
#include "storage/EventJournal.h"
#include "storage/FileContent.h"
#include "storage/GridTableFile.h"
#include "supervision/DeviceMarks.h"
#include "supervision/DeviceTableFile.h"
#include "supervision/DeviceTables.h"
#include "supervision/EventLog.h"

#include <QDir>
#include <QFile>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// A console saving a whole table file while the report reads it replaces the file and then
// empties its journal; reading both again once sees them agree.
constexpr int kLogReads = 3;

void loadIfPresent(Table &table, const QString &path)
{
    if (QFile::exists(path))
        GridTableFile::load(table, path);
}

// Appends the entries as the console replays them, trimming the oldest where it would.
void replay(Table &log, const QList<QStringList> &entries)
{
    for (const QStringList &cells : entries) {
        const int row = log.rows();
        log.setRows(row + 1);
        for (int col = 0; col < EventJournal::kCellsPerEntry; ++col)
            log.setCell(col, row, cells.value(col));
        if (log.rows() > EventLog::kMaxRows)
            log.RemoveRows(1, EventLog::kTrimRows);
    }
}

// Loads the Event log; tells whether a journal with entries had to be left out.
bool readLog(Table &log, const QString &programDir)
{
    const QString path = QDir(programDir).filePath(EventLog::kFileName.toString());
    const EventJournal journal(QDir(programDir).filePath(EventLog::kJournalName.toString()));
    std::optional<FileContent> file;
    EventJournal::Contents entries;
    bool extends = true;
    qsizetype held = 0; // of the entries, those the file already holds
    for (int attempt = 0; attempt < kLogReads; ++attempt) {
        file.reset();
        if (QFile::exists(path))
            file.emplace(path);
        entries = journal.read();
        held = 0;
        extends = true;
        // The digest costs as much as the table: only a journal with entries asks for it.
        if (entries.entries.isEmpty())
            break;
        const QByteArray digest = EventJournal::digestOf(file ? file->bytes() : QByteArray());
        const bool follows = entries.base == digest;
        const std::optional<qsizetype> checkpointHeld =
            !follows && file ? entries.heldByCheckpoint(digest) : std::nullopt;
        held = checkpointHeld.value_or(0);
        extends = follows || checkpointHeld.has_value();
        if (extends)
            break;
    }
    if (file) {
        GridTableFile::fromBytes(log, file->bytes());
        EventLog::trimOversized(log);
    }
    if (!extends)
        return true;
    replay(log, entries.entries.sliced(held));
    return false;
}

// Loads the Device table with the battery marks journaled since "Devices.bin" was written, as
// the console holds it; marks of a journal that does not follow the file are left out.
void readDevices(Table &devices, const QString &workingDir)
{
    const QString path = QDir(workingDir).filePath(DeviceTables::kDevicesFileName.toString());
    const EventJournal journal(QDir(workingDir).filePath(DeviceTableFile::kJournalName.toString()));
    std::optional<FileContent> file;
    EventJournal::Contents marks;
    bool follows = true;
    for (int attempt = 0; attempt < kLogReads; ++attempt) {
        file.reset();
        if (QFile::exists(path))
            file.emplace(path);
        marks = journal.read();
        follows = marks.entries.isEmpty() ||
                  marks.base == EventJournal::digestOf(file ? file->bytes() : QByteArray());
        if (follows)
            break;
    }
    if (file)
        GridTableFile::fromBytes(devices, file->bytes());
    if (follows)
        DeviceMarks::replay(devices, marks.entries);
}

} // namespace

namespace ReportFiles {

ReportSource read(const QString &programDir, const QString &workingDir)
{
    Table log(3);
    Table devices(5);
    Table clients(3);
    loadIfPresent(clients, QDir(programDir).filePath(DeviceTables::kClientsFileName.toString()));
    readDevices(devices, workingDir);
    const bool journalIgnored = readLog(log, programDir);
    ReportSource source = ReportSource::fromTables(log, devices, clients);
    source.journalIgnored = journalIgnored;
    source.followUp =
        FollowUpRecords::read(QDir(programDir).filePath(FollowUpRecords::kFileName.toString()));
    return source;
}

QString siteName(const QString &programDir)
{
    Settings settings;
    settings.setSiteName(
        SettingsFile::readSiteName(SettingsFile::fileNameFor(programDir, u"varnel"_s)));
    return settings.site();
}

} // namespace ReportFiles
