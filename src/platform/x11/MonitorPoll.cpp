#include "platform/x11/MonitorPoll.h"

#include "platform/x11/XcbConnection.h"
#include "platform/x11/XcbReply.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include <QSocketNotifier>

#include <xcb/xcbext.h>

namespace lumbra {

MonitorPoll::MonitorPoll(std::optional<std::string> displayName, std::chrono::milliseconds interval)
    : m_displayName(std::move(displayName))
{
    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this, &MonitorPoll::ask);
}

MonitorPoll::~MonitorPoll()
{
    disconnectFromServer();
}

int MonitorPoll::subscribe(Handler handler)
{
    if (!m_connection && !connectToServer())
        return 0;
    m_subscribers.emplace(++m_lastSubscription, std::move(handler));
    return m_lastSubscription;
}

void MonitorPoll::unsubscribe(int subscription)
{
    m_subscribers.erase(subscription);
    if (m_subscribers.empty())
        disconnectFromServer();
}

bool MonitorPoll::connectToServer()
{
    m_connection = XcbConnection::open(m_displayName ? m_displayName->c_str() : nullptr);
    if (!m_connection)
        return false;
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection->get()),
                                                   QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &MonitorPoll::pump);
    m_timer.start();
    return true;
}

void MonitorPoll::disconnectFromServer()
{
    m_timer.stop();
    // The notifier must not outlive the socket it watches.
    m_notifier.reset();
    m_connection.reset();
    m_question.reset();
}

void MonitorPoll::ask()
{
    // One question at a time: a server too busy to answer within the interval is not asked again.
    if (!m_connection || m_question)
        return;
    m_question = ActiveMonitors::request(*m_connection).sequence;
    xcb_flush(m_connection->get());
}

void MonitorPoll::pump()
{
    xcb_connection_t* c = m_connection->get();
    // Nothing but the answers comes on this connection; events, if any, are dropped.
    while (const XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(c)}) {
    }
    if (m_question) {
        void* answer = nullptr;
        xcb_generic_error_t* error = nullptr;
        if (xcb_poll_for_reply(c, *m_question, &answer, &error)) {
            m_question.reset();
            std::free(error);
            const XcbReply<xcb_randr_get_monitors_reply_t> reply(
                static_cast<xcb_randr_get_monitors_reply_t*>(answer));
            if (const std::optional<ActiveMonitors> monitors = ActiveMonitors::fromReply(reply.get())) {
                // Copied: a handler may subscribe or unsubscribe, and end the connection with the last.
                std::vector<Handler> handlers;
                handlers.reserve(m_subscribers.size());
                for (const auto& [id, handler] : m_subscribers)
                    handlers.push_back(handler);
                for (const Handler& handler : handlers)
                    handler(*monitors);
            }
        }
    }
    if (m_connection && !m_connection->isAlive())
        disconnectFromServer();
}

} // namespace lumbra
