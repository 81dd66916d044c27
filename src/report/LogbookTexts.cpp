#include "report/LogbookTexts.h"

#include "common/UnixTime.h"
#include "supervision/LogRecordMessagesType.h"

using namespace Qt::StringLiterals;

std::optional<LogbookTexts::Language> LogbookTexts::languageNamed(QStringView name)
{
    if (name == u"bg")
        return Language::Bulgarian;
    if (name == u"en")
        return Language::English;
    return std::nullopt;
}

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

QStringList LogbookTexts::totalsCaptions() const
{
    if (m_language == Language::English)
        return {u"Devices"_s, u"Periodic tests run"_s, u"Tests with every device passed"_s,
                u"Devices failing now"_s, u"Devices with low battery now"_s};
    return {u"Устройства"_s, u"Проведени периодични тестове"_s,
            u"Тестове без неизправни устройства"_s, u"Неизправни устройства сега"_s,
            u"Устройства с ниска батерия сега"_s};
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

QString LogbookTexts::noData() const
{
    return pick(u"Няма записи за периода", u"Nothing recorded in the period");
}

QString LogbookTexts::page() const
{
    return pick(u"Стр. %1 / %2", u"Page %1 / %2");
}

QString LogbookTexts::result(Logbook::Result result) const
{
    switch (result) {
    case Logbook::Result::Passed:
        return passed();
    case Logbook::Result::Failed:
        return failed();
    case Logbook::Result::None:
        break;
    }
    return QString();
}

QString LogbookTexts::batteryState(qint64 lowSince) const
{
    if (lowSince == 0)
        return pick(u"Изправна", u"Good");
    return pick(u"Ниска от ", u"Low since ") + UnixTime::tableFormat(lowSince);
}

QString LogbookTexts::event(int code) const
{
    const LogRecordMessagesType &entry = LogRecordMessages()[code];
    return pick(entry.EventBG, entry.EventEN);
}

QStringList LogbookTexts::deviceCells(const Logbook::Device &device) const
{
    const auto date = [](qint64 t) { return t == 0 ? QString() : UnixTime::tableFormat(t); };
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
