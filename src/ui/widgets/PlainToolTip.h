#pragma once

#include <QString>

// Qt shows a tool tip as rich text when it merely looks like markup; hints may come from a
// language file or hold a cell's text, so they are escaped into a rich text that reads as
// the plain text given.
QString plainToolTip(const QString &text);
