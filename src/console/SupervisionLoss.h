#pragma once

#include <QObject>
#include <QString>

class Clock;

// Since when no lamp has been supervised, and why: the controller's port went away, it has not
// been there since the console started, or it is connected but its GSM module is not ready.
// The moment is kept in a file in the data folder, beside the run marker, so that a console
// killed or stopped meanwhile goes on counting from it when it starts again. A loss that lasts
// the given minutes is announced once; its end is announced when the loss was.
class SupervisionLoss final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SupervisionLoss)

public:
    enum class Reason { PortGone, NeverThere, NotReady };
    Q_ENUM(Reason)
    static constexpr QStringView kFileName = u"varnel.lost";

    SupervisionLoss(const QString &dataDir, const Clock &clock, QObject *parent = nullptr);

    // Takes in the loss an earlier run left, if any.
    void load();
    // What the link shows now (at each tick); minutes is how long a loss lasts before it is
    // announced.
    void update(bool portOpen, bool gsmReady, int minutes);

    bool isLost() const { return m_since != 0; }
    qint64 since() const { return m_since; }
    Reason reason() const { return m_reason; }
    // The reason's name in the file and on the broker: "port_gone", "never_there", "not_ready".
    static QString nameOf(Reason reason);

signals:
    void lost(qint64 since, SupervisionLoss::Reason reason);
    void back(qint64 since, qint64 now);
    // The file could not be written or removed (the system's reason); said once per reason.
    void failed(const QString &reason);

private:
    // Writes the loss as it stands, or removes the file once supervision is back.
    void store();

    QString m_path;
    const Clock &m_clock;
    qint64 m_since = 0;
    Reason m_reason = Reason::NeverThere;
    bool m_announced = false;
    bool m_seenOpen = false;
    QString m_lastFailure;
};
