/*
 * Wraps one private GDBus connection together with a main context of its own. Method calls block
 * with a fixed time limit, while signals are handed to that context, so their handlers run on the
 * thread that iterates it in waitUntil() or deliverPending(). subscribeInMainLoop() uses GLib's
 * default context instead and leaves delivery to Qt's event loop.
 */
#include "platform/gnome/MutterBus.h"

#include "platform/gnome/GioSignalSubscription.h"

#include <algorithm>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

#include <gio/gio.h>

namespace lumbra {

namespace {

// Long enough for a compositor busy rendering in software, short enough not to hang the program.
constexpr int callTimeoutMs = 5000;

QString messageOf(const GErrorPtr& error)
{
    if (!error)
        return QStringLiteral("unknown error");
    // The remote error's name is noise next to its message, which mutter makes readable.
    g_dbus_error_strip_remote_error(error.get());
    return QString::fromUtf8(error->message);
}

} // namespace

void GObjectUnref::operator()(void* object) const
{
    g_object_unref(object);
}

Result<std::shared_ptr<MutterBus>> MutterBus::open()
{
    using Opened = Result<std::shared_ptr<MutterBus>>;
    GError* raw = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &raw);
    GErrorPtr error(raw);
    if (!address)
        return Opened::failed(messageOf(error));
    // A connection of our own: the shared one of g_bus_get() would keep the sessions alive for as
    // long as anyone in the process uses it, and would end the process when the bus goes.
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address,
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &raw);
    g_free(address);
    // raw was still null going into the second call, as GLib requires of an error location,
    // because a failed address lookup has returned by then.
    error.reset(raw);
    if (!connection)
        return Opened::failed(messageOf(error));
    g_dbus_connection_set_exit_on_close(connection, FALSE);
    return Opened::done(std::shared_ptr<MutterBus>(
        new MutterBus(GObjectPtr<GDBusConnection>(connection), GMainContextPtr(g_main_context_new()))));
}

MutterBus::MutterBus(GObjectPtr<GDBusConnection> connection, GMainContextPtr context)
    : m_connection(std::move(connection)), m_context(std::move(context))
{}

MutterBus::~MutterBus()
{
    // Dropping the reference alone would leave the connection open if something else still held
    // one.
    close();
}

Result<GVariantPtr, MutterBus::Failure> MutterBus::call(const char* service, const char* path,
                                                        const char* interface, const char* method,
                                                        GVariant* parameters, const char* replyType)
{
    // Blocks the calling thread without iterating m_context, so signals that arrive meanwhile stay
    // queued for the next wait. A reply of another type than replyType comes back as an error, so
    // callers can unpack a successful one by that type.
    GError* raw = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        m_connection.get(), service, path, interface, method, parameters,
        replyType ? G_VARIANT_TYPE(replyType) : nullptr,
        // A compositor that is not running must not be started by asking it something.
        G_DBUS_CALL_FLAGS_NO_AUTO_START, callTimeoutMs, nullptr, &raw);
    GErrorPtr error(raw);
    using Answer = Result<GVariantPtr, Failure>;
    // Stripping the remote error's name in messageOf() changes the message alone; the domain and
    // code can still be matched after it.
    if (!reply)
        return Answer::failed(
            Failure{messageOf(error),
                    g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_ACCESS_DENIED) != FALSE});
    return Answer::done(GVariantPtr(reply));
}

std::unique_ptr<GioSignalSubscription> MutterBus::subscribe(const char* sender, const char* path,
                                                            const char* interface, const char* signal,
                                                            SignalHandler handler)
{
    return std::make_unique<GioSignalSubscription>(m_connection.get(), m_context.get(), sender, path,
                                                   interface, signal, std::move(handler));
}

std::unique_ptr<GioSignalSubscription> MutterBus::subscribeInMainLoop(const char* sender, const char* path,
                                                                      const char* interface,
                                                                      const char* signal,
                                                                      SignalHandler handler)
{
    const QCoreApplication* app = QCoreApplication::instance();
    const QAbstractEventDispatcher* dispatcher =
        app ? QAbstractEventDispatcher::instance(app->thread()) : nullptr;
    // inherits() compares class names and accepts subclasses, so the check needs no private Qt
    // header.
    if (!dispatcher || QThread::currentThread() != app->thread() ||
        !dispatcher->inherits("QEventDispatcherGlib"))
        return nullptr;
    return std::make_unique<GioSignalSubscription>(m_connection.get(), g_main_context_default(), sender, path,
                                                   interface, signal, std::move(handler));
}

bool MutterBus::waitUntil(const std::function<bool()>& done, Clock::time_point deadline,
                          std::chrono::milliseconds poll)
{
    using std::chrono::milliseconds;
    for (;;) {
        // Asked before the clock is looked at, so done() is called at least once even when the
        // deadline has passed, and what arrived in the last slice still counts.
        if (done())
            return true;
        const auto now = Clock::now();
        if (now >= deadline)
            return false;
        // Rounded up, because 0.4 ms left would otherwise become a 0 ms timer and make the loop
        // spin. With 250 ms left and a poll of 100 ms, the slices are about 100, 100 and 50 ms.
        const auto slice = std::min(poll, std::chrono::ceil<milliseconds>(deadline - now));
        // The timer only wakes the blocking iteration below; a signal may wake it sooner.
        GSource* timer = g_timeout_source_new(static_cast<guint>(slice.count()));
        g_source_set_callback(
            timer, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr, nullptr);
        g_source_attach(timer, m_context.get());
        g_main_context_iteration(m_context.get(), TRUE);
        // Drains whatever else is ready, so that a burst of signals costs one call of done().
        while (g_main_context_iteration(m_context.get(), FALSE)) {
        }
        // A signal may have ended the wait before the timer fired; left attached, the timer would
        // wake a later wait early.
        g_source_destroy(timer);
        g_source_unref(timer);
    }
}

void MutterBus::deliverPending()
{
    while (g_main_context_iteration(m_context.get(), FALSE)) {
    }
}

void MutterBus::close()
{
    // The check makes a second close do nothing, as when the destructor follows an explicit
    // close(). An error from closing is ignored.
    if (!g_dbus_connection_is_closed(m_connection.get()))
        g_dbus_connection_close_sync(m_connection.get(), nullptr, nullptr);
}

bool MutterBus::isClosed() const
{
    return g_dbus_connection_is_closed(m_connection.get());
}

} // namespace lumbra
