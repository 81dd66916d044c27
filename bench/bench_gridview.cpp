// The log window's grid over a full Event log (30000 rows) beside the same grid over one screen
// of rows: scrolling a page and repainting, and a whole rebuild of the table under the view.
#include "common/Table.h"
#include "ui/widgets/GridView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace {

void fill(Table &table, int rows)
{
    table.beginRebuild();
    table.setRows(rows + 1);
    table.setCell(0, 0, u"Дата"_s);
    table.setCell(1, 0, u"Устройство"_s);
    table.setCell(2, 0, u"Събитие"_s);
    for (int row = 1; row <= rows; ++row) {
        const QString minute = u"%1"_s.arg(row % 60, 2, 10, QChar(u'0'));
        table.setCell(0, row, u"01.02.2024 10:"_s + minute);
        table.setCell(1, row, u"Устройство номер %1"_s.arg(row));
        table.setCell(2, row, u"Успешен тест"_s);
    }
    table.endRebuild();
}

void BM_ScrollAndPaint(benchmark::State &state)
{
    Table table(3);
    fill(table, static_cast<int>(state.range(0)));
    GridView view(&table);
    view.setColumnWidths({140, 153, 241});
    view.setStretchColumn(2);
    view.resize(600, 500);
    view.show();
    QScrollBar *bar = view.verticalScrollBar();
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        // Rendering into a pixmap paints the rows now shown, exposed window or not.
        benchmark::DoNotOptimize(view.viewport()->grab());
    }
}
// 30 rows is about one screen and a bit: the baseline.
BENCHMARK(BM_ScrollAndPaint)->Arg(30)->Arg(30000)->Unit(benchmark::kMillisecond);

void BM_RebuildUnderView(benchmark::State &state)
{
    Table table(3);
    GridView view(&table);
    view.resize(600, 500);
    view.show();
    for (auto _ : state) {
        fill(table, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(view.viewport()->grab());
    }
}
BENCHMARK(BM_RebuildUnderView)->Arg(30)->Arg(30000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
