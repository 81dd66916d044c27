#include "app/DataFolders.h"
#include "app/ProgramLock.h"
#include "app/ServiceNotifier.h"
#include "app/SingleInstance.h"
#include "app/StderrLog.h"
#include "app/UnixSignalWatcher.h"
#include "app/VarnelApplication.h"
#include "common/PrivateFiles.h"
#include "common/SystemClock.h"
#include "config/SecretStore.h"
#include "console/Console.h"
#include "modem/SteadyClock.h"
#include "ui/ConsoleWindows.h"
#include "ui/TFormGSM.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QStandardPaths>
#include <QThread>

#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {
constexpr int kHandOverAttempts = 5;
constexpr unsigned long kHandOverRetryMs = 200;
} // namespace

int main(int argc, char *argv[])
{
    // Needs no display: shows that an installed copy finds everything it links.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("varnel " VARNEL_VERSION);
        return 0;
    }
    VarnelApplication app(argc, argv);

    // Before anything else: a second copy only hands over and ends, touching no file.
    SingleInstance instance(SingleInstance::defaultServerName());
    if (instance.handOver(QApplication::arguments()))
        return 0;
    // One copy per program folder, also for copies that cannot see each other's runtime folder
    // (cron, su, ssh): the lock is held until this process ends.
    const DataFolders::Choice folders = DataFolders::choose(DataFolders::ofThisProcess());
    if (folders.separate) {
        const bool first = !QFileInfo::exists(folders.programDir);
        PrivateFiles::makeFolder(folders.programDir);
        StderrLog::write(
            StderrLog::Priority::Info,
            u"the program's folder is not writable; files are kept in %1%2"_s.arg(
                folders.programDir, first ? u" (new: nothing was copied into it)"_s : QString()));
    }
    ProgramLock lock(QDir(folders.programDir).filePath(u"varnel.lock"_s));
    const ProgramLock::Result locked = lock.tryLock();
    if (locked == ProgramLock::Result::HeldByAnother) {
        // The copy holding it may be starting at this moment: give it a little time to answer.
        for (int attempt = 0; attempt < kHandOverAttempts; ++attempt) {
            QThread::msleep(kHandOverRetryMs);
            if (instance.handOver(QApplication::arguments()))
                return 0;
        }
        StderrLog::write(StderrLog::Priority::Error,
                         u"another copy is running with the files of %1 (it holds %2) and cannot "
                         u"be reached from here; this copy ends without touching them."_s.arg(
                             QDir::toNativeSeparators(folders.programDir),
                             QDir::toNativeSeparators(lock.path())));
        return ProgramLock::kInUseExitCode;
    }
    if (locked == ProgramLock::Result::Unavailable) {
        StderrLog::write(StderrLog::Priority::Warning,
                         u"cannot lock %1 (%2); another copy could use the same files."_s.arg(
                             QDir::toNativeSeparators(lock.path()), lock.errorString()));
    }
    instance.listen(locked == ProgramLock::Result::Held);
    QApplication::setWindowIcon(QIcon(u":/varnel.png"_s));
    QGuiApplication::setDesktopFileName(u"varnel"_s);

    SystemClock clock;
    SteadyClock steady;
    // Passwords stay out of the program and working folders: in the desktop's secret store, or
    // in the user's configuration folder.
    const QString secretsDir =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
            .filePath(u"varnel/secrets"_s);
    Console console({folders.programDir, folders.workingDir,
                     QFileInfo(QApplication::applicationFilePath()).fileName(), secretsDir,
                     SecretStore::runningBackend() == SecretStore::Backend::Keychain},
                    clock, steady);
    // The language files that come with the program stay beside it, or in its share folder.
    if (folders.separate) {
        const QDir programDir(QApplication::applicationDirPath());
        for (const QString &shipped :
             {programDir.path(), programDir.filePath(u"../share/varnel"_s)}) {
            for (const QString &problem : console.languages().registerDirectory(shipped))
                StderrLog::write(StderrLog::Priority::Error, problem);
        }
    }
    app.reportTo(console.operatorChannel());
    ServiceNotifier service(console);
    StderrLog messages(console);
    console.setStartedByServiceManager(service.active());
    ConsoleWindows windows(console);
    TFormGSM &form = windows.mainWindow();
    QObject::connect(&instance, &SingleInstance::activationRequested, &form,
                     &TFormGSM::bringToFront);

    // One way out: the exit command, the close box, a kill, Ctrl+C or a hang-up run the exit
    // steps once and end the program, whatever other windows or boxes are open, so that a later
    // start never hands over to a console that no longer supervises anything.
    const auto shutDown = [&console] {
        console.shutDown();
        QCoreApplication::exit(0);
    };
    UnixSignalWatcher stopSignals;
    QObject::connect(&stopSignals, &UnixSignalWatcher::received, &console, shutDown);
    QObject::connect(&form, &TFormGSM::FormClose, &console, shutDown);
    // A session that ends quits the application by itself.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &console, &Console::shutDown);

    form.show();
    return app.exec();
}
