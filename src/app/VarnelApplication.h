#pragma once

#include <QApplication>

// The application object with the general error report: an error that no handler caught is
// shown in an error box with its text, and the program goes on.
class VarnelApplication final : public QApplication
{
    Q_OBJECT

public:
    VarnelApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
