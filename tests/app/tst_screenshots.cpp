// The real console on an X display against the simulated controller, as the operator sees it:
// the main window once the controller is ready and a lamp has reported a weak battery, saved as
// pictures in both languages under build/screenshots/; and its exit, which ends the program
// whatever other windows are open. What the window shows is read from outside through the
// desktop accessibility bus, so the program runs unchanged.
#include "support/AccessibilityBus.h"
#include "support/SimulatedController.h"

#include "common/Table.h"
#include "storage/GridTableFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kStartTimeoutMs = 30000;
constexpr int kTextTimeoutMs = 20000;

// The running console seen through the accessibility bus.
class ConsoleOnScreen
{
public:
    ConsoleOnScreen(AccessibilityBus &bus, const QProcess &process)
        : m_bus(bus)
        , m_process(process)
    {
    }

    // Looks the console up again on every call: its windows appear and change while it runs.
    bool shows(const QString &text) { return find(text).has_value(); }

    std::optional<AccessibleNode> find(const QString &text, const QString &role = QString())
    {
        const std::optional<AccessibleNode> window = mainWindow();
        if (!window)
            return std::nullopt;
        for (const AccessibleNode &node : m_bus.nodesUnder(window->ref)) {
            if (node.name == text && (role.isEmpty() || node.role == role))
                return node;
        }
        return std::nullopt;
    }

    // A window of the console by its title, a dialog over the main window included.
    std::optional<AccessibleNode> window(const QString &title)
    {
        const std::optional<AccessibleRef> application = m_bus.applicationOf(m_process.processId());
        if (!application)
            return std::nullopt;
        for (const AccessibleRef &ref : m_bus.children(*application)) {
            if (m_bus.name(ref) == title)
                return AccessibleNode{ref, m_bus.roleName(ref), title};
        }
        return std::nullopt;
    }

    // The controls of a window that a screen reader would announce without a name, as
    // "role" lines; and whether a control of the given role and name is there.
    QStringList unnamedControls(const AccessibleNode &window)
    {
        // Buttons, fields and grids; labels and panes only show text.
        static const QStringList kControls = {
            u"push button"_s,   u"toggle button"_s, u"check box"_s,
            u"radio button"_s,  u"combo box"_s,     u"text"_s,
            u"password text"_s, u"spin button"_s,   u"table"_s};
        QStringList unnamed;
        for (const AccessibleNode &node : m_bus.nodesUnder(window.ref)) {
            if (kControls.contains(node.role) && node.name.trimmed().isEmpty())
                unnamed << node.role + u' ' + node.ref.path.path();
        }
        return unnamed;
    }

    bool hasControl(const AccessibleNode &window, const QString &role, const QString &name)
    {
        const QList<AccessibleNode> nodes = m_bus.nodesUnder(window.ref);
        return std::any_of(nodes.begin(), nodes.end(), [&](const AccessibleNode &node) {
            return node.role == role && node.name == name;
        });
    }

    // A control of any of the console's windows, boxes and questions included.
    std::optional<AccessibleNode> findAnywhere(const QString &text)
    {
        const std::optional<AccessibleRef> application = m_bus.applicationOf(m_process.processId());
        if (!application)
            return std::nullopt;
        for (const AccessibleRef &window : m_bus.children(*application)) {
            for (const AccessibleNode &node : m_bus.nodesUnder(window)) {
                if (node.name == text)
                    return node;
            }
        }
        return std::nullopt;
    }

    std::optional<AccessibleNode> mainWindow()
    {
        const std::optional<AccessibleRef> application = m_bus.applicationOf(m_process.processId());
        if (!application)
            return std::nullopt;
        for (const AccessibleRef &window : m_bus.children(*application)) {
            const QString role = m_bus.roleName(window);
            if (role == QLatin1String("frame") || role == QLatin1String("window"))
                return AccessibleNode{window, role, m_bus.name(window)};
        }
        return std::nullopt;
    }

    bool saveMainWindow(const QString &fileName)
    {
        const std::optional<AccessibleNode> window = mainWindow();
        if (!window)
            return false;
        const QRect extents = m_bus.screenExtents(window->ref);
        if (extents.isEmpty())
            return false;
        const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(
            0, extents.x(), extents.y(), extents.width(), extents.height());
        return !picture.isNull() && picture.save(fileName);
    }

private:
    AccessibilityBus &m_bus;
    const QProcess &m_process;
};

// Polls until the condition holds; the lookups themselves take time, so the deadline is real
// time rather than a count of polls.
template <typename Condition> bool waitFor(Condition condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(100);
    }
    return true;
}

void writeFile(const QString &fileName, const QByteArray &content)
{
    QFile file(fileName);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(fileName));
    file.write(content);
}

// A copy of the program in a folder of its own, which is then its program directory, with two
// registered lamps and the simulated controller on COM1.
struct ConsoleRun
{
    QTemporaryDir dir;
    SimulatedController simulator;
    QProcess console;

    ~ConsoleRun()
    {
        console.terminate();
        console.waitForFinished(10000);
    }

    // Without the controller it is a first start: no settings file, so no port.
    void start(bool withController = true)
    {
        const QString bin = qEnvironmentVariable("VARNEL_BIN_DIR");
        for (const QString &name : {u"varnel"_s, u"English.lng"_s})
            QVERIFY(QFile::copy(bin + u'/' + name, dir.filePath(name)));
        if (withController)
            writeFile(dir.filePath(u"varnel.ini"_s), "[Port]\r\nCOM=1\r\n");
        Table devices(5);
        devices.setRows(3);
        devices.setCell(0, 1, u"1"_s);
        devices.setCell(1, 1, u"Сграда А, етаж 2"_s);
        devices.setCell(2, 1, u"0888000001"_s);
        devices.setCell(0, 2, u"2"_s);
        devices.setCell(1, 2, u"Сграда Б, стълбище"_s);
        devices.setCell(2, 2, u"0888000002"_s);
        devices.setCell(3, 2, u"1710237600"_s);
        GridTableFile::save(devices, dir.filePath(u"Devices.bin"_s));

        if (withController)
            QVERIFY(simulator.start(dir.path(), {}));

        console.setWorkingDirectory(dir.path());
        console.setProcessChannelMode(QProcess::ForwardedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        env.insert(u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON"_s, u"1"_s);
        console.setProcessEnvironment(env);
        console.start(dir.filePath(u"varnel"_s), {});
        QVERIFY(console.waitForStarted(5000));
    }
};

} // namespace

class TestScreenshots : public QObject
{
    Q_OBJECT

private slots:
    void mainWindowInBothLanguages();
    void firstStartSaysWhereToChooseThePort();
    void everyControlIsNamedInBothLanguages();
    void exitEndsTheProgramWithOtherWindowsOpen_data();
    void exitEndsTheProgramWithOtherWindowsOpen();
};

void TestScreenshots::mainWindowInBothLanguages()
{
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
             "this test runs on an X display, e.g. under xvfb-run");
    AccessibilityBus bus;
    QVERIFY2(bus.isConnected(), qPrintable(bus.lastError()));

    ConsoleRun run;
    run.start();
    if (QTest::currentTestFailed())
        return;
    SimulatedController &simulator = run.simulator;
    const QString bin = qEnvironmentVariable("VARNEL_BIN_DIR");

    ConsoleOnScreen screen(bus, run.console);
    const auto showsInTime = [&screen](const QString &text) {
        return waitFor([&] { return screen.shows(text); }, kTextTimeoutMs);
    };
    QVERIFY2(waitFor([&] { return screen.mainWindow().has_value(); }, kStartTimeoutMs),
             "the main window never appeared");
    for (const QString &text : {u"Готовност"_s, u"Статус : GSM модул функционира!"_s,
                                u"Статус батерия - няма проблеми"_s})
        QVERIFY2(showsInTime(text), qPrintable(text));
    simulator.write("sms +359888000001 020\n");
    QVERIFY2(showsInTime(u"Статус батерия - проблеми"_s), "no battery problem shown");

    const QString shots = QDir(bin).absoluteFilePath(u"../screenshots"_s);
    QVERIFY(QDir().mkpath(shots));
    QVERIFY(screen.saveMainWindow(shots + u"/main-bg.png"_s));

    // The operator's language button, pressed the way an assistive tool presses it.
    const std::optional<AccessibleNode> language = screen.find(u"English"_s, u"push button"_s);
    QVERIFY(language.has_value());
    QVERIFY2(bus.doAction(language->ref), qPrintable(bus.lastError()));
    for (const QString &text :
         {u"Ready"_s, u"Status: GSM module working!"_s, u"Battery status - problems"_s})
        QVERIFY2(showsInTime(text), qPrintable(text));
    QVERIFY(screen.find(u"Bulgarian"_s, u"push button"_s).has_value());
    QVERIFY(!screen.shows(u"Готовност"_s));
    QVERIFY(screen.saveMainWindow(shots + u"/main-en.png"_s));
}

void TestScreenshots::firstStartSaysWhereToChooseThePort()
{
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
             "this test runs on an X display, e.g. under xvfb-run");
    AccessibilityBus bus;
    QVERIFY2(bus.isConnected(), qPrintable(bus.lastError()));
    ConsoleRun run;
    run.start(false);
    if (QTest::currentTestFailed())
        return;
    ConsoleOnScreen screen(bus, run.console);
    const auto showsInTime = [&screen](const QString &text) {
        return waitFor([&] { return screen.shows(text); }, kTextTimeoutMs);
    };
    QVERIFY2(waitFor([&] { return screen.mainWindow().has_value(); }, kStartTimeoutMs),
             "the main window never appeared");
    // Spelled as the settings button is.
    QVERIFY(showsInTime(u"Изберете порт от Натсройки"_s));
    QVERIFY(screen.find(u"Натсройки"_s).has_value());
    const QString shots =
        QDir(qEnvironmentVariable("VARNEL_BIN_DIR")).absoluteFilePath(u"../screenshots"_s);
    QVERIFY(QDir().mkpath(shots));
    QVERIFY(screen.saveMainWindow(shots + u"/first-start-bg.png"_s));

    const std::optional<AccessibleNode> language = screen.find(u"English"_s, u"push button"_s);
    QVERIFY(language.has_value());
    QVERIFY2(bus.doAction(language->ref), qPrintable(bus.lastError()));
    QVERIFY(showsInTime(u"Choose a port in Settings"_s));
    QVERIFY(!screen.shows(u"Изберете порт от Натсройки"_s));
    QVERIFY(screen.saveMainWindow(shots + u"/first-start-en.png"_s));
}

void TestScreenshots::everyControlIsNamedInBothLanguages()
{
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
             "this test runs on an X display, e.g. under xvfb-run");
    AccessibilityBus bus;
    QVERIFY2(bus.isConnected(), qPrintable(bus.lastError()));
    ConsoleRun run;
    run.start();
    if (QTest::currentTestFailed())
        return;
    ConsoleOnScreen screen(bus, run.console);
    QVERIFY2(waitFor([&] { return screen.shows(u"Готовност"_s); }, kStartTimeoutMs),
             "the console never connected");

    struct Language
    {
        QString ready, settingsButton, settingsTitle, cancel, search, problems, nextLanguage;
    };
    const Language languages[] = {
        {u"Готовност"_s, u"Натсройки"_s, u"Настройки"_s, u"Откажи"_s, u"Търсене"_s,
         u"Устройства с проблем в комуникацията"_s, u"English"_s},
        {u"Ready"_s, u"Settings"_s, u"Settings"_s, u"Cancel"_s, u"Search"_s,
         u"Devices with a communication problem"_s, u"Bulgarian"_s}};
    for (const Language &language : languages) {
        QVERIFY2(waitFor([&] { return screen.shows(language.ready); }, kTextTimeoutMs),
                 qPrintable(language.ready));
        const std::optional<AccessibleNode> main = screen.mainWindow();
        QVERIFY(main);
        const QStringList unnamedInMain = screen.unnamedControls(*main);
        QVERIFY2(unnamedInMain.isEmpty(), qPrintable(unnamedInMain.join(u", "_s)));
        // The names of controls without a caption follow the language too.
        QVERIFY2(screen.hasControl(*main, u"text"_s, language.search), qPrintable(language.search));
        QVERIFY2(screen.hasControl(*main, u"table"_s, language.problems),
                 qPrintable(language.problems));

        const std::optional<AccessibleNode> open = screen.find(language.settingsButton);
        QVERIFY2(open, qPrintable(language.settingsButton));
        QVERIFY2(bus.doAction(open->ref), qPrintable(bus.lastError()));
        std::optional<AccessibleNode> settings;
        QVERIFY2(waitFor(
                     [&] {
                         settings = screen.window(language.settingsTitle);
                         return settings.has_value();
                     },
                     kTextTimeoutMs),
                 qPrintable(language.settingsTitle));
        const QStringList unnamedInSettings = screen.unnamedControls(*settings);
        QVERIFY2(unnamedInSettings.isEmpty(), qPrintable(unnamedInSettings.join(u", "_s)));
        const QList<AccessibleNode> nodes = bus.nodesUnder(settings->ref);
        const auto cancel = std::find_if(nodes.begin(), nodes.end(), [&](const AccessibleNode &n) {
            return n.name == language.cancel;
        });
        QVERIFY2(cancel != nodes.end(), qPrintable(language.cancel));
        QVERIFY2(bus.doAction(cancel->ref), qPrintable(bus.lastError()));
        // Cancel opens the port again.
        QVERIFY(waitFor([&] { return screen.shows(language.ready); }, kTextTimeoutMs));

        const std::optional<AccessibleNode> next = screen.find(language.nextLanguage);
        QVERIFY2(next, qPrintable(language.nextLanguage));
        QVERIFY2(bus.doAction(next->ref), qPrintable(bus.lastError()));
    }
}

void TestScreenshots::exitEndsTheProgramWithOtherWindowsOpen_data()
{
    // How the console is asked to end: its exit command, answered "Да", or a signal (0 for the
    // command); and whether the exit question is open by then.
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<bool>("asked");
    QTest::newRow("Изход, then Да") << 0 << true;
    QTest::newRow("SIGTERM") << int(SIGTERM) << false;
    QTest::newRow("SIGINT") << int(SIGINT) << false;
    QTest::newRow("SIGHUP") << int(SIGHUP) << false;
    QTest::newRow("SIGTERM over the exit question") << int(SIGTERM) << true;
}

void TestScreenshots::exitEndsTheProgramWithOtherWindowsOpen()
{
    QFETCH(int, signalNumber);
    QFETCH(bool, asked);
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
             "this test runs on an X display, e.g. under xvfb-run");
    AccessibilityBus bus;
    QVERIFY2(bus.isConnected(), qPrintable(bus.lastError()));
    ConsoleRun run;
    run.start();
    if (QTest::currentTestFailed())
        return;
    ConsoleOnScreen screen(bus, run.console);
    QVERIFY2(waitFor([&] { return screen.shows(u"Готовност"_s); }, kStartTimeoutMs),
             "the console never connected");
    const auto press = [&](const QString &caption) {
        const std::optional<AccessibleNode> button = screen.find(caption);
        QVERIFY2(button.has_value(), qPrintable(caption));
        QVERIFY2(bus.doAction(button->ref), qPrintable(bus.lastError()));
    };
    // The log window has no parent; the settings and information windows are modal over the
    // main window. A press answers only once its handler has returned: none of them waits.
    press(u"Лог"_s);
    press(u"Информация"_s);
    press(u"Натсройки"_s);
    QTest::qWait(500);

    if (asked) {
        // The exit command asks first; nothing ends while the question is open.
        press(u"Изход"_s);
        QVERIFY2(waitFor(
                     [&] {
                         return screen.findAnywhere(u"Наблюдението на лампите ще спре. Изход?"_s)
                             .has_value();
                     },
                     kTextTimeoutMs),
                 "the exit command did not ask");
        QVERIFY(!run.console.waitForFinished(1000));
    }
    if (signalNumber == 0) {
        const std::optional<AccessibleNode> yes = screen.findAnywhere(u"Да"_s);
        QVERIFY2(yes.has_value(), "the exit question has no Да");
        QVERIFY2(bus.doAction(yes->ref), qPrintable(bus.lastError()));
    } else {
        ::kill(pid_t(run.console.processId()), signalNumber);
    }
    QVERIFY2(run.console.waitForFinished(5000), "the console went on running");
    QCOMPARE(run.console.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.console.exitCode(), 0);
    // The settings command had closed the port ("105"); nothing connected it again.
    auto log = std::make_unique<Table>(1);
    GridTableFile::load(*log, run.dir.filePath(u"Log.dbt"_s));
    QCOMPARE(log->cell(2, log->rows() - 1), u"GSM модул разкачен"_s);
}

QTEST_MAIN(TestScreenshots)
#include "tst_screenshots.moc"
