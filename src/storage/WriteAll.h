#pragma once

#include <QFileDevice>

// Writes every byte, going on after a short write; on an unbuffered file a failure then carries
// the system's reason ("No space left on device") in errorString(), which a buffered file
// would only report from commit or close, in words of its own.
inline bool writeAll(QFileDevice &file, const char *data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const qint64 written = file.write(data + done, size - done);
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}
