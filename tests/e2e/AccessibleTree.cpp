/*
 * Finds a control's screen rectangle by asking the accessibility bus over D-Bus, one blocking call
 * at a time. A search goes down from the registry's root through the programs and their windows to
 * the controls, and reads names, roles and extents afresh at each step, so nothing is cached
 * between searches. A failed call yields an empty value, which the search takes as no match or no
 * children. The connection has to be opened before anything can be found.
 */
#include "AccessibleTree.h"

#include <vector>

#include <QDBusArgument>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>

namespace lumbra::test {

namespace {

// Serves both as the interface the calls go to and as the argument that says whose Name property
// is read.
const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");

// One object of the tree: the bus name of the program that serves it and its path there.
struct Node {
    QString service;
    QString path;
};

// Waits at most two seconds for the answer. A timeout or a refusal comes back as an error message,
// so callers check the reply's type before they read its arguments.
QDBusMessage call(const QDBusConnection& bus, const Node& node, const QString& interface,
                  const QString& method, const QVariantList& arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(node.service, node.path, interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, 2000);
}

std::vector<Node> childrenOf(const QDBusConnection& bus, const Node& node)
{
    const QDBusMessage reply = call(bus, node, accessibleInterface, QStringLiteral("GetChildren"));
    std::vector<Node> children;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return children;
    // Const matters: on a const QDBusArgument beginStructure() and its kin read, on a non-const
    // one they write.
    const QDBusArgument list = reply.arguments().first().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        Node child;
        QDBusObjectPath path;
        list.beginStructure();
        list >> child.service >> path;
        list.endStructure();
        child.path = path.path();
        children.push_back(child);
    }
    list.endArray();
    return children;
}

QString nameOf(const QDBusConnection& bus, const Node& node)
{
    const QDBusMessage reply = call(bus, node, QStringLiteral("org.freedesktop.DBus.Properties"),
                                    QStringLiteral("Get"), {accessibleInterface, QStringLiteral("Name")});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return QString();
    // Properties.Get wraps its result in a D-Bus variant, so the text is unwrapped twice.
    return reply.arguments().first().value<QDBusVariant>().variant().toString();
}

QString roleOf(const QDBusConnection& bus, const Node& node)
{
    const QDBusMessage reply = call(bus, node, accessibleInterface, QStringLiteral("GetRoleName"));
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
               ? reply.arguments().first().toString()
               : QString();
}

QRect extentsOf(const QDBusConnection& bus, const Node& node)
{
    // Has to be unsigned: the type goes into the D-Bus signature of the call, and an int would not
    // match it.
    constexpr uint screenCoordinates = 0;
    const QDBusMessage reply = call(bus, node, QStringLiteral("org.a11y.atspi.Component"),
                                    QStringLiteral("GetExtents"), {QVariant::fromValue(screenCoordinates)});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return QRect();
    int x = 0, y = 0, width = 0, height = 0;
    const QDBusArgument extents = reply.arguments().first().value<QDBusArgument>();
    extents.beginStructure();
    extents >> x >> y >> width >> height;
    extents.endStructure();
    return QRect(x, y, width, height);
}

// Depth first, as the controls are laid out; closed menus and lists are in the tree too, with no
// place on the screen.
std::optional<QRect> findBelow(const QDBusConnection& bus, const Node& node, const QString& role,
                               const QString& name)
{
    for (const Node& child : childrenOf(bus, node)) {
        // The role is asked first, so the second round trip for the name is made only where the
        // role fits.
        if (roleOf(bus, child) == role && nameOf(bus, child) == name) {
            // A match without an area does not end the search: it goes on below it and then among
            // its siblings. A failed extents call gives a null rectangle and counts the same.
            if (const QRect extents = extentsOf(bus, child); !extents.isEmpty())
                return extents;
        }
        if (std::optional<QRect> found = findBelow(bus, child, role, name))
            return found;
    }
    return std::nullopt;
}

} // namespace

std::optional<AccessibleTree> AccessibleTree::open()
{
    QDBusInterface launcher(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                            QStringLiteral("org.a11y.Bus"), QDBusConnection::sessionBus());
    const QDBusReply<QString> address = launcher.call(QStringLiteral("GetAddress"));
    if (!address.isValid() || address.value().isEmpty())
        return std::nullopt;
    // Qt keeps connections by this name, so a later open() in the same process gets the existing
    // one.
    QDBusConnection bus = QDBusConnection::connectToBus(address.value(), QStringLiteral("lumbra-test-a11y"));
    if (!bus.isConnected())
        return std::nullopt;
    return AccessibleTree(bus);
}

std::optional<QRect> AccessibleTree::find(const QString& program, const QString& window, const QString& role,
                                          const QString& name) const
{
    const Node desktop{QStringLiteral("org.a11y.atspi.Registry"),
                       QStringLiteral("/org/a11y/atspi/accessible/root")};
    for (const Node& application : childrenOf(m_bus, desktop)) {
        if (nameOf(m_bus, application) != program)
            continue;
        // Programs and windows may share a name, so a miss in one goes on to the next: with two
        // windows of the same title, a control shown only in the second is still found.
        for (const Node& top : childrenOf(m_bus, application)) {
            if (nameOf(m_bus, top) == window) {
                if (std::optional<QRect> found = findBelow(m_bus, top, role, name))
                    return found;
            }
        }
    }
    return std::nullopt;
}

} // namespace lumbra::test
