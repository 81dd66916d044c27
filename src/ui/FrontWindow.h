#pragma once

class QWidget;

// Where a box or a summary that nobody asked for comes up: over the console window the operator
// is in, never behind it, and never where a modal window would keep it from being closed.
namespace FrontWindow {

// The window in front: the modal window that holds the input, else the console's active
// window, else fallback (the main window).
QWidget *current(QWidget *fallback);

// Puts window (a box or a summary, a top-level child of a console window) over the window in
// front, raised and active, and keeps it there while it is open: when the window it stands
// over goes away, or a modal window comes up that would block it, it moves over the window in
// front then. With holdsModal, a window over a modal one is modal to it, as the modal one's own
// boxes are; otherwise it leaves the window below usable.
void keepInFront(QWidget *window, QWidget *fallback, bool holdsModal);

} // namespace FrontWindow
