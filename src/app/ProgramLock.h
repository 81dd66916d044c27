#pragma once

#include <QString>

// An exclusive lock on a file in the program folder, held from before anything is loaded until
// the process ends: one running copy per folder, whichever session, runtime folder or user
// started it. The system lets go of it when the process ends in any way, also when killed; the
// file itself stays, so no copy ever locks a file another copy is about to remove.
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

    // Tries once, without waiting. Never writes to the file.
    Result tryLock();

    const QString &path() const { return m_path; }
    // Why the lock was unavailable, in the system's words.
    const QString &errorString() const { return m_error; }

private:
    QString m_path;
    QString m_error;
    int m_fd = -1;
};
