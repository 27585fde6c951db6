#pragma once

#include <memory>

#include <QRect>
#include <QRgb>

#include <xcb/xcb.h>

namespace lumbra {

class XcbConnection;

namespace test {

/// Another client's window: override-redirect, so it sits exactly where it is put, drawn in
/// flat colours over a connection of its own.
class ColourWindow final {
public:
    /// Nothing without a server.
    static std::unique_ptr<ColourWindow> show(const QRect& geometry, QRgb colour);
    ~ColourWindow();

    ColourWindow(const ColourWindow&) = delete;
    ColourWindow& operator=(const ColourWindow&) = delete;

    /// Fills \a area (window coordinates; the whole window when empty) and waits until the server
    /// has drawn it.
    void fill(QRgb colour, const QRect& area = {});

private:
    ColourWindow(std::unique_ptr<XcbConnection> connection, xcb_window_t window, xcb_gcontext_t gc,
                 QSize size);

    std::unique_ptr<XcbConnection> m_connection;
    xcb_window_t m_window;
    xcb_gcontext_t m_gc;
    QSize m_size;
};

} // namespace test
} // namespace lumbra
