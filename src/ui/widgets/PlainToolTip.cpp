/*
 * An empty text gives an empty tip, not an empty paragraph.
 */
#include "ui/widgets/PlainToolTip.h"

using namespace Qt::StringLiterals;

QString plainToolTip(const QString &text)
{
    if (text.isEmpty())
        return {};
    return u"<p style='white-space:pre'>"_s + text.toHtmlEscaped() + u"</p>"_s;
}
