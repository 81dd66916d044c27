/*
 * Registers the bundled regular and bold typeface files once, on the first call to family(), and
 * builds the report's fonts from the family the regular file reports.
 */
#include "report/ReportFonts.h"

#include <QFontDatabase>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace ReportFonts {

QString family()
{
    static const QString kFamily = [] {
        const int regular = QFontDatabase::addApplicationFont(u":/report/DejaVuSans.ttf"_s);
        QFontDatabase::addApplicationFont(u":/report/DejaVuSans-Bold.ttf"_s);
        // Empty when the regular file fails to load.
        return QFontDatabase::applicationFontFamilies(regular).value(0);
    }();
    return kFamily;
}

QFont font(qreal pointSize, bool bold)
{
    QFont f(family());
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    return f;
}

} // namespace ReportFonts
