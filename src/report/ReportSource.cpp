/*
 * Copies the Event log, Device and Client tables into plain row lists that own their strings. Row
 * 0 and any row whose cells are all empty are skipped. followUp and journalIgnored keep their
 * defaults here.
 */
#include "report/ReportSource.h"

#include "common/Table.h"

namespace {

bool blankRow(const Table &table, int row)
{
    for (int col = 0; col < table.cols(); ++col) {
        if (!table.cell(col, row).isEmpty())
            return false;
    }
    return true;
}

} // namespace

ReportSource ReportSource::fromTables(const Table &log, const Table &devices, const Table &clients)
{
    ReportSource source;
    source.log.reserve(log.rows());
    // Starting at 1 leaves out the header row; the reserve above counts it, which only wastes one
    // slot.
    for (int row = 1; row < log.rows(); ++row) {
        if (!blankRow(log, row))
            source.log.append({log.cell(0, row), log.cell(1, row), log.cell(2, row)});
    }
    source.devices.reserve(devices.rows());
    for (int row = 1; row < devices.rows(); ++row) {
        if (!blankRow(devices, row))
            source.devices.append({devices.cell(0, row), devices.cell(1, row), devices.cell(2, row),
                                   devices.cell(3, row), devices.cell(4, row)});
    }
    source.clients.reserve(clients.rows());
    for (int row = 1; row < clients.rows(); ++row) {
        if (!blankRow(clients, row))
            source.clients.append({clients.cell(1, row), clients.cell(2, row)});
    }
    return source;
}
