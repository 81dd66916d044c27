#pragma once

#include <QString>

// A file that exists while a console runs on a data folder: written when start-up begins and
// removed when the exit steps have ended, so a start that finds it knows that the run before it
// ended without them (a crash, a kill, a watchdog, a power cut).
class RunMarker final
{
public:
    static constexpr QStringView kFileName = u"varnel.run";

    explicit RunMarker(const QString &dataDir);

    // The run before this one left the file behind.
    bool left() const;
    // Writes the file, on disk at once. Throws when it cannot be written; the next start then
    // cannot tell how this run ended.
    void begin();
    // Removes the file; only a run that wrote it removes it.
    void end();

private:
    QString m_path;
    bool m_written = false;
};
