/*
 * Draws on a monitor through an X connection of its own, with one window and one graphics context.
 * All drawing goes through paint(), which only queues requests; the public methods then either
 * flush them or wait for the server.
 */
#include "MovingSquare.h"

#include "platform/x11/XcbConnection.h"

#include <cstdlib>

namespace lumbra::bench {

namespace {
constexpr QRgb background = 0x203040;
constexpr QRgb foreground = 0xF0C020;
} // namespace

std::unique_ptr<MovingSquare> MovingSquare::show(const QRect& monitor)
{
    std::unique_ptr<XcbConnection> connection = XcbConnection::open(nullptr);
    if (!connection)
        return nullptr;
    xcb_connection_t* c = connection->get();
    const xcb_window_t window = xcb_generate_id(c);
    // The values must follow the order of the mask bits: background pixel, then override-redirect.
    // The latter keeps the window manager from placing or resizing the window.
    const std::uint32_t values[] = {background, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, connection->root(),
                      static_cast<std::int16_t>(monitor.x()), static_cast<std::int16_t>(monitor.y()),
                      static_cast<std::uint16_t>(monitor.width()),
                      static_cast<std::uint16_t>(monitor.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, window, 0, nullptr);
    xcb_map_window(c, window);
    return std::unique_ptr<MovingSquare>(new MovingSquare(std::move(connection), window, gc, monitor.size()));
}

// On 1920 x 1080 the square has a side of 270 and moves by 21 and 15 pixels a step.
MovingSquare::MovingSquare(std::unique_ptr<XcbConnection> connection, xcb_window_t window, xcb_gcontext_t gc,
                           QSize size)
    : m_connection(std::move(connection)), m_window(window), m_gc(gc), m_size(size),
      m_square(0, 0, size.height() / 4, size.height() / 4), m_velocity(size.width() / 90, size.height() / 70)
{
    paint(background, QRect(QPoint(0, 0), size));
}

MovingSquare::~MovingSquare()
{
    xcb_destroy_window(m_connection->get(), m_window);
    xcb_flush(m_connection->get());
}

void MovingSquare::step()
{
    const QRect before = m_square;
    // Only a trial move: with the left edge at 1638 on a width of 1920, the right edge would reach
    // 1928, so the speed turns to -21 and the square goes to 1617 instead.
    QRect next = m_square.translated(m_velocity);
    // Bounces off the edges, so it crosses the whole monitor.
    if (next.left() < 0 || next.right() >= m_size.width())
        m_velocity.setX(-m_velocity.x());
    if (next.top() < 0 || next.bottom() >= m_size.height())
        m_velocity.setY(-m_velocity.y());
    m_square = m_square.translated(m_velocity);
    // Old and new squares overlap, so erasing has to come first.
    paint(background, before);
    paint(foreground, m_square);
    xcb_connection_t* c = m_connection->get();
    // The server handles a connection's requests in order, so this reply proves the fills before
    // it were processed. The answer itself is not needed.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

void MovingSquare::flash()
{
    m_flashed = !m_flashed;
    paint(m_flashed ? foreground : background, QRect(QPoint(0, 0), m_size));
    xcb_connection_t* c = m_connection->get();
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

void MovingSquare::lower()
{
    const std::uint32_t below = XCB_STACK_MODE_BELOW;
    xcb_configure_window(m_connection->get(), m_window, XCB_CONFIG_WINDOW_STACK_MODE, &below);
    xcb_flush(m_connection->get());
}

// Does not wait for a reply, so a caller timing the change is not held up by a round trip.
void MovingSquare::fill(QRgb colour)
{
    paint(colour, QRect(QPoint(0, 0), m_size));
    xcb_flush(m_connection->get());
}

void MovingSquare::paint(QRgb colour, const QRect& area)
{
    xcb_connection_t* c = m_connection->get();
    // The alpha byte is cut off, leaving 0xRRGGBB as the pixel value.
    const std::uint32_t pixel = colour & 0xFFFFFF;
    xcb_change_gc(c, m_gc, XCB_GC_FOREGROUND, &pixel);
    const xcb_rectangle_t rect = {static_cast<std::int16_t>(area.x()), static_cast<std::int16_t>(area.y()),
                                  static_cast<std::uint16_t>(area.width()),
                                  static_cast<std::uint16_t>(area.height())};
    xcb_poly_fill_rectangle(c, m_window, m_gc, 1, &rect);
}

} // namespace lumbra::bench
