#include "ui/widgets/ClickablePanel.h"

#include <QMouseEvent>

ClickablePanel::ClickablePanel(QWidget *parent)
    : QFrame(parent)
{
}

void ClickablePanel::mouseReleaseEvent(QMouseEvent *event)
{
    // Labels pass mouse events on to their parent, so this sees clicks on them too.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QFrame::mouseReleaseEvent(event);
}
