/*
 * Counts and times another client's paints through damage events on its window. drain() is the
 * core: it collects reports, rearms the damage object and sleeps on the socket, and both public
 * waits are loops around it. Reading a colour is a separate round trip, made only after a paint
 * was seen.
 */
#include "PaintWatch.h"

#include "platform/x11/XcbConnection.h"

#include <cstdlib>

#include <poll.h>

namespace lumbra::bench {

using Clock = std::chrono::steady_clock;

std::unique_ptr<PaintWatch> PaintWatch::create(xcb_window_t window)
{
    std::unique_ptr<XcbConnection> connection = XcbConnection::open(nullptr);
    if (!connection)
        return nullptr;
    xcb_connection_t* c = connection->get();
    // This data belongs to the connection and must not be freed, unlike the replies below.
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_damage_id);
    if (!extension || !extension->present)
        return nullptr;
    // The extension expects the version to be negotiated before its other requests.
    std::free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
    const xcb_damage_damage_t damage = xcb_generate_id(c);
    // The checked form waits for the server's verdict, so a window that no longer exists shows up
    // here as an error and not later as silence.
    if (xcb_generic_error_t* error = xcb_request_check(
            c, xcb_damage_create_checked(c, damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY))) {
        std::free(error);
        return nullptr;
    }
    return std::unique_ptr<PaintWatch>(new PaintWatch(
        std::move(connection), window, damage, std::uint8_t(extension->first_event + XCB_DAMAGE_NOTIFY)));
}

PaintWatch::PaintWatch(std::unique_ptr<XcbConnection> connection, xcb_window_t window,
                       xcb_damage_damage_t damage, std::uint8_t notifyEvent)
    : m_connection(std::move(connection)), m_window(window), m_damage(damage), m_notifyEvent(notifyEvent)
{}

PaintWatch::~PaintWatch()
{
    xcb_damage_destroy(m_connection->get(), m_damage);
    xcb_flush(m_connection->get());
}

int PaintWatch::drain(Clock::time_point deadline)
{
    xcb_connection_t* c = m_connection->get();
    int paints = 0;
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            // The mask removes the bit that marks events sent by another client, leaving the event
            // number.
            if ((event->response_type & 0x7F) == m_notifyEvent) {
                ++paints;
                // Emptied, so the next paint reports again.
                xcb_damage_subtract(c, m_damage, XCB_NONE, XCB_NONE);
            }
            std::free(event);
        }
        // Sends the queued subtract before sleeping. Without it the damage would stay non-empty on
        // the server and no further paint would be reported.
        xcb_flush(c);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (paints > 0 || left.count() <= 0 || xcb_connection_has_error(c))
            return paints;
        pollfd fd = {xcb_get_file_descriptor(c), POLLIN, 0};
        // The remaining time was rounded down, so 2.7 ms left counts as 2; the extra millisecond
        // makes the sleep reach the deadline.
        poll(&fd, 1, int(left.count()) + 1);
    }
}

int PaintWatch::countFor(std::chrono::duration<double> duration)
{
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(duration);
    int paints = 0;
    while (Clock::now() < deadline)
        paints += drain(deadline);
    return paints;
}

std::optional<Clock::time_point> PaintWatch::waitForColour(QRgb colour, std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        if (drain(deadline) == 0)
            continue;
        // Noted before the pixel is read, so that the round trips in centre() do not add to the
        // time. A failed read gives no value, which never equals the colour, and the wait goes on.
        const auto painted = Clock::now();
        if (centre() == (colour & 0xFFFFFF))
            return painted;
    }
    return std::nullopt;
}

// Asks for the size each time, so the centre is right after a resize, then fetches a single pixel.
std::optional<QRgb> PaintWatch::centre()
{
    xcb_connection_t* c = m_connection->get();
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, m_window), nullptr), &std::free);
    if (!geometry)
        return std::nullopt;
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_window,
                                          std::int16_t(geometry->width / 2),
                                          std::int16_t(geometry->height / 2), 1, 1, ~0u),
                            nullptr),
        &std::free);
    if (!image || xcb_get_image_data_length(image.get()) < 4)
        return std::nullopt;
    const std::uint8_t* p = xcb_get_image_data(image.get());
    // Expects 32-bit pixels stored blue first: bytes 20, C0, F0 become 0xF0C020.
    return QRgb((p[2] << 16) | (p[1] << 8) | p[0]);
}

} // namespace lumbra::bench
