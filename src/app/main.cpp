#include "app/SingleInstance.h"
#include "app/TFormGSM.h"
#include "common/Table.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);

    // Before anything else: a second copy only hands over and ends, touching no file.
    SingleInstance instance(SingleInstance::defaultServerName());
    if (instance.handOver(QApplication::arguments()))
        return 0;
    instance.listen();
    QApplication::setWindowIcon(QIcon(u":/varnel.png"_qs));
    QGuiApplication::setDesktopFileName(u"varnel"_qs);

    Table problems(4);
    TFormGSM form(&problems);
    QObject::connect(&instance, &SingleInstance::activationRequested, &form,
                     &TFormGSM::bringToFront);
    QObject::connect(&form, &TFormGSM::FormShow, &form,
                     [&form] { form.setWindowTitle(u"Varnel"_qs); });
    form.show();
    return app.exec();
}
