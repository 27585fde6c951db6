#include "platform/x11/DamageFeed.h"

#include "platform/x11/DamageWatch.h"
#include "platform/x11/XcbConnection.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include <QSocketNotifier>

#include <xcb/xcbext.h>

namespace lumbra {

DamageFeed::DamageFeed(std::optional<std::string> displayName) : m_displayName(std::move(displayName)) {}

DamageFeed::~DamageFeed()
{
    unwatch();
}

int DamageFeed::subscribe(const QRect& area, Handler handler)
{
    if (!m_watch && !watch())
        return 0;
    m_subscribers.emplace(++m_lastSubscription, Subscriber{area, std::move(handler)});
    return m_lastSubscription;
}

void DamageFeed::setArea(int subscription, const QRect& area)
{
    const auto it = m_subscribers.find(subscription);
    if (it != m_subscribers.end())
        it->second.area = area;
}

void DamageFeed::unsubscribe(int subscription)
{
    m_subscribers.erase(subscription);
    if (m_subscribers.empty())
        unwatch();
}

bool DamageFeed::watch()
{
    m_connection = XcbConnection::open(m_displayName ? m_displayName->c_str() : nullptr);
    if (m_connection)
        m_watch = DamageWatch::create(*m_connection);
    if (!m_watch) {
        m_connection.reset();
        return false;
    }
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection->get()),
                                                   QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &DamageFeed::pump);
    // A new damage object starts with the whole window in it, which is no change; it is taken
    // and dropped, and that also re-arms the event.
    m_fetch = m_watch->requestChanges();
    m_dropsAnswer = true;
    xcb_flush(m_connection->get());
    return true;
}

void DamageFeed::unwatch()
{
    // The notifier must not outlive the socket it watches; the server drops the damage object
    // with the connection.
    m_notifier.reset();
    m_watch.reset();
    m_connection.reset();
    m_fetch.reset();
    m_dropsAnswer = false;
    m_notified = false;
}

void DamageFeed::pump()
{
    // Events and replies read together sit in xcb's queues, where the notifier cannot see them,
    // so they are read until nothing more comes.
    for (bool progressed = true; progressed;) {
        progressed = false;
        xcb_connection_t* c = m_connection->get();
        while (const XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(c)}) {
            m_notified = m_watch->notifies(*event) || m_notified;
            progressed = true;
        }
        if (m_fetch) {
            void* answer = nullptr;
            xcb_generic_error_t* error = nullptr;
            if (xcb_poll_for_reply(c, *m_fetch, &answer, &error)) {
                m_fetch.reset();
                std::free(error);
                const XcbReply<xcb_xfixes_fetch_region_reply_t> reply(
                    static_cast<xcb_xfixes_fetch_region_reply_t*>(answer));
                if (reply && !std::exchange(m_dropsAnswer, false))
                    deliver(DamageWatch::changedArea(*reply));
                // A handler may have ended the last subscription, and the watch with it.
                if (!m_watch)
                    return;
                progressed = true;
            }
        }
        // One question at a time: what is drawn while it is answered comes with the next one.
        if (m_notified && !m_fetch) {
            m_notified = false;
            m_fetch = m_watch->requestChanges();
            xcb_flush(c);
        }
    }
    if (!m_connection->isAlive())
        unwatch();
}

void DamageFeed::deliver(const QRegion& changed)
{
    if (changed.isEmpty())
        return;
    // Copied: a handler may subscribe or unsubscribe.
    std::vector<std::pair<QRegion, Handler>> touched;
    for (const auto& [id, subscriber] : m_subscribers) {
        QRegion inside = changed & subscriber.area;
        if (!inside.isEmpty())
            touched.emplace_back(std::move(inside), subscriber.handler);
    }
    for (const auto& [inside, handler] : touched)
        handler(inside);
}

} // namespace lumbra
