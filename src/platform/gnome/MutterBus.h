#pragma once

#include "model/Result.h"
#include "platform/gnome/GioPointers.h"

#include <chrono>
#include <functional>
#include <memory>

#include <QString>

typedef struct _GDBusConnection GDBusConnection;

namespace lumbra {

class GioSignalSubscription;

/// A private connection to the session bus whose signals are delivered only while this object
/// waits for them, without any application event loop. The compositor ties every screen-cast
/// session to the connection that made it, so closing the connection (or the process ending)
/// ends them all.
class MutterBus final {
public:
    using Clock = std::chrono::steady_clock;
    using SignalHandler = std::function<void(GVariant* parameters)>;

    /// Why a call was not answered: the bus's or the callee's words, and whether it was refused as
    /// not allowed (the bus's policy or a sandbox's proxy said AccessDenied).
    struct Failure {
        QString words;
        bool denied = false;
    };

    /// Connects to the session bus named by $DBUS_SESSION_BUS_ADDRESS; fails, saying why, when
    /// there is none.
    static Result<std::shared_ptr<MutterBus>> open();
    /// Closes the connection.
    ~MutterBus();

    MutterBus(const MutterBus&) = delete;
    MutterBus& operator=(const MutterBus&) = delete;

    /// Calls \a method and returns the reply's arguments, which have the type \a replyType.
    /// \a parameters (a tuple, may be floating, may be null) is consumed.
    Result<GVariantPtr, Failure> call(const char* service, const char* path, const char* interface,
                                      const char* method, GVariant* parameters, const char* replyType);

    /// Calls \a handler with the arguments of every matching signal that arrives while the
    /// returned subscription lives and waitUntil() runs. Null arguments match anything.
    std::unique_ptr<GioSignalSubscription> subscribe(const char* sender, const char* path,
                                                     const char* interface, const char* signal,
                                                     SignalHandler handler);
    /// As subscribe(), but delivered by the main thread's event loop whenever it runs, with no
    /// waitUntil(). Null where that loop does not serve GLib's default context (Qt without its
    /// GLib event dispatcher), so that no delivery would ever come.
    std::unique_ptr<GioSignalSubscription> subscribeInMainLoop(const char* sender, const char* path,
                                                               const char* interface, const char* signal,
                                                               SignalHandler handler);

    /// Delivers signals until \a done returns true or \a deadline passes, asking \a done after
    /// every delivery and at least every \a poll; the last answer of \a done.
    bool waitUntil(const std::function<bool()>& done, Clock::time_point deadline,
                   std::chrono::milliseconds poll = std::chrono::milliseconds(100));

    /// Delivers the signals that have arrived, without waiting for more.
    void deliverPending();

    /// Closes the connection now; every later call fails.
    void close();
    bool isClosed() const;

private:
    MutterBus(GObjectPtr<GDBusConnection> connection, GMainContextPtr context);

    GObjectPtr<GDBusConnection> m_connection;
    // The context that the subscriptions deliver to; only waitUntil() iterates it.
    GMainContextPtr m_context;
};

} // namespace lumbra
