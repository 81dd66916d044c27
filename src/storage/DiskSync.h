#pragma once

#include <QString>

class QFileDevice;

// Writes that must survive a power cut: a file's data before a rename makes it the real file,
// and the folder after the rename, without which the rename itself can be undone.
namespace DiskSync {

// Data-syncs an open file; false when the disk refuses.
bool syncFile(QFileDevice &file);
// Flushes the folder that holds filePath; a platform without folder handles does nothing.
void syncFolderOf(const QString &filePath);

} // namespace DiskSync
