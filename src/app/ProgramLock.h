#pragma once

#include <QString>

// An exclusive lock on the program folder and on a file in it, held from before anything is
// loaded until the process ends: one running copy per folder, whichever session, runtime folder
// or user started it. The system lets go of both when the process ends in any way, also when
// killed. The folder's lock is the one a cleanup cannot break: deleting the file while a copy
// runs would let the next copy lock a new file of the same name. The file's lock is also taken,
// so a copy that knows only the file still finds the folder in use; the file stays, so no copy
// ever locks a file another copy is about to remove.
class ProgramLock
{
public:
    // How a copy ends that finds the folder in use and cannot reach the copy using it.
    static constexpr int kInUseExitCode = 3;

    enum class Result {
        Held,
        HeldByAnother,
        // The file can be neither opened nor created, or does not take locks.
        Unavailable,
    };

    explicit ProgramLock(QString path);
    ~ProgramLock();
    ProgramLock(const ProgramLock &) = delete;
    ProgramLock &operator=(const ProgramLock &) = delete;

    // Tries once, without waiting. Never writes to the file, and creates it only once the
    // folder's lock is held.
    Result tryLock();

    const QString &path() const { return m_path; }
    // Why the lock was unavailable, in the system's words.
    const QString &errorString() const { return m_error; }

private:
    QString m_path;
    QString m_error;
    int m_folderFd = -1;
    int m_fd = -1;
};
