// Searching a full Event log (30000 rows) from the log window's search bar, beside a baseline
// that only scans a plain list of the same texts.
#include "common/Table.h"
#include "common/TableSearch.h"

#include <benchmark/benchmark.h>

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRows = 30000;

QString cellText(int col, int row)
{
    switch (col) {
    case 0:
        return u"%1.02.2024 10:%2"_s.arg(row % 28 + 1).arg(row % 60, 2, 10, QChar(u'0'));
    case 1:
        return u"Устройство номер %1"_s.arg(row);
    default:
        return row % 7 == 0 ? u"Ниска батерия"_s : u"Успешен тест"_s;
    }
}

Table &fullLog()
{
    static Table table(3);
    if (table.rows() < kRows + 1) {
        table.beginRebuild();
        table.setRows(kRows + 1);
        for (int row = 1; row <= kRows; ++row)
            for (int col = 0; col < 3; ++col)
                table.setCell(col, row, cellText(col, row));
        table.endRebuild();
    }
    return table;
}

// Baseline: every cell's text in one flat list, searched with the same comparison.
void BM_PlainListScan(benchmark::State &state)
{
    QStringList cells;
    for (int row = 1; row <= kRows; ++row)
        for (int col = 0; col < 3; ++col)
            cells << cellText(col, row);
    const QString needle = u"НИСКА"_s;
    for (auto _ : state) {
        int count = 0;
        for (const QString &cell : cells)
            count += cell.contains(needle, Qt::CaseInsensitive) ? 1 : 0;
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * kRows * 3);
}
BENCHMARK(BM_PlainListScan)->Unit(benchmark::kMillisecond);

// What the search bar does on each click: next match, then its place and the count.
void BM_SearchStepWithCounter(benchmark::State &state)
{
    Table &table = fullLog();
    TableSearch search(&table);
    search.setText(u"НИСКА"_s);
    for (auto _ : state) {
        const auto at = search.findNext();
        if (at.row > 0)
            table.setCurrentRow(at.row);
        benchmark::DoNotOptimize(search.resultText(u"(%d of %d)"));
    }
    state.SetItemsProcessed(state.iterations() * kRows * 3);
}
BENCHMARK(BM_SearchStepWithCounter)->Unit(benchmark::kMillisecond);

// A search with no match walks the whole table once.
void BM_SearchMiss(benchmark::State &state)
{
    Table &table = fullLog();
    TableSearch search(&table);
    search.setText(u"Стоян"_s);
    for (auto _ : state)
        benchmark::DoNotOptimize(search.findNext());
    state.SetItemsProcessed(state.iterations() * kRows * 3);
}
BENCHMARK(BM_SearchMiss)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
