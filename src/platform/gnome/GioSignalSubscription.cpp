/*
 * Ties one D-Bus signal subscription to an object's lifetime: the constructor subscribes with the
 * object as user data, deliver() casts that back and calls the handler, and the destructor
 * unsubscribes.
 */
#include "platform/gnome/GioSignalSubscription.h"

#include <gio/gio.h>

namespace lumbra {

GioSignalSubscription::GioSignalSubscription(GDBusConnection* connection, GMainContext* context,
                                             const char* sender, const char* path, const char* interface,
                                             const char* signal, Handler handler)
    : m_connection(G_DBUS_CONNECTION(g_object_ref(connection))), m_handler(std::move(handler))
{
    // GDBus delivers a subscription's signals in the thread-default context of the moment it is made.
    g_main_context_push_thread_default(context);
    // GDBus takes the path after interface and signal, unlike this constructor. It keeps the raw
    // this, so the object must stay at one address.
    m_id = g_dbus_connection_signal_subscribe(connection, sender, interface, signal, path, nullptr,
                                              G_DBUS_SIGNAL_FLAGS_NONE, &GioSignalSubscription::deliver, this,
                                              nullptr);
    g_main_context_pop_thread_default(context);
}

GioSignalSubscription::~GioSignalSubscription()
{
    // Runs before the members are destroyed, so connection and handler still exist here.
    g_dbus_connection_signal_unsubscribe(m_connection.get(), m_id);
}

void GioSignalSubscription::deliver(GDBusConnection*, const char*, const char*, const char*, const char*,
                                    GVariant* parameters, void* self)
{
    auto* subscription = static_cast<GioSignalSubscription*>(self);
    // The parameters are borrowed for the call; a handler that keeps them must take its own
    // reference.
    if (subscription->m_handler)
        subscription->m_handler(parameters);
}

} // namespace lumbra
