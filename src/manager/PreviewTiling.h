#pragma once

#include "display/VirtualDisplay.h"
#include "model/TileLayout.h"
#include "preview/ScreenSource.h"

#include <memory>
#include <vector>

#include <QRectF>

namespace lumbra {

class PreviewRegistry;
class PreviewWindowController;

/// Tiles the displays' previews on the primary screen, opening closed ones: fitted into the
/// layout's cells, or at their own sizes in rows anchored on the last active preview.
class PreviewTiling final {
public:
    PreviewTiling(PreviewRegistry& registry, const ScreenSource& screens);

    void tile(const std::vector<std::shared_ptr<VirtualDisplay>>& displays, TileLayout layout,
              bool keepSizes);
    /// Tiling that keeps each preview's size, in the order of \a controllers; only \a area's width
    /// is looked at.
    void tileKeepingSizes(const std::vector<PreviewWindowController*>& controllers, const QRectF& area,
                          TileLayout layout);

private:
    PreviewRegistry& m_registry;
    const ScreenSource& m_screens;
};

} // namespace lumbra
