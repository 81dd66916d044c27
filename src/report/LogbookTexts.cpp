/*
 * Supplies every caption, header row and table cell that the logbook writers put out, each in
 * Bulgarian or English. Each wording method hands both versions to pick, which returns the one
 * chosen by the language fixed at construction, so one object words a whole report in a single
 * language. The cell builders turn a Logbook device or event into strings in the same column order
 * as the matching header list, leaving a cell blank where there is no date or result.
 * followUpCells starts from eventCells, so both tables share their first three columns.
 */
#include "report/LogbookTexts.h"

#include "common/UnixTime.h"
#include "supervision/LogRecordMessagesType.h"

#include <algorithm>

using namespace Qt::StringLiterals;

// The comparison is exact, so any other spelling such as "BG" or "en-GB" yields nullopt and the
// caller must reject it.
std::optional<LogbookTexts::Language> LogbookTexts::languageNamed(QStringView name)
{
    if (name == u"bg")
        return Language::Bulgarian;
    if (name == u"en")
        return Language::English;
    return std::nullopt;
}

// Both versions arrive as views and only the chosen one is turned into a QString; every language
// other than English gets the Bulgarian text.
QString LogbookTexts::pick(QStringView bulgarian, QStringView english) const
{
    return (m_language == Language::English ? english : bulgarian).toString();
}

QString LogbookTexts::title() const
{
    return pick(u"Дневник на аварийното осветление", u"Emergency lighting logbook");
}

QString LogbookTexts::site() const
{
    return pick(u"Обект", u"Site");
}

QString LogbookTexts::period() const
{
    return pick(u"Период", u"Period");
}

QString LogbookTexts::made() const
{
    return pick(u"Изготвен", u"Made");
}

// Static because the dates do not depend on the language: both ends go through
// UnixTime::tableFormat and are joined by an en dash.
QString LogbookTexts::periodText(const ReportPeriod &period)
{
    return UnixTime::tableFormat(period.from) + u" – "_s + UnixTime::tableFormat(period.to);
}

// The lambda takes the singular only for a count of exactly 1, so 0 and 2 both take the plural:
// with totals.devices at 1 the first caption is "Device", at 0 it is "Devices". The captions come
// in the order devices, testsRun, testsAllPassed, failingNow, lowBatteryNow, so a caller can pair
// each one with its number by position.
QStringList LogbookTexts::totalsCaptions(const Logbook::Totals &totals) const
{
    const auto number = [this](int count, QStringView bulgarianOne, QStringView bulgarianMany,
                               QStringView englishOne, QStringView englishMany) {
        return count == 1 ? pick(bulgarianOne, englishOne) : pick(bulgarianMany, englishMany);
    };
    return {number(totals.devices, u"Устройство", u"Устройства", u"Device", u"Devices"),
            number(totals.testsRun, u"Проведен периодичен тест", u"Проведени периодични тестове",
                   u"Periodic test run", u"Periodic tests run"),
            number(totals.testsAllPassed, u"Тест без неизправни устройства",
                   u"Тестове без неизправни устройства", u"Test with every device passed",
                   u"Tests with every device passed"),
            number(totals.failingNow, u"Неизправно устройство сега", u"Неизправни устройства сега",
                   u"Device failing now", u"Devices failing now"),
            number(totals.lowBatteryNow, u"Устройство с ниска батерия сега",
                   u"Устройства с ниска батерия сега", u"Device with low battery now",
                   u"Devices with low battery now")};
}

QString LogbookTexts::whatIsTested() const
{
    return pick(u"Какво се проверява", u"What is tested");
}

QString LogbookTexts::whatIsTestedText() const
{
    return pick(
        u"Периодичният тест е тестово обаждане на контролера до всяко регистрирано устройство: "
        u"устройство, което отговори, се отчита като изправно, а такова, което не отговори или "
        u"съобщи неизправност, като неизправно. Съобщението за ниска батерия е SMS от "
        u"устройство, чиято батерия е изтощена; то важи, докато устройството не съобщи, че "
        u"батерията е възстановена. Отчетът не обхваща функционалните изпитвания и изпитванията "
        u"за продължителност на лампите, които се правят ръчно и се записват отделно.",
        u"A periodic test is the controller's call to each registered device: a device that "
        u"answers is counted as passed, one that does not answer or reports a fault as failed. "
        u"A low-battery report is an SMS from a device whose battery is low; it stands until "
        u"the device reports its battery restored. This report does not cover the functional "
        u"and duration tests of the lamps, which are done by hand and recorded separately.");
}

// Wording for the case where ReportFiles leaves the journal's entries out because the journal does
// not follow the log file beside it.
QString LogbookTexts::journalIgnored() const
{
    return pick(u"Записите в „Log.jnl“ не са включени: той не продължава този „Log.dbt“ "
                u"(конзолата вероятно току-що е записала целия дневник).",
                u"The entries of \"Log.jnl\" are left out: it does not extend this \"Log.dbt\" "
                u"(the console has most likely just saved the whole log).");
}

QString LogbookTexts::testsChart() const
{
    return pick(u"Периодични тестове", u"Periodic tests");
}

QString LogbookTexts::batteryChart() const
{
    return pick(u"Събития на батериите по месеци", u"Battery events per month");
}

QString LogbookTexts::passed() const
{
    return pick(u"Изправни", u"Passed");
}

QString LogbookTexts::failed() const
{
    return pick(u"Неизправни", u"Failed");
}

QString LogbookTexts::lowBattery() const
{
    return pick(u"Ниска батерия", u"Low battery");
}

QString LogbookTexts::restored() const
{
    return pick(u"Възстановена", u"Restored");
}

QString LogbookTexts::devicesTable() const
{
    return pick(u"Устройства", u"Devices");
}

// There are eleven headers, one for each cell of deviceCells and in the same order. A new column
// has to be added to both language lists and to deviceCells.
QStringList LogbookTexts::deviceHeaders() const
{
    if (m_language == Language::English)
        return {u"No."_s,         u"Name"_s,      u"Phone"_s,
                u"Tests"_s,       u"Passed"_s,    u"Failed"_s,
                u"Last result"_s, u"Date"_s,      u"Low battery events"_s,
                u"Battery"_s,     u"Registered"_s};
    return {u"Ном."_s,          u"Име"_s,        u"Телефон"_s,           u"Тестове"_s,
            u"Изправни"_s,      u"Неизправни"_s, u"Последен резултат"_s, u"Дата"_s,
            u"Ниска батерия"_s, u"Батерия"_s,    u"Регистрирано"_s};
}

QString LogbookTexts::eventsTable() const
{
    return pick(u"Неизправности и събития", u"Faults and events");
}

QStringList LogbookTexts::eventHeaders() const
{
    if (m_language == Language::English)
        return {u"Date"_s, u"Device"_s, u"Event"_s};
    return {u"Дата"_s, u"Устройство"_s, u"Събитие"_s};
}

QString LogbookTexts::followUpTable() const
{
    return pick(u"Проследяване на неизправностите", u"Fault follow-up");
}

// There are seven headers. The first three match eventCells. Action, date and name follow, which
// followUpCells fills from the fault's records, and then the signature column, which followUpCells
// always leaves empty.
QStringList LogbookTexts::followUpHeaders() const
{
    if (m_language == Language::English)
        return {u"Date"_s, u"Device"_s, u"Fault"_s,    u"Action taken"_s,
                u"Date"_s, u"Name"_s,   u"Signature"_s};
    return {u"Дата"_s, u"Устройство"_s, u"Неизправност"_s, u"Предприето действие"_s,
            u"Дата"_s, u"Име"_s,        u"Подпис"_s};
}

QString LogbookTexts::signatureBlock() const
{
    return pick(u"Заверка", u"Sign-off");
}

QStringList LogbookTexts::signatureLines() const
{
    if (m_language == Language::English)
        return {u"Responsible person"_s, u"Date"_s, u"Signature"_s};
    return {u"Отговорно лице"_s, u"Дата"_s, u"Подпис"_s};
}

QString LogbookTexts::month(int year, int month) const
{
    static const QStringView kBulgarian[] = {u"Януари",    u"Февруари", u"Март",    u"Април",
                                             u"Май",       u"Юни",      u"Юли",     u"Август",
                                             u"Септември", u"Октомври", u"Ноември", u"Декември"};
    static const QStringView kEnglish[] = {u"January",   u"February", u"March",    u"April",
                                           u"May",       u"June",     u"July",     u"August",
                                           u"September", u"October",  u"November", u"December"};
    // Month numbers run from 1 to 12. Anything outside that range is clamped instead of indexing
    // past the tables, so month 0 reads as January and month 13 as December. Month 3 in English
    // gives "March" followed by a space and the year.
    const int index = std::clamp(month, 1, 12) - 1;
    return pick(kBulgarian[index], kEnglish[index]) + u' ' + QString::number(year);
}

QString LogbookTexts::continued() const
{
    return pick(u"(продължение)", u"(continued)");
}

QString LogbookTexts::noData() const
{
    return pick(u"Няма записи за периода", u"Nothing recorded in the period");
}

// The template holds %1 for the page number and %2 for the page count, for the caller to fill.
QString LogbookTexts::page() const
{
    return pick(u"Стр. %1 от %2", u"Page %1 of %2");
}

QString LogbookTexts::subject() const
{
    return pick(u"Периодични тестове, неизправности и батерии на аварийното осветление",
                u"Periodic tests, faults and batteries of the emergency lighting");
}

QString LogbookTexts::result(Logbook::Result result) const
{
    // One device's result: the singular of the chart's legend.
    switch (result) {
    case Logbook::Result::Passed:
        return pick(u"Изправно", u"Passed");
    case Logbook::Result::Failed:
        return pick(u"Неизправно", u"Failed");
    // None, a device with no test result, falls out of the switch to an empty string, so its cell
    // stays blank.
    case Logbook::Result::None:
        break;
    }
    return QString();
}

// A lowSince of 0 means the battery is not marked low. Any other value is shown after the prefix,
// formatted by UnixTime::tableFormat.
QString LogbookTexts::batteryState(qint64 lowSince) const
{
    if (lowSince == 0)
        return pick(u"Изправна", u"Good");
    return pick(u"Ниска от ", u"Low since ") + UnixTime::tableFormat(lowSince);
}

// Looks the code up in the event-message table and picks its EventBG or EventEN text by the
// report's language.
QString LogbookTexts::event(int code) const
{
    const LogRecordMessagesType &entry = LogRecordMessages()[code];
    return pick(entry.EventBG, entry.EventEN);
}

QStringList LogbookTexts::deviceCells(const Logbook::Device &device) const
{
    const auto date = [](qint64 t) { return t == 0 ? QString() : UnixTime::tableFormat(t); };
    // The last-result date is blank whenever lastResult is None, even if lastResultAt is set. The
    // battery cell is blank for a row with neither number nor phone, so such a row shows no "Good"
    // state. A zero time gives an empty cell, not a formatted epoch.
    return {device.number,
            device.name,
            device.phone,
            QString::number(device.tests),
            QString::number(device.passed),
            QString::number(device.failed),
            result(device.lastResult),
            device.lastResult == Logbook::Result::None ? QString() : date(device.lastResultAt),
            QString::number(device.lowBatteryEvents),
            device.number.isEmpty() && device.phone.isEmpty()
                ? QString()
                : batteryState(device.lowBatterySince),
            date(device.registeredAt)};
}

QStringList LogbookTexts::eventCells(const Logbook::Event &event) const
{
    // this->event is needed because the parameter named event hides the member function.
    return {UnixTime::tableFormat(event.at), event.device, this->event(event.code)};
}

QStringList LogbookTexts::followUpCells(const Logbook::Event &fault) const
{
    // A fault never acted on has actedAt 0 and gets a blank date. Action and actedBy go in as
    // stored, and the final empty string is the signature column.
    const QString actedAt = fault.actedAt != 0 ? UnixTime::tableFormat(fault.actedAt) : QString();
    return eventCells(fault) + QStringList{fault.action, actedAt, fault.actedBy, QString()};
}
