/*
 * Tests the log window's report command end to end. For each test, init builds a temporary
 * directory of fixture files, an event log and device tables loaded from it, and a TLogForm wired
 * to them with a fixed clock, settings and operator channel; cleanup tears these down, form first.
 * A report starts through startReport or through the dialog and runs as a ReportJob, whose
 * finished signal carries the output path and an error text. Failures reach the operator channel,
 * and ModalDriver scripts the modal dialogs in the order they open.
 */
#include "support/LogbookFixture.h"
#include "support/ModalDriver.h"

#include "common/HeldText.h"
#include "common/OperatorChannel.h"
#include "common/UnixTime.h"
#include "config/Settings.h"
#include "i18n/LanguageFile.h"
#include "i18n/MessageCatalogue.h"
#include "i18n/TranslationList.h"
#include "i18n/TranslationRegistry.h"
#include "report/ReportJob.h"
#include "storage/CsvText.h"
#include "supervision/DeviceTables.h"
#include "supervision/EventLog.h"
#include "support/ManualClock.h"
#include "ui/TLogForm.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The log window's report command over the tables of a running console.
class TestLogReport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void commandIsOffWithoutSources();
    void reportRunsOnAWorkerAndSaysWhereItWent();
    void csvInTheInterfaceLanguage();
    void unwritableFileIsReported();
    void resultsFollowTheLanguage();
    void dialogAsksForPeriodAndFile();
    void saveDialogSuffixFollowsTheFilter_data();
    void saveDialogSuffixFollowsTheFilter();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
    // The clock stays at one moment. The dialog's default period ends on its day and starts one
    // year earlier.
    ManualClock m_clock{UnixTime::fromCivil(2026, 4, 1, 10, 0)};
    std::unique_ptr<EventLog> m_log;
    std::unique_ptr<DeviceTables> m_tables;
    std::unique_ptr<TLogForm> m_form;
    // The settings and operator channel are plain members, so they persist across the tests of one
    // run; init sets the site name each time.
    Settings m_settings;
    OperatorChannel m_operator;
};

void TestLogReport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    LogbookFixture::writeFiles(m_dir->path(), m_dir->path());
    m_log = std::make_unique<EventLog>(m_clock, m_dir->path(), m_operator);
    m_tables = std::make_unique<DeviceTables>(m_clock, m_dir->path(), m_dir->path(), m_operator);
    m_log->LoadLog();
    m_tables->loadClients();
    m_tables->loadDevices();
    m_form = std::make_unique<TLogForm>(&m_log->table());
    m_settings.setSiteName(u"Склад 3"_s);
    // Without this call the report command stays disabled, as commandIsOffWithoutSources shows
    // with a bare form.
    m_form->setReportSources(*m_log, *m_tables, m_clock, m_settings, m_operator);
}

void TestLogReport::cleanup()
{
    // The form goes first because it was built over the event log's table. The directory goes
    // last, after everything that reads from it.
    m_form.reset();
    m_tables.reset();
    m_log.reset();
    m_dir.reset();
}

void TestLogReport::commandIsOffWithoutSources()
{
    TLogForm bare(&m_log->table());
    QVERIFY(!bare.BtnReport()->isEnabled());
    // Without sources, startReport refuses and returns false.
    QVERIFY(!bare.startReport(QDate(2026, 1, 1), QDate(2026, 3, 31), path(u"r.pdf"_s)));
    QVERIFY(m_form->BtnReport()->isEnabled());
    // The & marks the mnemonic letter.
    QCOMPARE(m_form->BtnReport()->text(), u"О&тчет…"_s);
}

void TestLogReport::reportRunsOnAWorkerAndSaysWhereItWent()
{
    QSignalSpy finished(&m_form->reportJob(), &ReportJob::finished);
    QSignalSpy progress(&m_form->reportJob(), &ReportJob::progress);
    const QString pdf = path(u"report.pdf"_s);
    m_form->show();
    QVERIFY(m_form->startReport(QDate(2026, 1, 1), QDate(2026, 3, 31), pdf));
    QVERIFY(!m_form->BtnReport()->isEnabled());
    QVERIFY(m_form->pbReport()->isVisible());
    // A second start while the first job is running is refused. The check at the end confirms that
    // it wrote nothing.
    QVERIFY(!m_form->startReport(QDate(2026, 1, 1), QDate(2026, 3, 31), path(u"2.pdf"_s)));

    QVERIFY(finished.wait(30000));
    // finished carries the output path first and an error text second; the error text is empty on
    // success.
    QCOMPARE(finished.first().at(1).toString(), QString());
    QVERIFY(!progress.isEmpty());
    // The last progress value reported is 100.
    QCOMPARE(progress.last().first().toInt(), 100);
    QVERIFY(m_form->BtnReport()->isEnabled());
    QVERIFY(!m_form->pbReport()->isVisible());
    QCOMPARE(m_form->lblReport()->text(), u"Отчетът е записан: "_s + pdf);
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5) == "%PDF-");
    QVERIFY(!QFile::exists(path(u"2.pdf"_s)));
}

void TestLogReport::csvInTheInterfaceLanguage()
{
    // With setCheckLanguage on, the test expects the CSV headings in English, while the site name
    // stays as it was entered.
    m_log->setCheckLanguage(true);
    QSignalSpy finished(&m_form->reportJob(), &ReportJob::finished);
    const QString csv = path(u"report.CSV"_s);
    QVERIFY(m_form->startReport(QDate(2026, 1, 1), QDate(2026, 3, 31), csv));
    QVERIFY(finished.wait(30000));
    Table table(1);
    CsvText::load(table, csv);
    QCOMPARE(table.cell(0, 0), u"Emergency lighting logbook"_s);
    // The site as the settings have it when the report starts.
    QCOMPARE(table.cell(1, 1), u"Склад 3"_s);
    int devices = 0;
    // Walks down column 0 to the row headed No., which opens the device list; the row after it is
    // the first device.
    while (devices < table.rows() && table.cell(0, devices) != u"No."_s)
        ++devices;
    QCOMPARE(table.cell(1, devices + 1), u"Сграда Б"_s);
    QCOMPARE(table.cell(3, devices + 1), u"3"_s);
}

void TestLogReport::unwritableFileIsReported()
{
    QSignalSpy errors(&m_operator, &OperatorChannel::reported);
    QSignalSpy finished(&m_form->reportJob(), &ReportJob::finished);
    QVERIFY(
        m_form->startReport(QDate(2026, 1, 1), QDate(2026, 3, 31), path(u"missing/report.pdf"_s)));
    QVERIFY(finished.wait(30000));
    QCOMPARE(errors.size(), 1);
    // With no translations registered, the failure text is expected in English, with the file name
    // in quotes.
    QVERIFY2(errors.first().first().toString().startsWith(u"Cannot create file \""_s),
             qPrintable(errors.first().first().toString()));
    QVERIFY(m_form->BtnReport()->isEnabled());
    // A failed job leaves no result line.
    QVERIFY(m_form->lblReport()->text().isEmpty());
}

void TestLogReport::resultsFollowTheLanguage()
{
    TranslationRegistry registry;
    MessageCatalogue messages;
    // Message texts join the registry, so applying a language file changes them too.
    messages.registerHolders(registry);
    m_form->registerTranslations(registry.list(u"LogForm"_s));
    // Installed for the rest of the test, so held texts resolve through the catalogue.
    const HeldText::Installed held([&](QStringView name) { return messages.text(name); });
    // The English language file is read from the directory named by VARNEL_BIN_DIR.
    QFile file(qEnvironmentVariable("VARNEL_BIN_DIR") + u"/English.lng"_s);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const LanguageFile english = LanguageFile::parse(file.readAll());
    QSignalSpy finished(&m_form->reportJob(), &ReportJob::finished);
    QSignalSpy errors(&m_operator, &OperatorChannel::reported);

    const QString pdf = path(u"report.pdf"_s);
    QVERIFY(m_form->startReport(QDate(2026, 1, 1), QDate(2026, 3, 31), pdf));
    QVERIFY(finished.wait(30000));
    QCOMPARE(m_form->lblReport()->text(), u"Отчетът е записан: "_s + pdf);
    // The result already on show changes with the language, both ways.
    registry.apply(&english);
    QCOMPARE(m_form->lblReport()->text(), u"Report written: "_s + pdf);
    registry.apply(nullptr);
    QCOMPARE(m_form->lblReport()->text(), u"Отчетът е записан: "_s + pdf);

    // A failure, told by the worker that met it, in the language in force.
    const QString missing = path(u"missing/report.pdf"_s);
    QVERIFY(m_form->startReport(QDate(2026, 1, 1), QDate(2026, 3, 31), missing));
    QVERIFY(finished.wait(30000));
    QCOMPARE(errors.size(), 1);
    // The worker builds the message when it fails, in Bulgarian while no language file is applied.
    QCOMPARE(errors.takeFirst().first().toString(),
             u"Файлът „%1“ не може да бъде създаден. Няма такъв файл или папка"_s.arg(missing));
    registry.apply(&english);
    QVERIFY(m_form->startReport(QDate(2026, 1, 1), QDate(2026, 3, 31), missing));
    QVERIFY(finished.wait(30000));
    // takeFirst above emptied the spy, so this count covers the second failure alone.
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.takeFirst().first().toString(),
             u"Cannot create file \"%1\". No such file or directory"_s.arg(missing));
    QVERIFY(m_form->lblReport()->text().isEmpty());
}

void TestLogReport::dialogAsksForPeriodAndFile()
{
    QSignalSpy finished(&m_form->reportJob(), &ReportJob::finished);
    const QString pdf = path(u"asked.pdf"_s);
    QDate from, to;
    bool okWithoutFile = true;
    ModalDriver driver;
    // Runs once the report dialog is open. It records the default period and Ok's state, then
    // changes the start date, fills in the file name and clicks Ok.
    driver.then([&](QWidget *modal) {
        auto *dialog = qobject_cast<TReportDialog *>(modal);
        QVERIFY(dialog);
        from = dialog->edFrom()->date();
        to = dialog->edTo()->date();
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        okWithoutFile = buttons->button(QDialogButtonBox::Ok)->isEnabled();
        dialog->edFrom()->setDate(QDate(2026, 1, 1));
        dialog->edFile()->setText(pdf);
        ModalDriver::clickLater(buttons->button(QDialogButtonBox::Ok));
    });
    // Blocks while the dialog is open; the step above runs during that time.
    m_form->BtnReportClick();
    QVERIFY(driver.finished());
    // The defaults span the year back from the clock's day.
    QCOMPARE(from, QDate(2025, 4, 1));
    QCOMPARE(to, QDate(2026, 4, 1));
    // Ok stays disabled until a file name is given.
    QVERIFY(!okWithoutFile);
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.first().first().toString(), pdf);
    QVERIFY(QFile::exists(pdf));
}

void TestLogReport::saveDialogSuffixFollowsTheFilter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QByteArray>("start");
    // Each row gives the typed name, the chosen filter, the expected file and its first bytes. A
    // typed suffix that differs from the filter's is replaced, as in the last row.
    QTest::newRow("PDF, no suffix")
        << u"logbook"_s << u"PDF (*.pdf)"_s << u"logbook.pdf"_s << QByteArray("%PDF-");
    QTest::newRow("CSV, no suffix")
        << u"logbook"_s << u"CSV (*.csv)"_s << u"logbook.csv"_s << QByteArray("\xEF\xBB\xBF");
    QTest::newRow("CSV, suffix given")
        << u"logbook.csv"_s << u"CSV (*.csv)"_s << u"logbook.csv"_s << QByteArray("\xEF\xBB\xBF");
    QTest::newRow("CSV over a PDF name")
        << u"logbook.pdf"_s << u"CSV (*.csv)"_s << u"logbook.csv"_s << QByteArray("\xEF\xBB\xBF");
}

void TestLogReport::saveDialogSuffixFollowsTheFilter()
{
    QFETCH(QString, typed);
    QFETCH(QString, filter);
    QFETCH(QString, chosen);
    QFETCH(QByteArray, start);
    QSignalSpy finished(&m_form->reportJob(), &ReportJob::finished);
    QString shown;
    ModalDriver driver;
    // First modal: the report dialog, whose browse button opens the file dialog.
    driver.then([](QWidget *modal) {
        auto *dialog = qobject_cast<TReportDialog *>(modal);
        QVERIFY(dialog);
        ModalDriver::clickLater(dialog->findChild<QPushButton *>(u"btnBrowse"_s));
    });
    // Second modal: the file dialog. The name is typed into its name field, with or without a
    // suffix, and the dialog is then accepted.
    driver.then([&](QWidget *modal) {
        auto *files = qobject_cast<QFileDialog *>(modal);
        QVERIFY(files);
        files->setDirectory(m_dir->path());
        files->selectNameFilter(filter);
        auto *name = files->findChild<QLineEdit *>(u"fileNameEdit"_s);
        QVERIFY(name);
        QTest::keyClicks(name, typed);
        QTimer::singleShot(0, files, &QDialog::accept);
    });
    // Third modal: the report dialog again, now holding the chosen path.
    driver.then([&](QWidget *modal) {
        auto *dialog = qobject_cast<TReportDialog *>(modal);
        QVERIFY(dialog);
        shown = dialog->edFile()->text();
        ModalDriver::clickLater(
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok));
    });
    m_form->BtnReportClick();
    QVERIFY(driver.finished());
    // The path shown in the dialog already carries the filter's suffix.
    QCOMPARE(shown, path(chosen));
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.first().first().toString(), path(chosen));
    QFile file(path(chosen));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The written file must start with the bytes expected for the format the filter named.
    QVERIFY(file.read(start.size()) == start);
}

QTEST_MAIN(TestLogReport)
#include "tst_logreport.moc"
