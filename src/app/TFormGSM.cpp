/*
 * Sets the main window's title and its starting 800×600 size.
 */
#include "app/TFormGSM.h"

TFormGSM::TFormGSM(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Varnel"));
    resize(800, 600);
}
