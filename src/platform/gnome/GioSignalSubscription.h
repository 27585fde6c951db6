#pragma once

#include "platform/gnome/GioPointers.h"

#include <functional>

typedef struct _GDBusConnection GDBusConnection;

namespace lumbra {

/// One D-Bus signal subscription, delivered in the main context that was given; ended with this
/// object. It must be destroyed on the thread that iterates that context, since GDBus drops
/// deliveries still queued only when they are dispatched on the subscribing context.
class GioSignalSubscription final {
public:
    using Handler = std::function<void(GVariant* parameters)>;

    GioSignalSubscription(GDBusConnection* connection, GMainContext* context, const char* sender,
                          const char* path, const char* interface, const char* signal, Handler handler);
    ~GioSignalSubscription();

    GioSignalSubscription(const GioSignalSubscription&) = delete;
    GioSignalSubscription& operator=(const GioSignalSubscription&) = delete;

private:
    static void deliver(GDBusConnection* connection, const char* sender, const char* path,
                        const char* interface, const char* signal, GVariant* parameters, void* self);

    GObjectPtr<GDBusConnection> m_connection;
    Handler m_handler;
    unsigned m_id = 0;
};

} // namespace lumbra
