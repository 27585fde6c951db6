#pragma once

#include "platform/WindowHints.h"

#include <memory>

#include <xcb/xcb.h>

namespace lumbra {

/// Window-manager hints written over the toolkit's own X connection, so they reach the server
/// that shows the windows and in order with the toolkit's requests for the same window.
class X11WindowHints final : public WindowHints {
public:
    /// Nothing unless the running application shows its windows through X11.
    static std::unique_ptr<X11WindowHints> connect();
    /// \a connection is the toolkit's and stays its.
    explicit X11WindowHints(xcb_connection_t* connection);

    /// Adds the aspect fields to the window's WM_NORMAL_HINTS, keeping the toolkit's other fields.
    void keepAspectRatio(const QWindow& window, QSize aspect) override;

private:
    xcb_connection_t* m_connection;
};

} // namespace lumbra
