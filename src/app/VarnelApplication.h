#pragma once

#include "common/OperatorChannel.h"

#include <QApplication>
#include <QPointer>

// The application object with the general error report: an error that no handler caught goes
// to the operator's channel with its text, and the program goes on.
class VarnelApplication final : public QApplication
{
    Q_OBJECT

public:
    VarnelApplication(int &argc, char **argv);

    void reportTo(OperatorChannel &channel) { m_channel = &channel; }

    bool notify(QObject *receiver, QEvent *event) override;

private:
    QPointer<OperatorChannel> m_channel;
};
