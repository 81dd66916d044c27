#pragma once

#include <QString>

// A secret kept in a file of its own that only its owner may read: the fallback where no
// desktop secret store runs. A file others can read is refused rather than used, so that a
// copied or loosened file is noticed instead of silently trusted.
class SecretFile final
{
public:
    static constexpr qint64 kMaxBytes = 4096;

    enum class Status { Ok, Missing, Shared, Failed };
    struct Result
    {
        Status status = Status::Ok;
        QString secret;
        QString reason; // why, in the operator's language where it has words for it, when Failed
    };

    // folder is made owner-only when it is created (an empty one refuses every operation);
    // account names the file within it.
    SecretFile(const QString &folder, const QString &account);

    QString fileName() const { return m_fileName; }
    Result read() const;
    // Replaces the file atomically; it is never readable by others, not even for a moment.
    Result write(const QString &secret) const;
    Result remove() const;

    // An account name that can be a file name as it is: letters, digits, '-', '_' and '.'.
    static bool validAccount(const QString &account);

private:
    QString m_folder;
    QString m_fileName;
};
