#include "platform/x11/MonitorCapture.h"

#include "platform/OutputSize.h"
#include "platform/x11/ActiveMonitors.h"
#include "platform/x11/CursorPainter.h"
#include "platform/x11/DamageFeed.h"
#include "platform/x11/MonitorPoll.h"
#include "platform/x11/OwnWindows.h"
#include "platform/x11/RootScaler.h"
#include "platform/x11/SurfaceRing.h"
#include "platform/x11/X11FrameSurface.h"
#include "platform/x11/XcbConnection.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include <QPointer>
#include <QSocketNotifier>

#include <xcb/randr.h>
#include <xcb/shm.h>
#include <xcb/xcbext.h>
#include <xcb/xfixes.h>

namespace lumbra {

namespace {

constexpr std::uint32_t allPlanes = ~0u;
constexpr int maximumChangedRects = 64;
// Timers wait whole milliseconds and may fire up to one early; a frame that close to its turn is
// taken then, rather than a whole interval later.
constexpr std::chrono::microseconds timerSlack{1500};

// Waits for the version reply, so it belongs to opening and not to a running capture. Without the
// extension the pictures come over the socket through plain GetImage.
bool hasSharedMemory(const XcbConnection& connection)
{
    xcb_connection_t* c = connection.get();
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_shm_id);
    if (!extension || !extension->present)
        return false;
    const XcbReply<xcb_shm_query_version_reply_t> version(
        xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr));
    return version != nullptr;
}

// The cursor image comes from XFIXES, which has to be told the version spoken before it is used.
bool hasFixes(const XcbConnection& connection)
{
    xcb_connection_t* c = connection.get();
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!extension || !extension->present)
        return false;
    // The server answers with a version no higher than the 4.0 offered, so a major version of 2 or
    // 3 is a normal answer here.
    const XcbReply<xcb_xfixes_query_version_reply_t> version(
        xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 4, 0), nullptr));
    return version && version->major_version >= 2;
}

// A reply to a request sent earlier, if it has come; never waits for one.
bool pollReply(xcb_connection_t* c, unsigned int sequence, XcbReply<void>& reply)
{
    void* answer = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (!xcb_poll_for_reply(c, sequence, &answer, &error))
        return false;
    // True means the request is finished, not that it worked: after an error the reply is null.
    // Either way xcb has given the answer up, so the same sequence must not be polled again.
    reply.reset(answer);
    std::free(error);
    return true;
}

} // namespace

// One frame the server is working on.
struct MonitorCapture::PendingFrame {
    std::shared_ptr<X11FrameSurface> surface;
    bool sharedMemory = false;
    // The rectangle at the time of the request. m_monitor may change before the reply comes, and
    // the cursor has to be placed against the area the image shows.
    QRect monitor;
    unsigned int image = 0;
    // Unset when no cursor was asked for, in which case the image alone completes the frame.
    std::optional<unsigned int> cursor;
    // Two kinds of nothing, here and in cursorReply: an unset optional means no answer yet, a null
    // reply inside it means the server refused.
    std::optional<XcbReply<void>> imageReply;
    std::optional<XcbReply<void>> cursorReply;
};

auto MonitorCapture::open(const char* displayName, std::shared_ptr<DamageFeed> damage,
                          std::shared_ptr<MonitorPoll> poll, const Settings& settings, FrameHandler onFrame,
                          StopHandler onStop) -> Opened
{
    std::unique_ptr<XcbConnection> connection = XcbConnection::open(displayName);
    if (!connection) {
        return Opened::failed(QStringLiteral("No X server answers"));
    }
    if (!ActiveMonitors::supported(*connection)) {
        return Opened::failed(QStringLiteral("The X server lacks RandR 1.5"));
    }
    const std::optional<ActiveMonitors> monitors = ActiveMonitors::query(*connection);
    const std::optional<QRect> geometry = monitors ? monitors->geometryOf(settings.monitor) : std::nullopt;
    if (!geometry || geometry->isEmpty()) {
        return Opened::failed(QStringLiteral("Display %1 is not on screen").arg(settings.monitor));
    }
    if (!hasFixes(*connection)) {
        return Opened::failed(QStringLiteral("The X server lacks XFIXES 2"));
    }
    std::unique_ptr<RootScaler> scaler = RootScaler::create(*connection);
    if (!scaler) {
        return Opened::failed(QStringLiteral("The X server lacks RENDER 0.6"));
    }
    const bool sharedMemory = hasSharedMemory(*connection);
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection->get(), &xcb_randr_id);
    // Monitors are set and deleted with these events; each one is followed by a fresh look.
    xcb_randr_select_input(connection->get(), connection->root(),
                           XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                               XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE | XCB_RANDR_NOTIFY_MASK_RESOURCE_CHANGE);
    std::unique_ptr<MonitorCapture> capture(new MonitorCapture(
        std::move(connection), std::move(damage), std::move(poll), std::move(scaler), sharedMemory,
        randr->first_event, *geometry, settings, std::move(onFrame), std::move(onStop)));
    const QPointer<MonitorCapture> target(capture.get());
    capture->m_damageSubscription =
        capture->m_damage->subscribe(capture->m_monitor, [target](const QRegion& area) {
            if (target)
                target->damaged(area);
        });
    if (!capture->m_damageSubscription) {
        return Opened::failed(QStringLiteral("The X server lacks DAMAGE 1.1 or XFIXES 2"));
    }
    if (capture->m_monitors) {
        capture->m_monitorSubscription =
            capture->m_monitors->subscribe([target](const ActiveMonitors& monitors) {
                if (target)
                    target->monitorsPolled(monitors);
            });
    }
    return Opened::done(std::move(capture));
}

// The ring is built from *m_connection, which works because m_connection is declared before it and
// so is initialized first; keep that order in the header.
MonitorCapture::MonitorCapture(std::unique_ptr<XcbConnection> connection, std::shared_ptr<DamageFeed> damage,
                               std::shared_ptr<MonitorPoll> monitors, std::unique_ptr<RootScaler> scaler,
                               bool sharedMemory, std::uint8_t randrEvent, const QRect& monitor,
                               const Settings& settings, FrameHandler onFrame, StopHandler onStop)
    : m_connection(std::move(connection)), m_damage(std::move(damage)), m_monitors(std::move(monitors)),
      m_scaler(std::move(scaler)), m_ring(std::make_unique<SurfaceRing>(*m_connection, sharedMemory)),
      m_randrEvent(randrEvent), m_settings(settings), m_onFrame(std::move(onFrame)),
      m_onStop(std::move(onStop)), m_pacer(settings.minimumInterval, timerSlack)
{
    m_paceTimer.setSingleShot(true);
    m_paceTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_paceTimer, &QTimer::timeout, this, &MonitorCapture::pump);
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(idleInterval);
    connect(&m_idleTimer, &QTimer::timeout, this, &MonitorCapture::idleTick);
    // m_monitor is still a null rectangle, so this counts as a change: it gives the scaler and the
    // ring their first size and marks the whole monitor as changed.
    applyGeometry(monitor);
}

MonitorCapture::~MonitorCapture()
{
    // The notifier must not outlive the socket it watches.
    m_notifier.reset();
    // The server drops the rest of what this connection made when it closes.
    m_frame.reset();
    // The ring and the scaler were made on m_connection, which is still open here: as the first
    // member declared it is destroyed last.
    m_ring.reset();
    m_scaler.reset();
    // The feed is shared and can outlive this capture, so the subscription has to be given back.
    // It is 0 when open() gave up because subscribing failed.
    if (m_damageSubscription)
        m_damage->unsubscribe(m_damageSubscription);
    if (m_monitorSubscription)
        m_monitors->unsubscribe(m_monitorSubscription);
}

void MonitorCapture::begin()
{
    // m_notifier doubles as the sign that begin() has run, so a second call changes nothing.
    if (m_notifier || m_stopped)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection->get()),
                                                   QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &MonitorCapture::pump);
    m_lastMonitorQuery = Clock::now();
    m_idleTimer.start();
    // Whatever the monitor shows now is the first frame.
    m_dirty = true;
    // Queued, so that no callback runs inside the caller's begin().
    QMetaObject::invokeMethod(this, &MonitorCapture::pump, Qt::QueuedConnection);
}

void MonitorCapture::setOutputSize(QSize size)
{
    if (size == m_settings.outputSize)
        return;
    m_settings.outputSize = size;
    // A different limit can still lead to the same fitted size. Comparing the scaler's size before
    // and after avoids a needless turn in that case.
    const QSize before = m_scaler->size();
    applyGeometry(m_monitor);
    if (m_scaler->size() != before && m_notifier)
        QMetaObject::invokeMethod(this, &MonitorCapture::pump, Qt::QueuedConnection);
}

void MonitorCapture::pump()
{
    if (m_stopped || !m_notifier)
        return;
    // Windows can move between turns, so the area of our own windows is worked out afresh in each.
    m_ownArea.reset();
    // Replies and events read together sit in xcb's queues, where the notifier cannot see them,
    // so the queues are emptied until nothing more comes.
    for (;;) {
        const bool progressed = drain();
        if (m_stopped)
            break;
        // Called in each round because drain() may just have finished a frame; a change that
        // waited behind it can then be requested in this same turn.
        maybeCapture();
        if (!progressed)
            break;
    }
    // Also reached after a failure, since this is what delivers the stop notice.
    handOver();
}

bool MonitorCapture::drain()
{
    xcb_connection_t* c = m_connection->get();
    bool progressed = false;
    while (const XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(c)}) {
        handleEvent(*event);
        progressed = true;
    }
    // The call stands left of the || so that it runs even when events have already set progressed;
    // the other way round it would be skipped.
    progressed = pollFrame() || progressed;
    progressed = pollMonitors() || progressed;
    // Checked after the queues, so answers that were read before the connection broke are still
    // used. If the monitor was already found gone, fail() keeps that first reason.
    if (!m_connection->isAlive()) {
        fail(QStringLiteral("The connection to the X server was lost"));
        return false;
    }
    return progressed;
}

void MonitorCapture::handleEvent(const xcb_generic_event_t& event)
{
    // The top bit marks events sent by another client through SendEvent and is no part of the
    // type.
    const std::uint8_t type = event.response_type & 0x7F;
    // The server assigns RandR's event numbers at run time, so they are offsets from a base: with
    // a base of 89, a screen change is 89 and the general notification 90.
    if (type == m_randrEvent + XCB_RANDR_SCREEN_CHANGE_NOTIFY || type == m_randrEvent + XCB_RANDR_NOTIFY)
        queryMonitors();
    // Errors of the unchecked drawing requests leave the frame as it is: there is nothing to repair.
}

void MonitorCapture::damaged(const QRegion& area)
{
    if (m_stopped)
        return;
    // This runs on the feed's turn, not in pump(), so the cached area may date from an earlier
    // turn.
    m_ownArea.reset();
    QRegion seen = area & m_monitor;
    // Our own windows are blacked out, so what they draw changes nothing in the picture.
    if (m_settings.hidesOwnWindows)
        seen -= ownArea();
    if (seen.isEmpty())
        return;
    m_dirty = true;
    // Adds up over several calls until capture() takes it. A region of 64 rectangles is kept as it
    // is; one of 65 becomes its bounding box.
    m_changed += seen;
    // A busy screen changes in many small areas; past some number one box is cheaper.
    if (m_changed.rectCount() > maximumChangedRects)
        m_changed = m_changed.boundingRect();
    // Before begin() the change waits for the first frame, which shows it anyway.
    if (m_notifier)
        maybeCapture();
}

void MonitorCapture::maybeCapture()
{
    // While a frame is pending, new changes stay in m_changed; the pump() that finishes the frame
    // comes back here for them.
    if (m_stopped || m_frame || !m_dirty)
        return;
    const Clock::time_point now = Clock::now();
    if (!m_pacer.isDue(now)) {
        // A running timer is left alone, so a stream of changes cannot keep pushing the frame
        // back. The wait is rounded down: with 10.4 ms to go it lasts 10 ms, and the 0.4 ms left
        // lie within timerSlack.
        if (!m_paceTimer.isActive())
            m_paceTimer.start(std::chrono::floor<std::chrono::milliseconds>(m_pacer.nextDue() - now));
        return;
    }
    capture(now);
}

void MonitorCapture::capture(Clock::time_point now)
{
    m_pacer.consume(now);
    const SurfaceRing::Slot* slot = m_ring->acquire();
    if (!slot) {
        // Every picture is still on screen somewhere: this frame is skipped, the change stays due.
        m_paceTimer.start(std::max(std::chrono::floor<std::chrono::milliseconds>(m_pacer.nextDue() - now),
                                   std::chrono::milliseconds(1)));
        return;
    }
    // Cleared only once a surface is certain, so a skipped frame leaves both m_dirty and m_changed
    // for the next try.
    m_dirty = false;
    xcb_connection_t* c = m_connection->get();
    // Taking m_changed leaves an empty region behind, so damage reported from now on counts
    // towards the next frame.
    m_scaler->draw(std::exchange(m_changed, QRegion()), blackened());

    auto frame = std::make_unique<PendingFrame>();
    frame->surface = slot->surface;
    frame->sharedMemory = slot->segment != XCB_NONE;
    frame->monitor = m_monitor;
    const QSize size = m_scaler->size();
    const auto w = static_cast<std::uint16_t>(size.width());
    const auto h = static_cast<std::uint16_t>(size.height());
    if (frame->sharedMemory) {
        // This reply carries no pixels: the server writes them into the segment, and the reply
        // only tells that they are there.
        frame->image = xcb_shm_get_image(c, m_scaler->pixmap(), 0, 0, w, h, allPlanes,
                                         XCB_IMAGE_FORMAT_Z_PIXMAP, slot->segment, 0)
                           .sequence;
    } else {
        frame->image =
            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_scaler->pixmap(), 0, 0, w, h, allPlanes).sequence;
    }
    // Must stay behind the image request, because pollFrame() relies on that order.
    if (m_settings.showsCursor)
        frame->cursor = xcb_xfixes_get_cursor_image(c).sequence;
    // Requests may sit in xcb's output buffer until they are flushed; unsent, they would bring no
    // reply to wake the notifier.
    xcb_flush(c);
    m_frame = std::move(frame);
}

bool MonitorCapture::pollFrame()
{
    if (!m_frame)
        return false;
    xcb_connection_t* c = m_connection->get();
    bool progressed = false;
    if (!m_frame->imageReply) {
        XcbReply<void> reply;
        if (pollReply(c, m_frame->image, reply)) {
            m_frame->imageReply = std::move(reply);
            progressed = true;
        }
    }
    // The cursor was asked for after the image, so it cannot come first.
    if (m_frame->imageReply && m_frame->cursor && !m_frame->cursorReply) {
        XcbReply<void> reply;
        if (pollReply(c, *m_frame->cursor, reply)) {
            m_frame->cursorReply = std::move(reply);
            progressed = true;
        }
    }
    // finishFrame() empties m_frame, so nothing here may touch it afterwards. Returning true sends
    // pump() round once more.
    if (m_frame->imageReply && (!m_frame->cursor || m_frame->cursorReply)) {
        finishFrame();
        return true;
    }
    return progressed;
}

void MonitorCapture::finishFrame()
{
    // Taken out of the member first, so that the next capture can start whichever way this method
    // returns.
    const std::unique_ptr<PendingFrame> frame = std::move(m_frame);
    if (!*frame->imageReply)
        return; // The server refused; the next change brings a new frame.
    X11FrameSurface& surface = *frame->surface;
    if (!frame->sharedMemory) {
        const auto* reply = static_cast<const xcb_get_image_reply_t*>(frame->imageReply->get());
        // The smaller of the two sizes is copied, so neither the surface nor the reply is overrun
        // should they differ.
        const std::size_t bytes = std::size_t(surface.bytesPerLine()) * std::size_t(surface.size().height());
        const std::size_t length = std::size_t(xcb_get_image_data_length(reply));
        std::memcpy(surface.bits(), xcb_get_image_data(reply), std::min(bytes, length));
    }
    // A refused cursor request costs only the cursor: the frame still goes out without it.
    if (frame->cursorReply && *frame->cursorReply) {
        CursorPainter::paint(
            *static_cast<const xcb_xfixes_get_cursor_image_reply_t*>(frame->cursorReply->get()),
            frame->monitor, surface.bits(), surface.size());
    }
    post(FrameStatus::Complete, frame->surface);
}

void MonitorCapture::queryMonitors()
{
    // One question at a time: a burst of RandR events leads to a single request until
    // pollMonitors() has taken the answer.
    if (m_monitorQuery)
        return;
    m_monitorQuery = ActiveMonitors::request(*m_connection).sequence;
    m_lastMonitorQuery = Clock::now();
    xcb_flush(m_connection->get());
}

bool MonitorCapture::pollMonitors()
{
    if (!m_monitorQuery)
        return false;
    XcbReply<void> reply;
    if (!pollReply(m_connection->get(), *m_monitorQuery, reply))
        return false;
    // Cleared even when the server answered with an error, so that a later query can be sent. An
    // answer that yields no monitor list changes nothing and is not taken for a missing monitor.
    m_monitorQuery.reset();
    if (const std::optional<ActiveMonitors> monitors =
            ActiveMonitors::fromReply(static_cast<const xcb_randr_get_monitors_reply_t*>(reply.get())))
        monitorsAnswered(*monitors);
    return true;
}

void MonitorCapture::monitorsPolled(const ActiveMonitors& monitors)
{
    if (m_stopped)
        return;
    // monitorsAnswered() returns nothing, so a move or a new size is recognized by comparing with
    // the old rectangle.
    const QRect before = m_monitor;
    monitorsAnswered(monitors);
    // Answered on the poll's turn, not this capture's: what it changed is handed on a turn of ours.
    if (m_stopped)
        QMetaObject::invokeMethod(this, &MonitorCapture::handOver, Qt::QueuedConnection);
    else if (m_monitor != before)
        QMetaObject::invokeMethod(this, &MonitorCapture::pump, Qt::QueuedConnection);
}

void MonitorCapture::monitorsAnswered(const ActiveMonitors& monitors)
{
    if (m_stopped)
        return;
    const std::optional<QRect> geometry = monitors.geometryOf(m_settings.monitor);
    // An empty rectangle counts as gone, just as open() refuses to start on one.
    if (!geometry || geometry->isEmpty()) {
        fail(QStringLiteral("Display %1 is gone").arg(m_settings.monitor));
        return;
    }
    if (*geometry != m_monitor)
        applyGeometry(*geometry);
}

void MonitorCapture::applyGeometry(const QRect& monitor)
{
    const QSize size = OutputSize::fit(monitor.size(), m_settings.outputSize);
    if (monitor == m_monitor && size == m_scaler->size())
        return;
    m_monitor = monitor;
    // There is no subscription yet when the constructor calls this; open() then subscribes with
    // m_monitor itself.
    if (m_damageSubscription)
        m_damage->setArea(m_damageSubscription, monitor);
    m_scaler->setGeometry(monitor, size);
    m_ring->setSize(size);
    // Replaced rather than added to: older areas may lie outside the new rectangle, and the
    // picture has to be drawn whole. A frame in flight keeps its own surface and rectangle.
    m_changed = monitor;
    m_dirty = true;
}

void MonitorCapture::idleTick()
{
    if (m_stopped)
        return;
    // Nothing was delivered for a while: a sign of life, and a look whether the monitor is still
    // there unless the shared poll looks for every capture.
    if (!m_monitorSubscription)
        queryMonitors();
    post(FrameStatus::Idle, nullptr);
    // post() only queues the notice; this turn hands it over. post() has also restarted the
    // single-shot idle timer, which keeps the ticks coming.
    pump();
}

void MonitorCapture::post(FrameStatus status, FrameSurfacePtr surface)
{
    m_idleTimer.start();
    // Steady frames keep restarting the idle timer, so idleTick() may not run for a long time.
    // Without the shared poll, the regular look at the monitors then happens here.
    if (!m_monitorSubscription && Clock::now() - m_lastMonitorQuery >= idleInterval)
        queryMonitors();
    m_outbox.push_back({status, std::move(surface)});
}

void MonitorCapture::fail(const QString& why)
{
    if (m_stopped)
        return;
    m_stopped = true;
    m_notifier->setEnabled(false);
    m_paceTimer.stop();
    m_idleTimer.stop();
    m_frame.reset();
    m_stopNotice = why;
}

void MonitorCapture::handOver()
{
    // The handlers may end this capture; nothing of it is touched once they have.
    std::vector<Notice> notices = std::exchange(m_outbox, {});
    // Both members are emptied before any handler runs, so a handler that leads back into this
    // method cannot have the same notice delivered twice.
    std::optional<QString> stop = std::exchange(m_stopNotice, std::nullopt);
    const QPointer<MonitorCapture> alive(this);
    for (const Notice& notice : notices) {
        if (!alive)
            return;
        m_onFrame(notice.status, notice.surface);
    }
    if (stop && alive)
        m_onStop(*stop);
}

// Worked out on first use and kept until pump() or damaged() drops it. The reference points into
// m_ownArea and must not be held beyond that reset.
const QRegion& MonitorCapture::ownArea()
{
    if (!m_ownArea)
        m_ownArea = m_settings.hidesOwnWindows ? OwnWindows::nativeArea() : QRegion();
    return *m_ownArea;
}

std::vector<QRect> MonitorCapture::blackened()
{
    std::vector<QRect> rects;
    if (!m_settings.hidesOwnWindows)
        return rects;
    const QRegion covered = ownArea() & m_monitor;
    const QSize size = m_scaler->size();
    const double sx = double(size.width()) / m_monitor.width();
    const double sy = double(size.height()) / m_monitor.height();
    for (const QRect& r : covered) {
        // Rounded outwards: the filter blends each edge pixel with its neighbours.
        const QRect moved = r.translated(-m_monitor.topLeft());
        // For a monitor 1920 wide shown at 960, sx is 0.5: a window at x 101 and 50 wide runs from
        // 50.5 to 75.5, so columns 50 to 75 are blacked out.
        const int left = int(std::floor(moved.x() * sx));
        const int top = int(std::floor(moved.y() * sy));
        const int right = int(std::ceil((moved.x() + moved.width()) * sx));
        const int bottom = int(std::ceil((moved.y() + moved.height()) * sy));
        // Rounding up an inexact product can end one pixel past the picture, hence the clipping.
        rects.push_back(QRect(left, top, right - left, bottom - top) & QRect(QPoint(0, 0), size));
    }
    return rects;
}

} // namespace lumbra
