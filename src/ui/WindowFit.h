#pragma once

#include <QObject>

class QWidget;

// Keeps every window of the application on its screen: as a window is shown, a designed size
// larger than the screen's free area (the desktop's panels left out) shrinks to it, and a
// shrunk window is moved fully onto the screen. A window that fits keeps its size and place.
// Installed once on the application, so Qt's own dialogs are covered too.
class WindowFit final : public QObject
{
    Q_OBJECT

public:
    // Room kept for the title bar and borders while the window manager has not yet said how
    // large they are (a window's first show).
    static constexpr int kTitleAllowance = 32;
    static constexpr int kBorderAllowance = 4;

    explicit WindowFit(QObject *parent = nullptr);

    static void fit(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
