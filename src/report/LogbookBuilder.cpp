/*
 * Turns a report source into a Logbook through a fixed order of calls: devices and clients first,
 * then each log row, then the follow-up book, and finally totals and sorting. A log row is kept
 * only when its text names a known code and its date parses and falls in the period. Rows are tied
 * to devices by name through m_byName, and a name the tables lack gains a device without a number.
 * A test start opens the run that later results count toward, until a test end or an out-of-period
 * start closes it.
 */
#include "report/LogbookBuilder.h"

#include "common/UnixTime.h"
#include "report/ReportSource.h"
#include "supervision/LogRecordMessagesType.h"

#include <QDate>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

constexpr int kProgressStep = 4096; // log rows between progress reports

// Searches the event-code table in order and gives -1 for a code it lacks; no log row can match
// -1, because addEntry drops negative indices.
int codeIndex(QStringView code)
{
    const auto &messages = LogRecordMessages();
    for (int i = 0; i < int(messages.size()); ++i) {
        if (messages[i].Code == code)
            return i;
    }
    return -1;
}

struct Codes
{
    int lowBattery = codeIndex(u"020");
    int batteryRestored = codeIndex(u"021");
    int lampTrouble = codeIndex(u"022");
    int lampRestored = codeIndex(u"023");
    int passed = codeIndex(u"024");
    int failed = codeIndex(u"025");
    int registered = codeIndex(u"027");
    int registeredSms = codeIndex(u"!!!R");
    int testStart = codeIndex(u"100");
    int testEnd = codeIndex(u"101");
    int connected = codeIndex(u"104");
    int disconnected = codeIndex(u"105");

    // Faults a person has to look into: a failed test, a low battery, a lamp out.
    bool fault(int code) const
    {
        return code == lowBattery || code == lampTrouble || code == failed;
    }

    bool listed(int code) const
    {
        return code == lowBattery || code == batteryRestored || code == lampTrouble ||
               code == lampRestored || code == failed || code == connected || code == disconnected;
    }
};

// Counts months from year zero so that consecutive months differ by one across a year's end:
// December 2023 gives 2023*12+11 = 24287, and January 2024 gives 24288.
int monthNumber(qint64 t)
{
    const QDate date = UnixTime::toLocal(t).date();
    return date.year() * 12 + date.month() - 1;
}

class Builder final
{
public:
    Builder(const ReportPeriod &period, Logbook &book)
        : m_period(period)
        , m_book(book)
    {
    }

    void addDevices(const ReportSource &source)
    {
        QSet<QString> phones;
        for (const ReportSource::DeviceRow &row : source.devices) {
            if (row.phone.isEmpty())
                continue;
            phones.insert(row.phone);
            Logbook::Device device{row.number, row.name, row.phone};
            // A negative status counts as not failing; the battery mark is kept as read, so any
            // nonzero value later counts as low.
            device.failingSince = std::max(0, row.status.toInt());
            device.lowBatterySince = row.battery.toInt();
            addDevice(device);
        }
        // A client not yet carried into the Device table is still a device of the site.
        for (const ReportSource::ClientRow &row : source.clients) {
            if (!row.phone.isEmpty() && !phones.contains(row.phone)) {
                phones.insert(row.phone);
                addDevice(Logbook::Device{QString(), row.name, row.phone});
            }
        }
        m_book.totals.devices = int(m_book.devices.size());
        // Adds one entry per month from the period's first month to its last, inclusive; month
        // 24287 becomes year 2023, month 12.
        for (int month = monthNumber(m_period.from); month <= monthNumber(m_period.to); ++month)
            m_book.battery.append({month / 12, month % 12 + 1, 0, 0});
    }

    void addEntry(const ReportSource::LogRow &row)
    {
        const int code = LogRecordIndexOfText(row.text);
        if (code < 0)
            return;
        const std::optional<qint64> at = UnixTime::fromTableFormat(row.date);
        if (!at)
            return;
        // A test end closes the open run even when it lies outside the period, so later results
        // count for no run.
        if (code == m_codes.testEnd)
            m_currentTest = -1;
        if (!m_period.contains(*at)) {
            // A start outside the period also closes the run, so results inside the period never
            // count toward a run begun outside it.
            if (code == m_codes.testStart)
                m_currentTest = -1;
            return;
        }
        if (code == m_codes.testStart) {
            m_currentTest = int(m_book.tests.size());
            m_book.tests.append({*at, 0, 0});
        } else if (code == m_codes.passed || code == m_codes.failed) {
            addResult(row.device, *at, code == m_codes.passed);
        } else if (code == m_codes.lowBattery || code == m_codes.batteryRestored) {
            addBatteryEvent(row.device, *at, code == m_codes.lowBattery);
        } else if (code == m_codes.registered || code == m_codes.registeredSms) {
            device(row.device).registeredAt = *at;
        }
        // A low battery, a lamp trouble or a failed test lands in both lists.
        if (m_codes.listed(code))
            m_book.events.append({*at, code, row.device});
        if (m_codes.fault(code))
            m_book.faults.append({*at, code, row.device});
    }

    // Each fault of the log takes what the follow-up book says of it: the fault it opened, by
    // code, device and the minute the log keeps.
    void addFollowUp(const FollowUpBook &followUp)
    {
        QSet<int> taken;
        for (Logbook::Event &fault : m_book.faults) {
            const QString code = LogRecordMessages()[size_t(fault.code)].Code.toString();
            for (const int id : followUp.faults()) {
                const FollowUpEntry &opening = followUp.openingOf(id);
                // Each follow-up fault is taken at most once. Times match to the minute by cutting
                // off the seconds: 3725 and 3779 both become 3720.
                if (taken.contains(id) || opening.code != code || opening.device != fault.device ||
                    opening.time - opening.time % 60 != fault.at - fault.at % 60)
                    continue;
                taken.insert(id);
                addLastByHand(fault, followUp, id);
                break;
            }
        }
    }

    void finish()
    {
        Logbook::Totals &totals = m_book.totals;
        totals.testsRun = int(m_book.tests.size());
        totals.testsAllPassed =
            int(std::count_if(m_book.tests.cbegin(), m_book.tests.cend(),
                              [](const Logbook::TestRun &test) { return test.failed == 0; }));
        // Only devices the tables hold have a state now.
        for (int i = 0; i < totals.devices; ++i) {
            // failingSince counts only when positive, and lowBatterySince whenever it is nonzero.
            // Devices that the log added by name sit past totals.devices and are left out.
            totals.failingNow += m_book.devices[i].failingSince > 0 ? 1 : 0;
            totals.lowBatteryNow += m_book.devices[i].lowBatterySince != 0 ? 1 : 0;
        }
        // Failing devices move to the front, and each group keeps its table order.
        std::stable_partition(m_book.devices.begin(), m_book.devices.end(),
                              [](const Logbook::Device &d) { return d.failingSince > 0; });
        // The log is written in time order, but a clock set back may have written it otherwise.
        const auto earlier = [](const Logbook::Event &a, const Logbook::Event &b) {
            return a.at < b.at;
        };
        std::stable_sort(m_book.events.begin(), m_book.events.end(), earlier);
        std::stable_sort(m_book.faults.begin(), m_book.faults.end(), earlier);
    }

private:
    static void addLastByHand(Logbook::Event &fault, const FollowUpBook &followUp, int id)
    {
        for (const FollowUpEntry &entry : followUp.entries()) {
            // Only entries that name a person and are not superseded count. Each one overwrites
            // the one before, so the last in the book's order wins.
            if (entry.fault != id || entry.who.isEmpty() || followUp.isSuperseded(entry.id))
                continue;
            fault.action = entry.text;
            fault.actedAt = entry.time;
            fault.actedBy = entry.who;
        }
    }

    void addDevice(const Logbook::Device &device)
    {
        // Only the first device with a given name is found by name; later devices with that name
        // are listed but never take log entries.
        if (!m_byName.contains(device.name))
            m_byName.insert(device.name, int(m_book.devices.size()));
        m_book.devices.append(device);
    }

    Logbook::Device &device(const QString &name)
    {
        const auto found = m_byName.constFind(name);
        if (found != m_byName.constEnd())
            return m_book.devices[*found];
        addDevice(Logbook::Device{QString(), name, QString()});
        return m_book.devices.last();
    }

    void addResult(const QString &name, qint64 at, bool passed)
    {
        Logbook::Device &d = device(name);
        ++d.tests;
        ++(passed ? d.passed : d.failed);
        d.lastResult = passed ? Logbook::Result::Passed : Logbook::Result::Failed;
        d.lastResultAt = at;
        // A result with no open run still counts for its device.
        if (m_currentTest >= 0)
            ++(passed ? m_book.tests[m_currentTest].passed : m_book.tests[m_currentTest].failed);
    }

    void addBatteryEvent(const QString &name, qint64 at, bool low)
    {
        if (low)
            ++device(name).lowBatteryEvents;
        // The offset is counted from the period's first month; an event whose month falls outside
        // the list counts for the device but for no month.
        const int month = monthNumber(at) - monthNumber(m_period.from);
        if (month >= 0 && month < m_book.battery.size())
            ++(low ? m_book.battery[month].low : m_book.battery[month].restored);
    }

    const ReportPeriod &m_period;
    Logbook &m_book;
    const Codes m_codes;
    QHash<QString, int> m_byName;
    int m_currentTest = -1;
};

} // namespace

Logbook LogbookBuilder::build(const ReportSource &source, const ReportPeriod &period, qint64 now,
                              const QString &site, const Progress &progress)
{
    Logbook book;
    book.site = site;
    book.period = period;
    book.madeAt = now;
    book.journalIgnored = source.journalIgnored;
    Builder builder(period, book);
    builder.addDevices(source);
    const qsizetype rows = source.log.size();
    for (qsizetype i = 0; i < rows; ++i) {
        // Reports the share done every 4096 rows: row 8192 of 10000 gives 81. An empty log skips
        // the loop, so only the final 100 is reported.
        if (progress && i % kProgressStep == 0)
            progress(int(i * 100 / rows));
        builder.addEntry(source.log[i]);
    }
    builder.addFollowUp(source.followUp);
    builder.finish();
    if (progress)
        progress(100);
    return book;
}
