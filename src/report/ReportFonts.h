#pragma once

#include <QFont>

// The report's typeface, carried in the program itself, so a PDF looks the same and holds
// Cyrillic on every machine whatever fonts it has.
namespace ReportFonts {

// Loads the typeface on first use; call once on the GUI thread before drawing elsewhere.
QString family();
QFont font(qreal pointSize, bool bold = false);

} // namespace ReportFonts
