#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QList>
#include <QMetaType>
#include <QRect>
#include <QString>

#include <optional>

// One object of a running program as the desktop accessibility bus (AT-SPI) shows it.
struct AccessibleRef
{
    QString service;
    QDBusObjectPath path;
};
Q_DECLARE_METATYPE(AccessibleRef)

// What a screen reader would see of one node: its role, its text and where it is on screen.
struct AccessibleNode
{
    AccessibleRef ref;
    QString role;
    QString name;
};

// Reads another process's windows from outside, the way assistive tools do: the only way to
// know what a real running program shows without changing the program for the test.
class AccessibilityBus
{
public:
    // Connects to the accessibility bus of the current desktop session; isConnected() says
    // whether that worked.
    AccessibilityBus();
    ~AccessibilityBus();
    AccessibilityBus(const AccessibilityBus &) = delete;
    AccessibilityBus &operator=(const AccessibilityBus &) = delete;

    bool isConnected() const { return m_bus.isConnected(); }
    QString lastError() const { return m_lastError; }

    // The application root that the process registered, when it has.
    std::optional<AccessibleRef> applicationOf(qint64 pid);
    // Every node under root, depth first.
    QList<AccessibleNode> nodesUnder(const AccessibleRef &root, int maxDepth = 32);
    QList<AccessibleRef> children(const AccessibleRef &ref);
    QString name(const AccessibleRef &ref);
    QString roleName(const AccessibleRef &ref);
    QRect screenExtents(const AccessibleRef &ref);
    bool doAction(const AccessibleRef &ref, int index = 0);

private:
    void collect(const AccessibleRef &ref, int depthLeft, QList<AccessibleNode> &out);

    QDBusConnection m_bus;
    QString m_lastError;
};
