#include "supervision/PeriodicTest.h"

#include "common/Clock.h"
#include "common/OperatorChannel.h"
#include "common/Table.h"
#include "common/UnixTime.h"
#include "config/SettingsFile.h"
#include "i18n/MessageCatalogue.h"
#include "modem/GsmStatusSource.h"
#include "modem/TestCallSender.h"
#include "supervision/CommProblems.h"
#include "supervision/DeviceTables.h"
#include "supervision/EventLog.h"
#include "supervision/TestSchedule.h"

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

PeriodicTest::PeriodicTest(const Clock &clock, DeviceTables &devices, EventLog &log,
                           CommProblems &problems, const MessageCatalogue &messages,
                           OperatorChannel &operatorChannel, Links links, int callWaitMs,
                           QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_devices(devices)
    , m_log(log)
    , m_problems(problems)
    , m_messages(messages)
    , m_operator(operatorChannel)
    , m_links(links)
    , m_callWaitMs(callWaitMs)
{
    // The call timer keeps firing until switched off, like the controller's own wait would.
    connect(&m_callTimer, &QTimer::timeout, this, &PeriodicTest::CallTimerTimer);
}

bool PeriodicTest::startTest()
{
    if (m_started || m_links.gsm.GSMStatus() != 1)
        return false;
    m_started = true;
    emit started(m_messages.text(u"lblstrTestGo"));
    m_log.AddToLog(u"100");
    m_callTimer.stop();
    m_rowsToTest = m_devices.devices().rows() - 1;
    m_scanPeriod = m_clock.now();
    m_summary = TestSummary{};
    m_summary.start = m_scanPeriod;
    m_row = 0;
    m_progress = 0;
    advance();
    return true;
}

void PeriodicTest::advance()
{
    const Table &devices = m_devices.devices();
    while (++m_row <= m_rowsToTest) {
        m_progress = m_row * 100 / m_rowsToTest;
        // A registration may have rebuilt the table meanwhile: rows past its end are gone, and
        // a row is tested under whatever phone it holds now.
        const QString phone =
            m_row < devices.rows() ? devices.cell(DeviceTables::kDevicePhone, m_row) : QString();
        if (phone.isEmpty()) {
            emit progressChanged(m_infoText, m_progress);
            continue;
        }
        m_endTest = false;
        m_testOk = false;
        m_cancelTest = false;
        m_calledPhone = phone;
        m_calledName = devices.cell(DeviceTables::kDeviceName, m_row);
        m_infoText = m_messages.text(u"lblstrTest") + m_calledName;
        emit progressChanged(m_infoText, m_progress);
        // A call that cannot be sent still waits out its time and fails.
        m_operator.guarded([&] { m_links.sender.SendMessageToModem(u"D"_s, phone); });
        m_callTimer.start(m_callWaitMs);
        publish(m_callWaitMs);
        if (!answered()) {
            m_waiting = true;
            return;
        }
        conclude();
    }
    finish();
}

void PeriodicTest::setTestOk()
{
    m_testOk = true;
    checkSoon();
}

void PeriodicTest::setEndTest()
{
    m_endTest = true;
    checkSoon();
}

void PeriodicTest::CallTimerTimer()
{
    m_cancelTest = true;
    checkSoon();
}

void PeriodicTest::checkSoon()
{
    if (!m_waiting || std::exchange(m_checkQueued, true))
        return;
    QMetaObject::invokeMethod(this, &PeriodicTest::check, Qt::QueuedConnection);
}

void PeriodicTest::check()
{
    m_checkQueued = false;
    if (!m_waiting || !answered())
        return;
    m_waiting = false;
    conclude();
    advance();
}

void PeriodicTest::conclude()
{
    Table &devices = m_devices.devices();
    // The answer belongs to the device called; find it again if its row moved meanwhile.
    int row = m_row;
    if (row >= devices.rows() || devices.cell(DeviceTables::kDevicePhone, row) != m_calledPhone) {
        row = 0;
        m_devices.FindPhone(m_calledPhone, row);
    }
    // The device as called, at the row it holds now (none when its phone has left the table).
    const EventDevice called{row, m_calledName, m_calledPhone};
    if (m_testOk) {
        if (row > 0)
            devices.setCell(DeviceTables::kDeviceStatus, row, QString());
        m_log.AddToLog(u"024", called);
        ++m_summary.passed;
    } else {
        if (row > 0)
            devices.setInt(DeviceTables::kDeviceStatus, row, UnixTime::toInt32(m_clock.now()));
        m_log.AddToLog(u"025", called);
        m_summary.failures.append({m_calledName, m_calledPhone, m_endTest});
    }
    ++m_summary.tested;
    m_callTimer.stop();
    publish(0);
}

void PeriodicTest::publish(int callWaitMs)
{
    emit progressed({m_row, m_rowsToTest, m_calledName, m_calledPhone, m_summary.passed,
                     m_summary.failed(), callWaitMs, m_summary.noAnswer()});
}

void PeriodicTest::finish()
{
    // A stop while a call waits: a check already queued finds nothing to take up.
    m_waiting = false;
    m_callTimer.stop();
    m_links.schedule.setAlarms(m_scanPeriod, m_scanPeriod + SettingsFile::kTestPeriod);
    m_operator.guarded([this] { m_links.schedule.saveSettings(); });
    m_operator.guarded([this] { m_log.SaveLog(); });
    m_started = false;
    m_log.AddToLog(u"101");
    m_problems.AddDeviceToProblems();
    m_problems.CheckProblems();
    m_operator.guarded([this] { m_devices.SaveStatusTable(); });
    m_summary.end = m_clock.now();
    emit concluded(m_summary);
    emit finished();
}

void PeriodicTest::noteUntested()
{
    // The call under way counts for nothing: its device is untested too.
    const Table &devices = m_devices.devices();
    const int last = std::min(m_rowsToTest, devices.rows() - 1);
    for (int row = m_waiting ? m_row : m_row + 1; row <= last; ++row) {
        const QString phone = devices.cell(DeviceTables::kDevicePhone, row);
        if (!phone.isEmpty())
            m_summary.untested.append({devices.cell(DeviceTables::kDeviceName, row), phone});
    }
}

void PeriodicTest::stopTest()
{
    if (!m_started)
        return;
    noteUntested();
    m_summary.cutShort = true;
    m_log.AddToLog(u"110");
    finish();
}

void PeriodicTest::endForShutdown()
{
    if (!m_started)
        return;
    noteUntested();
    m_waiting = false;
    m_callTimer.stop();
    m_started = false;
    // The schedule stays as it was: the test is still due and runs again at the next start.
    m_log.AddToLog(u"110");
    m_operator.guarded([this] { m_devices.SaveStatusTable(); });
    m_summary.end = m_clock.now();
    m_summary.cutShort = true;
    emit concluded(m_summary);
    emit finished();
}

void PeriodicTest::startWhenDue()
{
    if (!m_started && m_links.schedule.dueNow(m_clock.now(), m_links.gsm.portOpen()))
        startTest();
}
