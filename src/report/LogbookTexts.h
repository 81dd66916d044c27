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
    // "dd.mm.yyyy hh:nn – dd.mm.yyyy hh:nn"
    static QString periodText(const ReportPeriod &period);
    // Captions in the order of Logbook::Totals, each in the number its count asks for.
    QStringList totalsCaptions(const Logbook::Totals &totals) const;
    QString whatIsTested() const;
    QString whatIsTestedText() const;
    QString journalIgnored() const;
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
    QString followUpTable() const;
    // The fault's date, device and text, then the columns filled in by hand.
    QStringList followUpHeaders() const;
    QString signatureBlock() const;
    QStringList signatureLines() const; // responsible person, date, signature
    QString month(int year, int month) const;
    QString continued() const;
    QString noData() const;
    QString page() const; // "%1 of %2"
    QString subject() const;

    QString result(Logbook::Result result) const;
    QString batteryState(qint64 lowSince) const;
    QString event(int code) const;

    // One CSV or table row for a device, in the order of deviceHeaders().
    QStringList deviceCells(const Logbook::Device &device) const;
    // One row for an event: its date, device and text.
    QStringList eventCells(const Logbook::Event &event) const;
    // A fault's row of the follow-up table: the event, then what was recorded of it, if
    // anything, and the signature left to the pen.
    QStringList followUpCells(const Logbook::Event &fault) const;

private:
    QString pick(QStringView bulgarian, QStringView english) const;

    Language m_language;
};
