#pragma once

#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include <optional>

// mosquitto_sub on a broker, keeping every message it prints: what a site's reader sees.
class MqttReader
{
public:
    struct Message
    {
        bool retained = false;
        QString topic;
        QByteArray payload;
    };

    ~MqttReader() { stop(); }

    // Subscribes to filter with a session the broker keeps (named id) through restarts; true
    // once the subscription is in place.
    bool start(quint16 port, const QString &filter, const QString &id)
    {
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process,
                         [this] { readLines(); });
        // One line per message: retain flag, topic, payload, split by a tab; "-d" adds lines
        // without tabs that tell when the subscription is in place.
        // stdbuf: the debug lines are not flushed by themselves into a pipe.
        m_process.start(QStringLiteral("stdbuf"),
                        {QStringLiteral("-oL"), QStringLiteral("mosquitto_sub"),
                         QStringLiteral("-d"), QStringLiteral("-h"), QStringLiteral("127.0.0.1"),
                         QStringLiteral("-p"), QString::number(port), QStringLiteral("-q"),
                         QStringLiteral("1"), QStringLiteral("-c"), QStringLiteral("-i"), id,
                         QStringLiteral("-t"), filter, QStringLiteral("-F"),
                         QStringLiteral("%r\t%t\t%p")});
        return m_process.waitForStarted(5000) &&
               QTest::qWaitFor([this] { return m_subscribed; }, 10000);
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        m_process.waitForFinished(5000);
    }

    QList<Message> on(const QString &topic) const
    {
        QList<Message> found;
        for (const Message &m : m_messages) {
            if (m.topic == topic)
                found.append(m);
        }
        return found;
    }
    // The last message on topic, or nothing.
    std::optional<Message> last(const QString &topic) const
    {
        const QList<Message> found = on(topic);
        return found.isEmpty() ? std::nullopt : std::optional<Message>(found.last());
    }
    const QList<Message> &messages() const { return m_messages; }

private:
    void readLines()
    {
        while (m_process.canReadLine()) {
            QByteArray line = m_process.readLine();
            line.chop(1);
            const QList<QByteArray> parts = line.split('\t');
            if (parts.size() < 3) {
                m_subscribed = m_subscribed || line.contains("received SUBACK");
                continue;
            }
            m_messages.append({parts[0] == "1", QString::fromUtf8(parts[1]),
                               line.mid(parts[0].size() + parts[1].size() + 2)});
        }
    }

    QProcess m_process;
    QList<Message> m_messages;
    bool m_subscribed = false;
};
