/*
 * Puts a flat-coloured window on the X server through a connection of its own, so that tests have
 * drawing from another client to observe. show creates and maps the window, hands its IDs and the
 * connection to the object, and paints it through fill. Since fill waits for the server, show
 * returns only once the window is up and coloured.
 */
#include "ColourWindow.h"

#include "platform/x11/XcbConnection.h"

namespace lumbra::test {

// Geometry is in root window coordinates and is narrowed to the protocol's 16-bit fields, so
// positions must lie within -32768 to 32767 and sizes within 1 to 65535.
std::unique_ptr<ColourWindow> ColourWindow::show(const QRect& geometry, QRgb colour)
{
    std::unique_ptr<XcbConnection> connection = XcbConnection::open(nullptr);
    if (!connection)
        return nullptr;
    xcb_connection_t* c = connection->get();
    const xcb_window_t window = xcb_generate_id(c);
    // The values must follow the order of the mask bits: background pixel first, then
    // override-redirect. Masking drops the alpha byte, so 0xFFE00000 becomes 0xE00000.
    const std::uint32_t values[] = {colour & 0xFFFFFF, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, connection->root(),
                      static_cast<std::int16_t>(geometry.x()), static_cast<std::int16_t>(geometry.y()),
                      static_cast<std::uint16_t>(geometry.width()),
                      static_cast<std::uint16_t>(geometry.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, window, 0, nullptr);
    xcb_map_window(c, window);
    // The constructor is private, which rules out std::make_unique.
    auto shown =
        std::unique_ptr<ColourWindow>(new ColourWindow(std::move(connection), window, gc, geometry.size()));
    shown->fill(colour);
    return shown;
}

ColourWindow::ColourWindow(std::unique_ptr<XcbConnection> connection, xcb_window_t window, xcb_gcontext_t gc,
                           QSize size)
    : m_connection(std::move(connection)), m_window(window), m_gc(gc), m_size(size)
{}

ColourWindow::~ColourWindow()
{
    // The connection is a member and closes only after this body, so it can still carry these
    // requests. They are merely queued until the flush sends them.
    xcb_free_gc(m_connection->get(), m_gc);
    xcb_destroy_window(m_connection->get(), m_window);
    xcb_flush(m_connection->get());
}

void ColourWindow::fill(QRgb colour, const QRect& area)
{
    xcb_connection_t* c = m_connection->get();
    // Window coordinates start at 0,0 wherever the window sits on the screen, so the default area
    // uses only the stored size.
    const QRect r = area.isEmpty() ? QRect(QPoint(0, 0), m_size) : area;
    const std::uint32_t foreground = colour & 0xFFFFFF;
    xcb_change_gc(c, m_gc, XCB_GC_FOREGROUND, &foreground);
    const xcb_rectangle_t rect = {static_cast<std::int16_t>(r.x()), static_cast<std::int16_t>(r.y()),
                                  static_cast<std::uint16_t>(r.width()),
                                  static_cast<std::uint16_t>(r.height())};
    xcb_poly_fill_rectangle(c, m_window, m_gc, 1, &rect);
    // A round trip: every request before it has been carried out when the answer comes.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

} // namespace lumbra::test
