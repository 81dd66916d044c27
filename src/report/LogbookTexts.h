#pragma once

#include "report/Logbook.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// The report's own wording in its two languages, and the event texts from the event-code table,
// so a report reads the same whatever language its log was written in.
class LogbookTexts final
{
public:
    enum class Language { Bulgarian, English };

    explicit LogbookTexts(Language language)
        : m_language(language)
    {
    }

    // "bg" or "en".
    static std::optional<Language> languageNamed(QStringView name);

    QString title() const;
    QString site() const;
    QString period() const;
    QString made() const;
    QStringList totalsCaptions() const; // in the order of Logbook::Totals
    QString testsChart() const;
    QString batteryChart() const;
    QString passed() const;
    QString failed() const;
    QString lowBattery() const;
    QString restored() const;
    QString devicesTable() const;
    QStringList deviceHeaders() const;
    QString eventsTable() const;
    QStringList eventHeaders() const;
    QString noData() const;
    QString page() const; // "%1 / %2"

    QString result(Logbook::Result result) const;
    QString batteryState(qint64 lowSince) const;
    QString event(int code) const;

    // One CSV or table row for a device, in the order of deviceHeaders().
    QStringList deviceCells(const Logbook::Device &device) const;

private:
    QString pick(QStringView bulgarian, QStringView english) const;

    Language m_language;
};
