#include "app/DataFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

bool writable(const QString &folder)
{
    return ::access(QFile::encodeName(folder).constData(), W_OK) == 0;
}

bool sameFolder(const QString &a, const QString &b)
{
    return QDir::cleanPath(a) == QDir::cleanPath(b);
}

// /usr is the package manager's (and /usr/local the administrator's installs): a program there
// keeps nothing beside itself, also when root, who may write anywhere, starts it.
bool underUsr(const QString &folder)
{
    const QString clean = QDir::cleanPath(folder);
    return clean == u"/usr"_s || clean.startsWith(u"/usr/"_s);
}

} // namespace

DataFolders::Choice DataFolders::choose(const Situation &situation)
{
    if (situation.programDirWritable && !underUsr(situation.programDir))
        return {situation.programDir, situation.currentDir, false};
    const QString data = QDir(situation.dataHome).filePath(u"varnel"_s);
    // A menu, a service manager or a login starts programs in the program's folder, the home
    // folder or the root; any other writable folder was chosen on purpose.
    const bool chosen = situation.currentDirWritable &&
                        !sameFolder(situation.currentDir, situation.programDir) &&
                        !sameFolder(situation.currentDir, situation.home) &&
                        !sameFolder(situation.currentDir, u"/"_s);
    return {data, chosen ? situation.currentDir : data, true};
}

DataFolders::Situation DataFolders::ofThisProcess()
{
    const QString program = QCoreApplication::applicationDirPath();
    const QString current = QDir::currentPath();
    return {
        program,          writable(program),
        current,          writable(current),
        QDir::homePath(), QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)};
}
