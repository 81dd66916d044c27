/*
 * Makes a flat tool button that shows its caption beside its image and carries a hint.
 */
#include "ui/widgets/CommandButton.h"

#include "ui/widgets/PlainToolTip.h"

CommandButton::CommandButton(const QString &caption, const QString &hint, bool showHint,
                             QWidget *parent)
    : QToolButton(parent)
    , m_showHint(showHint)
{
    setText(caption);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setAutoRaise(true);
    setHint(hint);
}

void CommandButton::setHint(const QString &hint)
{
    // The hint always becomes the accessible description; it is shown as a tooltip only if
    // showHint was set.
    m_hint = hint;
    setAccessibleDescription(hint);
    if (m_showHint)
        setToolTip(plainToolTip(hint));
}
