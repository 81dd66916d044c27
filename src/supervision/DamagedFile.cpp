#include "supervision/DamagedFile.h"

#include "common/UnixTime.h"

#include <QFile>

namespace DamagedFile {

QString setAside(const QString &path, qint64 now)
{
    const QString stamped = path + QStringLiteral(".damaged-") + UnixTime::fileStamp(now);
    // Two failures within one second must not overwrite the first copy.
    QString target = stamped;
    for (int n = 2; QFile::exists(target); ++n)
        target = stamped + u'-' + QString::number(n);
    return QFile::copy(path, target) ? target : QString();
}

} // namespace DamagedFile
