/*
 * Orders the loading, flushing and shutdown of the tables and the log; m_loaded and m_finished
 * decide through writable() whether the log may be saved or handed out as a snapshot.
 */
#include "supervision/SiteRecords.h"

#include "common/OperatorChannel.h"

SiteRecords::SiteRecords(const Clock &clock, const QString &programDir, const QString &workingDir,
                         OperatorChannel &operatorChannel)
    : m_operator(operatorChannel)
    , m_tables(clock, programDir, workingDir, operatorChannel)
    , m_log(clock, programDir, operatorChannel)
{
}

SiteRecords::Loaded SiteRecords::load(int flushDelayMs)
{
    m_log.startFlushing(flushDelayMs);
    m_tables.startFlushing(flushDelayMs);
    Loaded loaded;
    // A load that fails leaves its flag at the default false.
    m_operator.guarded([&] { loaded.clients = m_tables.loadClients(); });
    m_operator.guarded([&] { loaded.devices = m_tables.loadDevices(); });
    m_operator.guarded([this] { m_log.LoadLog(); });
    // Set even when a load failed, so flush and snapshot use the log's table from now on.
    m_loaded = true;
    return loaded;
}

void SiteRecords::flush()
{
    if (writable())
        m_log.SaveLog();
    waitForSaves();
}

std::optional<TableContent> SiteRecords::snapshot(const QString &fileName)
{
    if (writable() && fileName == EventLog::kFileName)
        return m_log.fileContent();
    // The clients file is read as it is, so writes still pending on it are waited for first.
    if (fileName == DeviceTables::kClientsFileName)
        m_tables.clientsFile().waitForWrites();
    return std::nullopt;
}

void SiteRecords::reload()
{
    m_operator.guarded([this] { m_tables.loadClients(); });
    m_operator.guarded([this] { m_log.LoadLog(); });
}

void SiteRecords::waitForSaves()
{
    m_log.waitForSaves();
    m_tables.clientsFile().waitForWrites();
    m_tables.waitForSaves();
}

void SiteRecords::finish()
{
    // A second call returns at once.
    if (m_finished)
        return;
    m_log.stopFlushing();
    m_tables.finishSaving();
    m_log.SaveLog();
    // Set before the wait, so writable() is false from here on and later flushes and snapshots
    // leave the log alone.
    m_finished = true;
    waitForSaves();
}
