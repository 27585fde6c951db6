/*
 * Decides which process is the one running instance on an X screen, by ownership of a selection.
 * claim() looks first, then creates a window, gets a server timestamp with it and takes the
 * selection under a server grab. Only the winner keeps its window, on which publish() stores the
 * endpoint that other processes read through look() or a lost claim(). After a win, a socket
 * notifier answers requests for the selection's contents from the event loop.
 */
#include "platform/x11/X11InstanceClaim.h"

#include "platform/PublishedEndpoint.h"
#include "platform/x11/ServerGrab.h"
#include "platform/x11/XcbConnection.h"
#include "platform/x11/XcbReply.h"

#include <QCoreApplication>
#include <QSocketNotifier>

namespace lumbra {

namespace {

constexpr std::uint8_t eventType(const xcb_generic_event_t* event)
{
    // The top bit marks events sent by another client with SendEvent; masking it lets 0x9E and
    // 0x1E both count as type 30, SelectionRequest.
    return event->response_type & 0x7f;
}

} // namespace

QByteArray X11InstanceClaim::selectionName(int screenNumber)
{
    return QByteArrayLiteral("_LUMBRA_S") + QByteArray::number(screenNumber);
}

X11InstanceClaim::X11InstanceClaim(std::unique_ptr<XcbConnection> connection)
    : m_connection(std::move(connection))
{
    // Without this atom look() reports Unavailable, so claim() gets no further either.
    m_selection = m_connection->intern(selectionName(m_connection->screenNumber()));
    m_endpoint = m_connection->intern(endpointProperty);
    m_utf8 = m_connection->intern("UTF8_STRING");
}

// Closing the connection destroys the window and with it the selection, as a crash would.
X11InstanceClaim::~X11InstanceClaim() = default;

// Once won, a further call returns Won from look() and makes no second window.
InstanceClaim::Standing X11InstanceClaim::claim()
{
    Standing standing = look();
    if (standing.state != State::Free)
        return standing;

    const xcb_window_t window = makeWindow();
    // XCB_CURRENT_TIME stands for failure here, also when the window could not be made; the
    // selection is then not touched and owner stays none.
    const xcb_timestamp_t time = serverTime(window);
    xcb_window_t owner = XCB_WINDOW_NONE;
    if (time != XCB_CURRENT_TIME) {
        // Another start may have found the selection free as well: under the grab, asking and
        // taking are one step, so the later one sees the earlier one's window.
        const ServerGrab grab(*m_connection);
        // Asked again because the answer from look() dates from before the grab.
        owner = selectionOwner();
        if (owner == XCB_WINDOW_NONE) {
            xcb_set_selection_owner(m_connection->get(), window, m_selection, time);
            // SetSelectionOwner has no reply and the server ignores it silently when the time does
            // not suit, so only asking again shows whether it took effect.
            owner = selectionOwner();
        }
    }
    if (owner == window && window != XCB_WINDOW_NONE) {
        m_window = window;
        // A socket notifier needs an application's event loop. Without an application object the
        // claim is won all the same, but selection requests are not read.
        if (QCoreApplication::instance()) {
            m_events = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection->get()),
                                                         QSocketNotifier::Read);
            QObject::connect(m_events.get(), &QSocketNotifier::activated, m_events.get(),
                             [this] { readEvents(); });
        }
        return {State::Won, {}};
    }
    // A loser keeps no window; m_window is still none, so publish() refuses.
    if (window != XCB_WINDOW_NONE)
        xcb_destroy_window(m_connection->get(), window);
    xcb_flush(m_connection->get());
    // No owner at this point means that the window, the time or the selection could not be had,
    // not that the selection is free.
    if (!m_connection->isAlive() || owner == XCB_WINDOW_NONE)
        return {State::Unavailable, {}};
    return {State::HeldByOther, endpointOf(owner)};
}

InstanceClaim::Standing X11InstanceClaim::look()
{
    if (!m_connection->isAlive() || m_selection == XCB_ATOM_NONE)
        return {State::Unavailable, {}};
    // selectionOwner() returns none for a failed request too, so the connection is checked again
    // before none is taken to mean free.
    const xcb_window_t owner = selectionOwner();
    if (!m_connection->isAlive())
        return {State::Unavailable, {}};
    if (owner == XCB_WINDOW_NONE)
        return {State::Free, {}};
    // Tested after the none case: before a win m_window is none as well, and a free selection
    // would otherwise read as Won.
    if (owner == m_window)
        return {State::Won, {}};
    return {State::HeldByOther, endpointOf(owner)};
}

// Works only after a successful claim(), and asks the server again because another client can take
// a selection over. The checked request waits for the server's verdict, so true means that the
// property is set.
bool X11InstanceClaim::publish(const QString& endpoint)
{
    if (m_window == XCB_WINDOW_NONE || selectionOwner() != m_window)
        return false;
    const QByteArray bytes = endpoint.toUtf8();
    // Readers turn down a longer value, so it is refused before it is written.
    if (bytes.size() > PublishedEndpoint::maximumSize)
        return false;
    return m_connection->succeeded(
        xcb_change_property_checked(m_connection->get(), XCB_PROP_MODE_REPLACE, m_window, m_endpoint, m_utf8,
                                    8, static_cast<std::uint32_t>(bytes.size()), bytes.constData()));
}

xcb_window_t X11InstanceClaim::selectionOwner() const
{
    const XcbReply<xcb_get_selection_owner_reply_t> reply(xcb_get_selection_owner_reply(
        m_connection->get(), xcb_get_selection_owner(m_connection->get(), m_selection), nullptr));
    return reply ? reply->owner : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
}

// An empty string covers both an owner that has not published yet and a value that is not
// acceptable.
QString X11InstanceClaim::endpointOf(xcb_window_t owner) const
{
    // One 32-bit unit more than a path may take, so that a longer value shows as left over.
    constexpr std::uint32_t units = PublishedEndpoint::maximumSize / 4 + 1;
    // The length is counted in 32-bit units: a limit of 4096 bytes, for example, would give 1025
    // units, or 4100 bytes.
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_connection->get(), xcb_get_property(m_connection->get(), 0, owner, m_endpoint, m_utf8, 0, units),
        nullptr));
    // A property of another type comes back without its value, and one longer than the request
    // leaves bytes_after above zero.
    if (!reply || reply->type != m_utf8 || reply->format != 8 || reply->bytes_after != 0)
        return {};
    const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return PublishedEndpoint::accept(QByteArrayView(data, xcb_get_property_value_length(reply.get())))
        .value_or(QString());
}

xcb_window_t X11InstanceClaim::makeWindow() const
{
    xcb_connection_t* const c = m_connection->get();
    // The ID is only reserved here; the window exists once the checked request has succeeded.
    // Property changes are selected at creation because serverTime() waits for one.
    const xcb_window_t window = xcb_generate_id(c);
    // Never mapped; override-redirect keeps window managers from taking an interest in it.
    const std::uint32_t values[] = {1, XCB_EVENT_MASK_PROPERTY_CHANGE};
    if (!m_connection->succeeded(
            xcb_create_window_checked(c, XCB_COPY_FROM_PARENT, window, m_connection->root(), -1, -1, 1, 1, 0,
                                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                                      XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values)))
        return XCB_WINDOW_NONE;
    return window;
}

// Needs a window from makeWindow(), whose event mask delivers the notification. The append adds no
// bytes, so the endpoint property keeps its contents, but the server still reports a change with
// its time. Other events read meanwhile are dropped.
xcb_timestamp_t X11InstanceClaim::serverTime(xcb_window_t window) const
{
    if (window == XCB_WINDOW_NONE)
        return XCB_CURRENT_TIME;
    xcb_connection_t* const c = m_connection->get();
    xcb_change_property(c, XCB_PROP_MODE_APPEND, window, m_endpoint, m_utf8, 8, 0, nullptr);
    xcb_flush(c);
    while (const XcbReply<xcb_generic_event_t> event{xcb_wait_for_event(c)}) {
        if (eventType(event.get()) != XCB_PROPERTY_NOTIFY)
            continue;
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
        if (notify->window == window && notify->atom == m_endpoint)
            return notify->time;
    }
    // The wait returns null only when the connection has failed.
    return XCB_CURRENT_TIME;
}

void X11InstanceClaim::readEvents()
{
    xcb_connection_t* const c = m_connection->get();
    // Polls until the queue is empty, since one wake-up of the notifier may stand for several
    // events.
    while (const XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(c)}) {
        if (eventType(event.get()) != XCB_SELECTION_REQUEST)
            continue;
        // The selection carries no data: a client that asks for some is told so at once rather
        // than left waiting.
        const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(event.get());
        xcb_selection_notify_event_t refusal{};
        refusal.response_type = XCB_SELECTION_NOTIFY;
        refusal.time = request->time;
        refusal.requestor = request->requestor;
        refusal.selection = request->selection;
        refusal.target = request->target;
        // A property of none in the reply is how a selection owner refuses a conversion.
        refusal.property = XCB_ATOM_NONE;
        // With an empty event mask the server delivers the event to the client that created the
        // requestor window.
        xcb_send_event(c, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&refusal));
    }
    xcb_flush(c);
    // A closed connection stays readable; it would wake the loop for ever.
    if (!m_connection->isAlive())
        m_events->setEnabled(false);
}

} // namespace lumbra
