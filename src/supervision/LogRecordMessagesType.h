#pragma once

#include <QStringView>

#include <array>

// One entry of the event-code table: the code an event is recorded under, its texts in the two
// languages, and whether the entry carries the device text.
struct LogRecordMessagesType
{
    QStringView Code;
    QStringView EventBG;
    QStringView EventEN;
    bool EvDevice;
};

// The fixed vocabulary of the Event log, in lookup order. Several English texts are Bulgarian on
// purpose: those events read the same in both languages.
const std::array<LogRecordMessagesType, 23> &LogRecordMessages();

// The index in LogRecordMessages of the entry whose text, in either language, is text; -1 when
// none. The Event log's file keeps only the text: this is how an entry is read back.
int LogRecordIndexOfText(QStringView text);
