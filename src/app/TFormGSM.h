#pragma once

#include <QMainWindow>

// The console's main window.
class TFormGSM : public QMainWindow
{
    Q_OBJECT

public:
    explicit TFormGSM(QWidget *parent = nullptr);
};
