#include "report/LogbookCsv.h"

#include "report/Logbook.h"
#include "storage/CsvText.h"

namespace LogbookCsv {

void write(const Logbook &book, const LogbookTexts &texts, const QString &fileName)
{
    QList<QStringList> records;
    records.reserve(book.devices.size() + 1);
    records.append(texts.deviceHeaders());
    for (const Logbook::Device &device : book.devices)
        records.append(texts.deviceCells(device));
    CsvText::write(records, fileName);
}

} // namespace LogbookCsv
