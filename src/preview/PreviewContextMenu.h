#pragma once

#include "preview/StackingLevel.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QSize>
#include <QSizeF>
#include <QString>

class QMenu;
class QScreen;

namespace lumbra {

/// Builds the context menu of a preview window from a snapshot of the preview's state. The menu
/// holds no reference to the preview: its actions only call the callbacks they were given.
class PreviewContextMenu final {
public:
    struct Screen {
        /// Carried by the item and handed back to onFullScreenOn; never dereferenced here.
        QScreen* screen = nullptr;
        QString name;
        /// In device pixels (see pixelSizeOf).
        QSize pixelSize;
        /// The virtual display this screen shows, if it is one.
        std::optional<std::uint32_t> displayNumber;
    };

    struct State {
        /// The level the check mark of "Keep on Top" reflects: the caller passes the level to return
        /// to while in full screen, otherwise the window's level.
        StackingLevel level = StackingLevel::Normal;
        bool inFullScreen = false;
        /// The display this preview shows; its screen is not offered for full screen.
        std::uint32_t ownDisplayNumber = 0;
        /// In the order they are offered.
        std::vector<Screen> screens;
        // The picture's zoom, which enables the zoom items.
        bool zoomed = false;
        bool canZoomIn = false;
        bool canZoomOut = false;
        bool atActualPixels = false;
    };

    /// Unset callbacks make their items do nothing. They run whenever an item is triggered, so a
    /// callback that reaches the caller's objects should hold them weakly.
    struct Callbacks {
        std::function<void()> onToggleFloating;
        std::function<void(QScreen*)> onFullScreenOn;
        std::function<void()> onExitFullScreen;
        std::function<void()> onReconnect;
        std::function<void()> onZoomIn;
        std::function<void()> onZoomOut;
        std::function<void()> onActualPixels;
        std::function<void()> onFitToWindow;
    };

    /// A new menu without a parent; the submenu and all actions are its children.
    static std::unique_ptr<QMenu> build(const State& state, const Callbacks& callbacks);

    /// The size of \a screen in device pixels, each side with its fraction dropped.
    static QSize pixelSizeOf(const QScreen& screen);
    /// \a logicalSize times \a devicePixelRatio, each side with its fraction dropped.
    static QSize pixelSizeOf(QSizeF logicalSize, qreal devicePixelRatio);
};

} // namespace lumbra
