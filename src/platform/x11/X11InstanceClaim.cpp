#include "platform/x11/X11InstanceClaim.h"

#include "platform/PublishedEndpoint.h"
#include "platform/x11/ServerGrab.h"
#include "platform/x11/XcbConnection.h"
#include "platform/x11/XcbReply.h"

#include "model/LogCategories.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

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

InstanceClaim::Standing X11InstanceClaim::claim()
{
    Standing standing = look();
    if (standing.state != State::Free)
        return standing;

    const xcb_window_t window = makeWindow();
    const xcb_timestamp_t time = serverTime(window);
    xcb_window_t owner = XCB_WINDOW_NONE;
    if (time != XCB_CURRENT_TIME) {
        // Another start may have found the selection free as well: under the grab, asking and
        // taking are one step, so the later one sees the earlier one's window.
        const ServerGrab grab(*m_connection);
        owner = selectionOwner();
        if (owner == XCB_WINDOW_NONE) {
            xcb_set_selection_owner(m_connection->get(), window, m_selection, time);
            owner = selectionOwner();
        }
    }
    if (owner == window && window != XCB_WINDOW_NONE) {
        m_window = window;
        if (QCoreApplication::instance()) {
            m_events = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection->get()),
                                                         QSocketNotifier::Read);
            QObject::connect(m_events.get(), &QSocketNotifier::activated, m_events.get(),
                             [this] { readEvents(); });
            m_retake = std::make_unique<QTimer>();
            m_retake->setSingleShot(true);
            QObject::connect(m_retake.get(), &QTimer::timeout, m_retake.get(), [this] { retake(); });
        }
        return {State::Won, {}};
    }
    if (window != XCB_WINDOW_NONE)
        xcb_destroy_window(m_connection->get(), window);
    xcb_flush(m_connection->get());
    if (!m_connection->isAlive() || owner == XCB_WINDOW_NONE)
        return {State::Unavailable, {}};
    return heldBy(owner);
}

InstanceClaim::Standing X11InstanceClaim::look()
{
    if (!m_connection->isAlive() || m_selection == XCB_ATOM_NONE)
        return {State::Unavailable, {}};
    const xcb_window_t owner = selectionOwner();
    if (!m_connection->isAlive())
        return {State::Unavailable, {}};
    if (owner == XCB_WINDOW_NONE)
        return {State::Free, {}};
    if (owner == m_window)
        return {State::Won, {}};
    return heldBy(owner);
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

InstanceClaim::Standing X11InstanceClaim::heldBy(xcb_window_t owner) const
{
    // One 32-bit unit more than a path may take, so that a longer value shows as left over.
    constexpr std::uint32_t units = PublishedEndpoint::maximumSize / 4 + 1;
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_connection->get(), xcb_get_property(m_connection->get(), 0, owner, m_endpoint, m_utf8, 0, units),
        nullptr));
    Standing standing{State::HeldByOther, {}, {}};
    if (!reply || reply->type != m_utf8 || reply->format != 8 || reply->bytes_after != 0)
        return standing;
    const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
    const QByteArrayView value(data, xcb_get_property_value_length(reply.get()));
    standing.endpoint = PublishedEndpoint::accept(value).value_or(QString());
    if (standing.endpoint.isEmpty())
        standing.otherUser = PublishedEndpoint::otherOwner(value);
    return standing;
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

xcb_timestamp_t X11InstanceClaim::serverTime(xcb_window_t window) const
{
    if (window == XCB_WINDOW_NONE)
        return XCB_CURRENT_TIME;
    xcb_connection_t* const c = m_connection->get();
    xcb_change_property(c, XCB_PROP_MODE_APPEND, window, m_endpoint, m_utf8, 8, 0, nullptr);
    xcb_flush(c);
    while (XcbReply<xcb_generic_event_t> event{xcb_wait_for_event(c)}) {
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
        if (eventType(event.get()) == XCB_PROPERTY_NOTIFY && notify->window == window &&
            notify->atom == m_endpoint)
            return notify->time;
        // Once won, a request for the selection or word of its loss may come meanwhile.
        if (m_window != XCB_WINDOW_NONE)
            m_held.push_back(std::move(event));
    }
    return XCB_CURRENT_TIME;
}

void X11InstanceClaim::readEvents()
{
    xcb_connection_t* const c = m_connection->get();
    bool lost = false;
    for (;;) {
        XcbReply<xcb_generic_event_t> event;
        if (!m_held.empty()) {
            event = std::move(m_held.front());
            m_held.pop_front();
        } else {
            event = XcbReply<xcb_generic_event_t>(xcb_poll_for_event(c));
        }
        if (!event)
            break;
        if (eventType(event.get()) == XCB_SELECTION_REQUEST) {
            refuse(*reinterpret_cast<const xcb_selection_request_event_t*>(event.get()));
        } else if (eventType(event.get()) == XCB_SELECTION_CLEAR) {
            const auto* clear = reinterpret_cast<const xcb_selection_clear_event_t*>(event.get());
            lost = lost || (clear->selection == m_selection && clear->owner == m_window);
        }
    }
    xcb_flush(c);
    // A closed connection stays readable; it would wake the loop for ever.
    if (!m_connection->isAlive()) {
        m_events->setEnabled(false);
        return;
    }
    if (!lost || m_retake->isActive())
        return;
    // Against a client that takes it again as soon as it is back, the fight is slowed down to
    // one try per pause; meanwhile starts reach this program at its socket all the same.
    const auto sinceLast = std::chrono::steady_clock::now() - m_lastRetake;
    if (sinceLast >= retakePause)
        retake();
    else
        m_retake->start(std::chrono::ceil<std::chrono::milliseconds>(retakePause - sinceLast));
}

void X11InstanceClaim::refuse(const xcb_selection_request_event_t& request)
{
    // The selection carries no data: a client that asks for some is told so at once rather than
    // left waiting.
    xcb_selection_notify_event_t refusal{};
    refusal.response_type = XCB_SELECTION_NOTIFY;
    refusal.time = request.time;
    refusal.requestor = request.requestor;
    refusal.selection = request.selection;
    refusal.target = request.target;
    refusal.property = XCB_ATOM_NONE;
    xcb_send_event(m_connection->get(), 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&refusal));
}

void X11InstanceClaim::retake()
{
    const auto now = std::chrono::steady_clock::now();
    // A client that takes it again and again gets one line in the log, not one a second.
    const bool quiet = m_lastRetake != std::chrono::steady_clock::time_point{} &&
                       now - m_lastRetake < std::chrono::minutes(1);
    m_lastRetake = now;
    // An owner that sends starts to an endpoint of this user's is another run of this program
    // (one that won while the selection was free), or sends them here: fighting it would only
    // make two runs take it from each other for ever.
    const xcb_window_t owner = selectionOwner();
    if (owner != XCB_WINDOW_NONE && owner != m_window && !heldBy(owner).endpoint.isEmpty()) {
        qCWarning(lcInstance) << "another run of Lumbra holds the instance selection; left to it";
        return;
    }
    const xcb_timestamp_t time = serverTime(m_window);
    if (time == XCB_CURRENT_TIME)
        return;
    xcb_set_selection_owner(m_connection->get(), m_window, m_selection, time);
    const bool back = selectionOwner() == m_window;
    if (!quiet)
        qCWarning(lcInstance) << "another X client took the instance selection;"
                              << (back ? "taken back" : "not taken back yet");
    // Taken once more in between: its SelectionClear went to the other client, so try again.
    if (!back)
        m_retake->start(retakePause);
    // What came meanwhile is read already, by the waits above, so the socket will not tell of it.
    QMetaObject::invokeMethod(
        m_events.get(), [this] { readEvents(); }, Qt::QueuedConnection);
}

} // namespace lumbra
