#include "ui/widgets/PlainToolTip.h"

QString plainToolTip(const QString &text)
{
    if (text.isEmpty())
        return {};
    return u"<p style='white-space:pre'>"_qs + text.toHtmlEscaped() + u"</p>"_qs;
}
