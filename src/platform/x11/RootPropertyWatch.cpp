/*
 * Watches one property of one window: the object is registered as a native event filter from
 * construction to destruction, and a matching property event runs the callback.
 */
#include "platform/x11/RootPropertyWatch.h"

#include <QCoreApplication>

namespace lumbra {

RootPropertyWatch::RootPropertyWatch(xcb_window_t root, xcb_atom_t property, std::function<void()> onChange)
    : m_root(root), m_property(property), m_onChange(std::move(onChange))
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

RootPropertyWatch::~RootPropertyWatch()
{
    // The application object may already be gone, which leaves nothing to unregister from.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

bool RootPropertyWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events made with SendEvent; masked out, those count too.
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
    if (change->window == m_root && change->atom == m_property && m_onChange)
        m_onChange();
    return false;
}

} // namespace lumbra
