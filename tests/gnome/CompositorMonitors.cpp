/*
 * Asks mutter over D-Bus for its current state and unpacks the monitor list from the reply. read()
 * makes the blocking call, and readMonitors() walks the nested arrays and structures, handing each
 * mode to readMode(). The reply is consumed as a stream, so the extraction order has to follow the
 * wire signature exactly.
 */
#include "CompositorMonitors.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QVariantMap>

namespace lumbra::test {

namespace {

constexpr int callTimeoutMs = 5000;

CompositorMonitor::Mode readMode(const QDBusArgument& argument)
{
    CompositorMonitor::Mode mode;
    double preferredScale = 0;
    QList<double> scales;
    QVariantMap properties;
    argument.beginStructure();
    // preferredScale and scales are read only to move past them; the properties come after them
    // and hold the current flag.
    argument >> mode.id >> mode.width >> mode.height >> mode.refreshRate >> preferredScale >> scales >>
        properties;
    argument.endStructure();
    // A mode without this key yields an invalid QVariant, which toBool() turns into false.
    mode.current = properties.value(QStringLiteral("is-current")).toBool();
    return mode;
}

// a((ssss)a(siiddada{sv})a{sv})
std::vector<CompositorMonitor> readMonitors(const QDBusArgument& argument)
{
    std::vector<CompositorMonitor> monitors;
    argument.beginArray();
    while (!argument.atEnd()) {
        CompositorMonitor monitor;
        QString serial;
        argument.beginStructure();
        // The second beginStructure enters the inner (ssss), the monitor's identity; the first
        // opened the monitor itself.
        argument.beginStructure();
        argument >> monitor.connector >> monitor.vendor >> monitor.product >> serial;
        argument.endStructure();
        argument.beginArray();
        while (!argument.atEnd())
            monitor.modes.push_back(readMode(argument));
        argument.endArray();
        QVariantMap properties;
        // Unused, but it must be consumed before the monitor's structure can be closed.
        argument >> properties;
        argument.endStructure();
        monitors.push_back(std::move(monitor));
    }
    argument.endArray();
    return monitors;
}

} // namespace

// Gives a copy of the first mode flagged current, or nothing when no mode is, as for a monitor
// that is switched off.
std::optional<CompositorMonitor::Mode> CompositorMonitor::currentMode() const
{
    for (const Mode& mode : modes) {
        if (mode.current)
            return mode;
    }
    return std::nullopt;
}

Result<std::vector<CompositorMonitor>> CompositorMonitors::read(const QDBusConnection& bus)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.gnome.Mutter.DisplayConfig"), QStringLiteral("/org/gnome/Mutter/DisplayConfig"),
        QStringLiteral("org.gnome.Mutter.DisplayConfig"), QStringLiteral("GetCurrentState"));
    const QDBusMessage reply = bus.call(call, QDBus::Block, callTimeoutMs);
    using Monitors = Result<std::vector<CompositorMonitor>>;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2)
        return Monitors::failed(reply.errorMessage());
    // Argument 0 is the state's serial number; the monitors are argument 1, hence the size check
    // above.
    return Monitors::done(readMonitors(reply.arguments().at(1).value<QDBusArgument>()));
}

} // namespace lumbra::test
