/*
 * Reads and writes the Client table's file. load first waits for any pending save, then reads
 * through GridTableFile. When the read fails, the file is copied aside, the table is reset to a
 * blank 2-row, 3-column grid and the report is thrown. save copies the table at the moment of the
 * call and writes that copy on the FileWorker; success or failure is passed back through later.
 */
#include "supervision/ClientsFile.h"

#include "common/Clock.h"
#include "common/Table.h"
#include "common/VarnelError.h"
#include "storage/DamagedFile.h"
#include "storage/GridTableFile.h"

#include <QFile>

#include <utility>

ClientsFile::ClientsFile(Table &clients, QString path, const Clock &clock,
                         OperatorChannel &operatorChannel)
    : m_clients(clients)
    , m_path(std::move(path))
    , m_clock(clock)
    , m_writes(operatorChannel)
{
}

bool ClientsFile::load()
{
    // A save under way would land over the file read here.
    m_writes.waitForWrites();
    // When there is no file, the table is left as it was.
    if (!QFile::exists(m_path))
        return false;
    try {
        GridTableFile::load(m_clients, m_path);
    } catch (const VarnelError &error) {
        const DamagedFile::Kept kept = DamagedFile::setAside(m_path, m_clock.now());
        m_clients.beginRebuild();
        m_clients.clearCells();
        m_clients.setRows(2);
        m_clients.setCols(3);
        m_clients.endRebuild();
        throw VarnelError(DamagedFile::report(m_path, error.message(), kept));
    }
    // The table gets three columns whatever the file held.
    m_clients.setCols(3);
    return true;
}

void ClientsFile::save()
{
    if (DamagedFile::isHeld(m_path))
        return;
    // The content is captured now, so later edits do not affect this write.
    m_writes.run([this, content = m_clients.snapshot()] {
        try {
            GridTableFile::saveBytes(GridTableFile::toBytes(content), m_path);
            m_writes.later([this] { m_writes.succeeded(); });
        } catch (const VarnelError &error) {
            m_writes.later([this, message = error.message()] { m_writes.reportOnce(message); });
        }
    });
}
