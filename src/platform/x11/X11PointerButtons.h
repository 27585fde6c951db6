#pragma once

#include "platform/PointerButtons.h"

#include <memory>

namespace lumbra {

class XcbConnection;

/// The pointer's buttons read from the X server over a connection of its own, so the answer does
/// not depend on which client holds the pointer grab.
class X11PointerButtons final : public PointerButtons {
public:
    /// Nothing when no server answers at $DISPLAY.
    static std::unique_ptr<X11PointerButtons> connect();
    explicit X11PointerButtons(std::unique_ptr<XcbConnection> connection);
    ~X11PointerButtons() override;

    /// False as well when the server does not answer.
    bool leftButtonDown() override;

private:
    std::unique_ptr<XcbConnection> m_connection;
};

} // namespace lumbra
