#pragma once

#include <QByteArrayView>
#include <QString>

// The one way a whole file is written: every byte is checked, the data reaches the disk before
// a rename makes it the file, and the folder is synced after. A write that fails at any step
// leaves the earlier file as it was.
namespace FileReplace {

// Empty when done; otherwise the system's reason ("No space left on device").
QString tryReplace(const QString &fileName, QByteArrayView bytes);
// Throws VarnelError "Cannot create file "<fileName>". <the system's reason>" on any failure.
void replace(const QString &fileName, QByteArrayView bytes);

} // namespace FileReplace
