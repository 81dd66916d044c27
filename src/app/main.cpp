#include "app/SingleInstance.h"
#include "app/UnixSignalWatcher.h"
#include "app/VarnelApplication.h"
#include "common/Clock.h"
#include "console/Console.h"
#include "modem/SteadyClock.h"
#include "ui/ConsoleWindows.h"
#include "ui/TFormGSM.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    VarnelApplication app(argc, argv);

    // Before anything else: a second copy only hands over and ends, touching no file.
    SingleInstance instance(SingleInstance::defaultServerName());
    if (instance.handOver(QApplication::arguments()))
        return 0;
    instance.listen();
    QApplication::setWindowIcon(QIcon(u":/varnel.png"_s));
    QGuiApplication::setDesktopFileName(u"varnel"_s);

    SystemClock clock;
    SteadyClock steady;
    Console console({QApplication::applicationDirPath(), QDir::currentPath(),
                     QFileInfo(QApplication::applicationFilePath()).fileName()},
                    clock, steady);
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
