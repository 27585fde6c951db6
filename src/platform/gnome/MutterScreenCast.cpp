/*
 * Makes a virtual monitor through mutter's screen cast interface and learns the number of the
 * PipeWire node that carries its picture. start() takes its steps in a fixed order on one
 * connection: it reads the interface version, creates a session, asks it for a virtual stream,
 * subscribes to that stream's signal, starts the session and waits for the node. The object owns
 * the session and asks the compositor to stop it when destroyed.
 */
#include "platform/gnome/MutterScreenCast.h"

#include "platform/gnome/GioSignalSubscription.h"
#include "platform/gnome/MutterBus.h"

#include <gio/gio.h>

namespace lumbra {

namespace {

constexpr char service[] = "org.gnome.Mutter.ScreenCast";
constexpr char objectPath[] = "/org/gnome/Mutter/ScreenCast";
constexpr char screenCastInterface[] = "org.gnome.Mutter.ScreenCast";
constexpr char sessionInterface[] = "org.gnome.Mutter.ScreenCast.Session";
constexpr char streamInterface[] = "org.gnome.Mutter.ScreenCast.Stream";

// The pointer drawn into the pictures, as on a monitor of one's own.
constexpr guint32 cursorEmbedded = 1;
// From this version on a virtual monitor can count as part of the desktop rather than as a
// screen being shared.
constexpr int platformMonitorVersion = 3;

QString objectPathOf(const GVariantPtr& reply)
{
    // The & in the format borrows the string from the reply, so it is not freed here and is copied
    // before the reply can go away.
    const gchar* path = nullptr;
    g_variant_get(reply.get(), "(&o)", &path);
    return QString::fromUtf8(path);
}

GVariant* recordProperties(int version)
{
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&builder, "{sv}", "cursor-mode", g_variant_new_uint32(cursorEmbedded));
    // Version 2 is sent the cursor mode alone; version 3 gets is-platform as well.
    if (version >= platformMonitorVersion)
        g_variant_builder_add(&builder, "{sv}", "is-platform", g_variant_new_boolean(TRUE));
    // g_variant_new() ends the builder and takes its contents, so it needs no clearing.
    return g_variant_new("(a{sv})", &builder);
}

} // namespace

Result<int, MutterBus::Failure> MutterScreenCast::version(MutterBus& bus)
{
    using Version = Result<int, MutterBus::Failure>;
    const Result<GVariantPtr, MutterBus::Failure> reply =
        bus.call(service, objectPath, "org.freedesktop.DBus.Properties", "Get",
                 g_variant_new("(ss)", screenCastInterface, "Version"), "(v)");
    if (!reply)
        return Version::failed(reply.reason());
    GVariant* value = nullptr;
    g_variant_get(reply.value().get(), "(v)", &value);
    // Unpacking (v) gives a new reference to the inner value, which this releases on both returns
    // below.
    const GVariantPtr held(value);
    // The reply type (v) says nothing about what the variant holds, so that is checked before it
    // is read as an int32.
    if (!g_variant_is_of_type(value, G_VARIANT_TYPE_INT32))
        return Version::failed({QStringLiteral("the screen cast's version is not a number")});
    return Version::done(g_variant_get_int32(value));
}

Result<std::unique_ptr<MutterScreenCast>> MutterScreenCast::start(std::shared_ptr<MutterBus> bus,
                                                                  Clock::time_point deadline)
{
    using Started = Result<std::unique_ptr<MutterScreenCast>>;
    const Result<int, MutterBus::Failure> interfaceVersion = version(*bus);
    if (!interfaceVersion)
        return Started::failed(interfaceVersion.reason().words);
    // Made before there is a session, so that every later failing return destroys it, and its
    // destructor then stops whatever session has been created by that point.
    std::unique_ptr<MutterScreenCast> cast(new MutterScreenCast(bus));
    // A null builder stands for an empty dictionary, so the session is created with no properties.
    const Result<GVariantPtr, MutterBus::Failure> session = bus->call(
        service, objectPath, screenCastInterface, "CreateSession", g_variant_new("(a{sv})", nullptr), "(o)");
    if (!session)
        return Started::failed(session.reason().words);
    cast->m_session = objectPathOf(session.value());
    const QByteArray sessionPath = cast->m_session.toUtf8();

    const Result<GVariantPtr, MutterBus::Failure> stream =
        bus->call(service, sessionPath.constData(), sessionInterface, "RecordVirtual",
                  recordProperties(interfaceVersion.value()), "(o)");
    if (!stream)
        return Started::failed(stream.reason().words);
    const QByteArray streamPath = objectPathOf(stream.value()).toUtf8();

    // Subscribed before Start, which is what makes the node.
    std::optional<std::uint32_t> node;
    // The handler runs inside waitUntil() below, on this thread, so node needs no lock; a signal
    // that comes while Start is being answered is queued until then. Being declared after node,
    // the subscription is destroyed before the variable its handler refers to.
    const auto added = bus->subscribe(service, streamPath.constData(), streamInterface, "PipeWireStreamAdded",
                                      [&node](GVariant* parameters) {
                                          // A signal with other arguments is ignored and the wait
                                          // goes on.
                                          if (g_variant_is_of_type(parameters, G_VARIANT_TYPE("(u)"))) {
                                              guint32 id = 0;
                                              g_variant_get(parameters, "(u)", &id);
                                              node = id;
                                          }
                                      });
    if (const auto started =
            bus->call(service, sessionPath.constData(), sessionInterface, "Start", nullptr, "()");
        !started)
        return Started::failed(started.reason().words);
    // The deadline cuts short this wait alone. The calls before it run under the bus's own limit,
    // but the time they take leaves less for this one.
    if (!bus->waitUntil([&node] { return node.has_value(); }, deadline))
        return Started::failed(
            QStringLiteral("the compositor gave the virtual stream no PipeWire node in time"));
    cast->m_nodeID = *node;
    return Started::done(std::move(cast));
}

MutterScreenCast::MutterScreenCast(std::shared_ptr<MutterBus> bus) : m_bus(std::move(bus)) {}

MutterScreenCast::~MutterScreenCast()
{
    // The path is empty when start() failed before it had a session, and a closed connection has
    // already ended the session.
    if (m_session.isEmpty() || m_bus->isClosed())
        return;
    // A session the compositor already closed answers with an error, which changes nothing.
    m_bus->call(service, m_session.toUtf8().constData(), sessionInterface, "Stop", nullptr, "()");
}

} // namespace lumbra
