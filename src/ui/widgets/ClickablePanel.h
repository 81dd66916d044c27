#pragma once

#include <QFrame>

// A status row that reacts to a click anywhere on it, its labels included.
class ClickablePanel final : public QFrame
{
    Q_OBJECT

public:
    explicit ClickablePanel(QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
