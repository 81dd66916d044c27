// Save and load of a full Event log (30000 rows x 3 columns) as a Grid table file, each beside
// a baseline measured in the same run: moving the same file's bytes between disk and memory
// and converting its texts once.
#include "common/Table.h"
#include "storage/GridTableFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// Row 0 is the header, so the log holds kRows - 1 event rows.
constexpr int kRows = 30000;

const QStringList kEvents{
    u"Ниско батерийно захранване"_s,
    u"Възстановено батерийно захранване"_s,
    u"Успешен тест"_s,
    u"Неуспешен тест"_s,
    u"Регистрирано устройство"_s,
    u"Връзката с модема е прекъсната"_s,
};

const QStringList kNames{
    u"Иванов Петър"_s, u"Георгиева Мария"_s, u"Школа Слънце 2"_s,
    u"Склад Север"_s,  u"Dimitrov Ltd."_s,   u"Хотел Изгрев, вход Б"_s,
};

Table &eventLog()
{
    // Built once and shared by every benchmark, never freed. BM_SaveBaseline is registered first
    // and calls it before its loop, so when all run in order, the build stays out of every timed
    // part.
    static Table *const table = [] {
        auto *log = new Table(3);
        log->setRows(kRows);
        log->setCell(0, 0, u"Дата"_s);
        log->setCell(1, 0, u"Устройство"_s);
        log->setCell(2, 0, u"Събитие"_s);
        for (int row = 1; row < kRows; ++row) {
            log->setCell(0, row,
                         u"%1.12.2026 %2:%3"_s.arg(1 + row % 28, 2, 10, QLatin1Char('0'))
                             .arg(row % 24, 2, 10, QLatin1Char('0'))
                             .arg(row % 60, 2, 10, QLatin1Char('0')));
            // Names and events cycle by row; row 500, for example, gets kNames[2] and the number
            // 0, giving "Школа Слънце 2 0".
            log->setCell(1, row, kNames[row % kNames.size()] + u' ' + QString::number(row % 500));
            log->setCell(2, row, kEvents[row % kEvents.size()]);
        }
        return log;
    }();
    return *table;
}

QStringList cellTexts(const Table &table)
{
    // Row by row, header included, 3 texts per row, so 90000 texts in all.
    QStringList texts;
    for (int row = 0; row < table.rows(); ++row) {
        for (int col = 0; col < table.cols(); ++col)
            texts.append(table.cell(col, row));
    }
    return texts;
}

void BM_SaveGridTableFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(u"Log.dbt"_s);
    qint64 size = 0;
    for (auto _ : state) {
        GridTableFile::save(eventLog(), fileName);
        // The size is taken after each save and used for the byte throughput.
        size = QFile(fileName).size();
    }
    state.SetBytesProcessed(state.iterations() * size);
}

void BM_SaveBaseline(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(u"Log.dbt"_s);
    const QStringList texts = cellTexts(eventLog());
    // The size of the real encoding is taken once, so the baseline writes exactly as many bytes as
    // the real save.
    const qsizetype size = GridTableFile::toBytes(eventLog()).size();
    for (auto _ : state) {
        QByteArray bytes;
        bytes.reserve(size);
        for (const QString &text : texts)
            bytes.append(text.toUtf8());
        // Pads the joined UTF-8 texts with zero bytes up to that size.
        bytes.resize(size, '\0');
        // Written through QSaveFile, which replaces the whole file on commit, like a full save.
        QSaveFile file(fileName);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        file.commit();
    }
    state.SetBytesProcessed(state.iterations() * size);
}

void BM_LoadGridTableFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(u"Log.dbt"_s);
    // The file is written once, before the loop, so only the load is timed.
    GridTableFile::save(eventLog(), fileName);
    for (auto _ : state) {
        Table table(3);
        GridTableFile::load(table, fileName);
        // Reading the last row's event keeps the load from being optimised away.
        benchmark::DoNotOptimize(table.cell(2, kRows - 1));
    }
    state.SetBytesProcessed(state.iterations() * QFile(fileName).size());
}

void BM_LoadBaseline(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(u"Log.dbt"_s);
    GridTableFile::save(eventLog(), fileName);
    QList<QByteArray> encoded;
    // Encoded in advance, so that the timed part only decodes each text once.
    for (const QString &text : cellTexts(eventLog()))
        encoded.append(text.toUtf8());
    for (auto _ : state) {
        QFile file(fileName);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        QStringList texts;
        texts.reserve(encoded.size());
        for (const QByteArray &text : encoded)
            texts.append(QString::fromUtf8(text));
        benchmark::DoNotOptimize(bytes.data());
        benchmark::DoNotOptimize(texts.last());
    }
    state.SetBytesProcessed(state.iterations() * QFile(fileName).size());
}

} // namespace

// Each baseline is registered just before the operation it is measured against.
BENCHMARK(BM_SaveBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveGridTableFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadGridTableFile)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
