#include "app/TFormGSM.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TFormGSM form;
    form.show();
    return app.exec();
}
