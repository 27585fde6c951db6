#pragma once

#include "display/VirtualDisplay.h"
#include "model/TileLayout.h"
#include "preview/ScreenSource.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QRectF>

namespace lumbra {

class PreviewRegistry;
class PreviewWindowController;

/// Tiles the displays' previews on the primary screen, opening closed ones: fitted into the
/// layout's cells, or at their own sizes in rows anchored on the last active preview.
class PreviewTiling final {
public:
    /// \a keptFree gives the area tiling leaves free where the screen has room (the main window).
    PreviewTiling(PreviewRegistry& registry, const ScreenSource& screens,
                  std::function<std::optional<QRect>()> keptFree = {});

    void tile(const std::vector<std::shared_ptr<VirtualDisplay>>& displays, TileLayout layout,
              bool keepSizes);
    /// Tiling that keeps each preview's size, in the order of \a controllers; only \a area's width
    /// is looked at.
    void tileKeepingSizes(const std::vector<PreviewWindowController*>& controllers, const QRectF& area,
                          TileLayout layout);

private:
    PreviewRegistry& m_registry;
    const ScreenSource& m_screens;
    std::function<std::optional<QRect>()> m_keptFree;
};

} // namespace lumbra
