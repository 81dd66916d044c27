#include "app/Console.h"
#include "app/ConsoleWindows.h"
#include "app/SingleInstance.h"
#include "app/TFormGSM.h"
#include "app/UnixSignalWatcher.h"
#include "app/VarnelApplication.h"
#include "common/Clock.h"
#include "modem/SteadyClock.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>

int main(int argc, char *argv[])
{
    VarnelApplication app(argc, argv);

    // Before anything else: a second copy only hands over and ends, touching no file.
    SingleInstance instance(SingleInstance::defaultServerName());
    if (instance.handOver(QApplication::arguments()))
        return 0;
    instance.listen();
    QApplication::setWindowIcon(QIcon(u":/varnel.png"_qs));
    QGuiApplication::setDesktopFileName(u"varnel"_qs);

    SystemClock clock;
    SteadyClock steady;
    Console console({QApplication::applicationDirPath(), QDir::currentPath(),
                     QFileInfo(QApplication::applicationFilePath()).fileName()},
                    clock, steady);
    ConsoleWindows windows(console);
    TFormGSM &form = windows.mainWindow();
    QObject::connect(&instance, &SingleInstance::activationRequested, &form,
                     &TFormGSM::bringToFront);

    // A logout, kill or Ctrl+C closes like the exit command, so the log and settings are saved.
    UnixSignalWatcher stopSignals;
    QObject::connect(&stopSignals, &UnixSignalWatcher::received, &form, &TFormGSM::close);

    form.show();
    return app.exec();
}
