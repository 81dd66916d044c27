#include "report/LogbookTexts.h"

#include "common/UnixTime.h"
#include "supervision/LogRecordMessagesType.h"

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
        return {u"Devices"_qs, u"Periodic tests run"_qs, u"Tests with every device passed"_qs,
                u"Devices failing now"_qs, u"Devices with low battery now"_qs};
    return {u"Устройства"_qs, u"Проведени периодични тестове"_qs,
            u"Тестове без неизправни устройства"_qs, u"Неизправни устройства сега"_qs,
            u"Устройства с ниска батерия сега"_qs};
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
        return {u"No."_qs,         u"Name"_qs,      u"Phone"_qs,
                u"Tests"_qs,       u"Passed"_qs,    u"Failed"_qs,
                u"Last result"_qs, u"Date"_qs,      u"Low battery events"_qs,
                u"Battery"_qs,     u"Registered"_qs};
    return {u"Ном."_qs,          u"Име"_qs,        u"Телефон"_qs,           u"Тестове"_qs,
            u"Изправни"_qs,      u"Неизправни"_qs, u"Последен резултат"_qs, u"Дата"_qs,
            u"Ниска батерия"_qs, u"Батерия"_qs,    u"Регистрирано"_qs};
}

QString LogbookTexts::eventsTable() const
{
    return pick(u"Неизправности и събития", u"Faults and events");
}

QStringList LogbookTexts::eventHeaders() const
{
    if (m_language == Language::English)
        return {u"Date"_qs, u"Device"_qs, u"Event"_qs};
    return {u"Дата"_qs, u"Устройство"_qs, u"Събитие"_qs};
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
