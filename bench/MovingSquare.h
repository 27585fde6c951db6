#pragma once

#include <memory>

#include <QRect>
#include <QRgb>

#include <xcb/xcb.h>

namespace lumbra {
class XcbConnection;
}

namespace lumbra::bench {

/// A client that keeps a monitor busy: an override-redirect window over all of it, with a square
/// that moves by a step each frame, or the whole window filled in a new colour.
class MovingSquare final {
public:
    static std::unique_ptr<MovingSquare> show(const QRect& monitor);
    ~MovingSquare();

    /// Moves the square on by one step; the server has drawn it when this returns.
    void step();
    /// Fills the whole window in the other of two colours; the server has drawn it when this returns.
    void flash();
    /// Puts the window below every other, so the windows on the monitor stay in sight.
    void lower();
    /// Fills the whole window; sent, not waited for.
    void fill(QRgb colour);

private:
    MovingSquare(std::unique_ptr<XcbConnection> connection, xcb_window_t window, xcb_gcontext_t gc,
                 QSize size);
    void paint(QRgb colour, const QRect& area);

    std::unique_ptr<XcbConnection> m_connection;
    xcb_window_t m_window;
    xcb_gcontext_t m_gc;
    QSize m_size;
    QRect m_square;
    QPoint m_velocity;
    bool m_flashed = false;
};

} // namespace lumbra::bench
