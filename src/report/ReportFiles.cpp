#include "report/ReportFiles.h"

#include "common/Table.h"
#include "storage/GridTableFile.h"
#include "supervision/DeviceTables.h"
#include "supervision/EventLog.h"

#include <QDir>
#include <QFile>

namespace {

void loadIfPresent(Table &table, const QString &path)
{
    if (QFile::exists(path))
        GridTableFile::load(table, path);
}

} // namespace

namespace ReportFiles {

ReportSource read(const QString &programDir, const QString &workingDir)
{
    Table log(3);
    Table devices(5);
    Table clients(3);
    loadIfPresent(clients, QDir(programDir).filePath(DeviceTables::kClientsFileName.toString()));
    loadIfPresent(devices, QDir(workingDir).filePath(DeviceTables::kDevicesFileName.toString()));
    loadIfPresent(log, QDir(programDir).filePath(EventLog::kFileName.toString()));
    return ReportSource::fromTables(log, devices, clients);
}

QString siteName(const QString &programDir)
{
    return QDir(QDir(programDir).absolutePath()).dirName();
}

} // namespace ReportFiles
