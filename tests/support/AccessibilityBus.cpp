/*
 * Test helper that reaches AT-SPI objects over D-Bus. The constructor asks the session bus for the
 * accessibility bus address, opens a named connection to it and keeps the first error it meets.
 * applicationOf walks the registry root's children and matches each one's owning process id.
 * nodesUnder collects a depth-limited tree of role and name per object, while screenExtents and
 * doAction query or act on a single object. Every call blocks for at most 5 s; children and
 * doAction keep their errors in m_lastError, and name and roleName just return an empty string.
 */
#include "support/AccessibilityBus.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDBusVariant>

using namespace Qt::StringLiterals;

namespace {

const QString kAccessible = u"org.a11y.atspi.Accessible"_s;
const QString kRegistry = u"org.a11y.atspi.Registry"_s;
const QString kRootPath = u"/org/a11y/atspi/accessible/root"_s;
constexpr int kCallTimeoutMs = 5000;

// On failure it returns a named but unconnected connection, so callers must check isConnected.
QDBusConnection connectToAccessibilityBus(QString &error)
{
    QDBusMessage request = QDBusMessage::createMethodCall(u"org.a11y.Bus"_s, u"/org/a11y/bus"_s,
                                                          u"org.a11y.Bus"_s, u"GetAddress"_s);
    const QDBusReply<QString> address = QDBusConnection::sessionBus().call(request);
    if (!address.isValid()) {
        error = address.error().message();
        return QDBusConnection(u"no accessibility bus"_s);
    }
    return QDBusConnection::connectToBus(address.value(), u"accessibility bus"_s);
}

} // namespace

// AccessibleRef travels as a structure of a service string and an object path, the element type of
// GetChildren replies.
QDBusArgument &operator<<(QDBusArgument &argument, const AccessibleRef &ref)
{
    argument.beginStructure();
    argument << ref.service << ref.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, AccessibleRef &ref)
{
    argument.beginStructure();
    argument >> ref.service >> ref.path;
    argument.endStructure();
    return argument;
}

AccessibilityBus::AccessibilityBus()
    : m_bus(connectToAccessibilityBus(m_lastError))
{
    // Registered before any call that demarshals these types.
    qDBusRegisterMetaType<AccessibleRef>();
    qDBusRegisterMetaType<QList<AccessibleRef>>();
    // When the address lookup worked but connecting failed, the connection's own error is kept
    // instead.
    if (!m_bus.isConnected() && m_lastError.isEmpty())
        m_lastError = m_bus.lastError().message();
}

AccessibilityBus::~AccessibilityBus()
{
    QDBusConnection::disconnectFromBus(m_bus.name());
}

std::optional<AccessibleRef> AccessibilityBus::applicationOf(qint64 pid)
{
    // Each child of the registry root is an application; the bus daemon is asked which process
    // owns its service name, and the first match is returned, or nullopt when none matches.
    for (const AccessibleRef &application : children({kRegistry, QDBusObjectPath(kRootPath)})) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s, u"org.freedesktop.DBus"_s,
            u"GetConnectionUnixProcessID"_s);
        call << application.service;
        const QDBusReply<uint> owner = m_bus.call(call, QDBus::Block, kCallTimeoutMs);
        if (owner.isValid() && owner.value() == pid)
            return application;
    }
    return std::nullopt;
}

QList<AccessibleNode> AccessibilityBus::nodesUnder(const AccessibleRef &root, int maxDepth)
{
    QList<AccessibleNode> nodes;
    collect(root, maxDepth, nodes);
    return nodes;
}

// Depth-first in pre-order: maxDepth 0 gives only the root, and 1 adds its direct children.
void AccessibilityBus::collect(const AccessibleRef &ref, int depthLeft, QList<AccessibleNode> &out)
{
    out.append({ref, roleName(ref), name(ref)});
    if (depthLeft == 0)
        return;
    for (const AccessibleRef &child : children(ref))
        collect(child, depthLeft - 1, out);
}

QList<AccessibleRef> AccessibilityBus::children(const AccessibleRef &ref)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(ref.service, ref.path.path(), kAccessible, u"GetChildren"_s);
    const QDBusReply<QList<AccessibleRef>> reply = m_bus.call(call, QDBus::Block, kCallTimeoutMs);
    // A failed call records the error and yields no children, so collect just stops descending
    // there.
    if (!reply.isValid()) {
        m_lastError = reply.error().message();
        return {};
    }
    return reply.value();
}

QString AccessibilityBus::name(const AccessibleRef &ref)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        ref.service, ref.path.path(), u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    call << kAccessible << u"Name"_s;
    const QDBusReply<QDBusVariant> reply = m_bus.call(call, QDBus::Block, kCallTimeoutMs);
    return reply.isValid() ? reply.value().variant().toString() : QString();
}

QString AccessibilityBus::roleName(const AccessibleRef &ref)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(ref.service, ref.path.path(), kAccessible, u"GetRoleName"_s);
    const QDBusReply<QString> reply = m_bus.call(call, QDBus::Block, kCallTimeoutMs);
    return reply.isValid() ? reply.value() : QString();
}

QRect AccessibilityBus::screenExtents(const AccessibleRef &ref)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        ref.service, ref.path.path(), u"org.a11y.atspi.Component"_s, u"GetExtents"_s);
    call << uint(0); // screen coordinates
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, kCallTimeoutMs);
    // An error reply or a reply without arguments gives a null rectangle.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    const QDBusArgument extents = reply.arguments().constFirst().value<QDBusArgument>();
    int x = 0, y = 0, width = 0, height = 0;
    extents.beginStructure();
    // The extents are read as four ints: x, y, width and height.
    extents >> x >> y >> width >> height;
    extents.endStructure();
    return {x, y, width, height};
}

bool AccessibilityBus::doAction(const AccessibleRef &ref, int index)
{
    QDBusMessage call = QDBusMessage::createMethodCall(ref.service, ref.path.path(),
                                                       u"org.a11y.atspi.Action"_s, u"DoAction"_s);
    call << index;
    const QDBusReply<bool> reply = m_bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (!reply.isValid())
        m_lastError = reply.error().message();
    // True only when the call succeeded and the object reported the action as done.
    return reply.isValid() && reply.value();
}
