#pragma once

#include "platform/WindowHints.h"

#include <memory>

namespace lumbra {

class XcbConnection;

/// Window-manager hints written to the X server over a connection of its own.
class X11WindowHints final : public WindowHints {
public:
    /// Nothing when no server answers at $DISPLAY.
    static std::unique_ptr<X11WindowHints> connect();
    explicit X11WindowHints(std::unique_ptr<XcbConnection> connection);
    ~X11WindowHints() override;

    /// Adds the aspect fields to the window's WM_NORMAL_HINTS, keeping the toolkit's other fields,
    /// and waits until the server has them, so a resize request sent next on another connection
    /// finds them in place.
    void keepAspectRatio(const QWindow& window, QSize aspect) override;

private:
    std::unique_ptr<XcbConnection> m_connection;
};

} // namespace lumbra
