#include "report/ReportFonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace ReportFonts {

QString family()
{
    static const QString kFamily = [] {
        const int regular = QFontDatabase::addApplicationFont(u":/report/DejaVuSans.ttf"_qs);
        QFontDatabase::addApplicationFont(u":/report/DejaVuSans-Bold.ttf"_qs);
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
