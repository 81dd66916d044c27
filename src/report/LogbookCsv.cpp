/*
 * Turns a logbook into rows of cells for comma-separated text. records builds the rows in a fixed
 * order, with every label and header taken from LogbookTexts, and write passes them to
 * CsvText::write. Each table comes after an empty row and starts with its caption row and header
 * row. Single-cell rows carry the title and explanations, and the journal-ignored note appears
 * only when the logbook sets it.
 */
#include "report/LogbookCsv.h"

#include "common/UnixTime.h"
#include "report/Logbook.h"
#include "storage/CsvText.h"

namespace LogbookCsv {

QList<QStringList> records(const Logbook &book, const LogbookTexts &texts)
{
    QList<QStringList> out;
    // Room for one row per device, event and fault plus the fixed rows around them; the added
    // count only sizes the reservation and limits nothing.
    out.reserve(book.devices.size() + book.events.size() + book.faults.size() + 32);
    out.append({texts.title()});
    out.append({texts.site(), book.site});
    out.append({texts.period(), LogbookTexts::periodText(book.period)});
    out.append({texts.made(), UnixTime::tableFormat(book.madeAt)});
    out.append(QStringList());
    out.append({texts.whatIsTested()});
    out.append({texts.whatIsTestedText()});
    if (book.journalIgnored)
        out.append({texts.journalIgnored()});

    out.append(QStringList());
    out.append({texts.devicesTable()});
    out.append(texts.deviceHeaders());
    for (const Logbook::Device &device : book.devices)
        out.append(texts.deviceCells(device));

    out.append(QStringList());
    out.append({texts.eventsTable()});
    out.append(texts.eventHeaders());
    for (const Logbook::Event &event : book.events)
        out.append(texts.eventCells(event));

    // The columns left to the pen are there, empty, so a spreadsheet shows them.
    out.append(QStringList());
    out.append({texts.followUpTable()});
    out.append(texts.followUpHeaders());
    for (const Logbook::Event &fault : book.faults)
        out.append(texts.followUpCells(fault));

    out.append(QStringList());
    out.append({texts.signatureBlock()});
    for (const QString &line : texts.signatureLines())
        out.append({line, QString()});
    return out;
}

void write(const Logbook &book, const LogbookTexts &texts, const QString &fileName)
{
    CsvText::write(records(book, texts), fileName);
}

} // namespace LogbookCsv
