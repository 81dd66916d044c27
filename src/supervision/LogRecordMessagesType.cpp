/*
 * Holds the Event log's fixed table of event codes with their Bulgarian and English texts, and a
 * reverse lookup from either text to the entry's index. Both functions share one static array:
 * LogRecordIndexOfText builds its hash from LogRecordMessages on its first call, and the views it
 * keys on point into that array's literals, which live for the whole program.
 */
#include "supervision/LogRecordMessagesType.h"

#include <QHash>

// A function-local static, built once on the first call with thread-safe initialisation, so the
// returned reference stays valid; an entry's position here is the index LogRecordIndexOfText
// returns.
const std::array<LogRecordMessagesType, 23> &LogRecordMessages()
{
    // The double blank in "021" and the "де- " in "029" are the texts as operators know them.
    static const std::array<LogRecordMessagesType, 23> kMessages = {{
        {u"020", u"Ниско батерийно захранване", u"Low battery", true},
        {u"021", u"Възстановяване на  батерийно захранване", u"Low battery restore", true},
        {u"022", u"Дефектирала аварийна лампа", u"Lamp trouble", true},
        {u"023", u"Аварийна лампа в изправност", u"Lamp trouble restore", true},
        {u"024", u"Устройството в изправност", u"Device trouble restore", true},
        {u"025", u"Неизправно устройство", u"Device trouble", true},
        {u"026", u"Устройството регистрирано неуспешно", u"Device not registered", true},
        {u"027", u"Устройството регистрирано успешно", u"Devices registered", true},
        {u"028", u"Устройството де-регистрирано неуспешно",
         u"Устройството де-регистрирано неуспешно", true},
        {u"029", u"Устройството де- регистрирано успешно", u"Устройството де- регистрирано успешно",
         true},
        {u"031", u"Редакция на данни на устройство", u"Редакция на данни на устройство", true},
        {u"100", u"Периодичен тест стартиран", u"Periodic test start", false},
        {u"101", u"Периодичен тест завършен", u"Periodic test end", false},
        {u"102", u"Сървис стартиран", u"Сървис стартиран", false},
        {u"103", u"Сървис килнат", u"Сървис килнат", false},
        {u"104", u"Връзка с GSM модул", u"GSM connected", false},
        {u"105", u"GSM модул разкачен", u"GSM disconnected", false},
        {u"106", u"Обновяване на приложението стартирано", u"Обновяване на приложението стартирано",
         false},
        {u"107", u"Обновяване на приложението завършено", u"Обновяване на приложението завършено",
         false},
        {u"108", u"Приложението инсталирано", u"Приложението инсталирано", false},
        {u"109", u"Приложението де-инсталирано", u"Приложението де-инсталирано", false},
        {u"110", u"Тест прекъснат", u"Тест прекъснат", false},
        {u"!!!R", u"Регистрирано устройство", u"Device registered", true},
    }};
    return kMessages;
}

int LogRecordIndexOfText(QStringView text)
{
    // Log rows are read back by the thousand (a report, a broker's backlog): one hash lookup
    // each rather than a pass over the table.
    static const QHash<QStringView, int> kIndexes = [] {
        // Keys are compared by content, so any view holding the same characters finds the entry,
        // wherever its string lives.
        QHash<QStringView, int> indexes;
        const auto &messages = LogRecordMessages();
        for (int i = 0; i < int(messages.size()); ++i) {
            // Where the English text equals the Bulgarian one, both inserts give the same key the
            // same index, so the repeat is harmless; a text shared by two different entries would
            // map to the later one, since insert replaces.
            indexes.insert(messages[i].EventBG, i);
            indexes.insert(messages[i].EventEN, i);
        }
        return indexes;
    }();
    // Any text not in the table, in either language, gives -1.
    return kIndexes.value(text, -1);
}
