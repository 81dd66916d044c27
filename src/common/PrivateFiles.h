#pragma once

#include <QString>

// Files that hold people's names, phones, alerts or passwords are for their owner alone,
// whatever the umask the console was started with.
namespace PrivateFiles {

// Owner read and write (0600).
constexpr unsigned kFileMode = 0600;
// Owner only (0700).
constexpr unsigned kFolderMode = 0700;

// Makes folder and every missing parent owner-only; folders that were there stay as they are.
// False with errno set when one cannot be made or the path is no folder.
bool makeFolder(const QString &folder);
// Gives an open file owner read and write only; false with errno set.
bool makePrivate(int fd);
// The same for a file by its name.
bool makePrivate(const QString &fileName);

} // namespace PrivateFiles
