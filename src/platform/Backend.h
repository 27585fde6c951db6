#pragma once

namespace lumbra {

/// The platform backend that serves the virtual displays, chosen once at start.
enum class Backend {
    None,        ///< no display server at all
    X11,         ///< RandR monitors on an X server
    Gnome,       ///< virtual monitors of GNOME's compositor on Wayland
    Sway,        ///< headless outputs of sway on Wayland
    Unsupported, ///< a Wayland desktop that no backend serves
};

} // namespace lumbra
