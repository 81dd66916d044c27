// Writes the data files of a grown site into a folder, for bench/startup.sh.
#include "FullData.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: varnel-bench-data DIR CLIENTS DEVICES LOGROWS\n");
        return 2;
    }
    FullData::writeFullData(args[1], args[2].toInt(), args[3].toInt(), args[4].toInt());
    return 0;
}
