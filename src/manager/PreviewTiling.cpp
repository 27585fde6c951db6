/*
 * Lays out the previews of a list of displays on the first available screen. tile() opens the
 * missing previews through the registry, collects their controllers in list order and then takes
 * one of two ways. Fitted tiling gets its frames from the displays' proportions and the free area,
 * and sets them as one arrangement; tiling at kept sizes leaves each size alone and moves only the
 * corners. The geometry itself comes from TileGeometry. Without displays, screens or open previews
 * nothing is moved.
 */
#include "manager/PreviewTiling.h"

#include "capture/DisplayPreviewView.h"
#include "manager/PreviewRegistry.h"
#include "manager/TileGeometry.h"
#include "preview/DisplayAspect.h"
#include "preview/PreviewWindow.h"
#include "preview/PreviewWindowController.h"

namespace lumbra {

PreviewTiling::PreviewTiling(PreviewRegistry& registry, const ScreenSource& screens,
                             std::function<std::optional<QRect>()> keptFree)
    : m_registry(registry), m_screens(screens), m_keptFree(std::move(keptFree))
{}

void PreviewTiling::tile(const std::vector<std::shared_ptr<VirtualDisplay>>& shown, TileLayout layout,
                         bool keepSizes)
{
    // A copy: opening a preview must not disturb the walk.
    const std::vector<std::shared_ptr<VirtualDisplay>> displays = shown;
    if (displays.empty())
        return;
    const std::vector<QRect> screens = m_screens.availableGeometries();
    if (screens.empty())
        return;
    for (const auto& display : displays)
        m_registry.open(display);
    // open() may have made no window, so each preview is looked up again. Both lists grow
    // together: ratios[j], and later frames[j], belong to tiled[j].
    std::vector<PreviewWindowController*> tiled;
    std::vector<double> ratios;
    for (const auto& display : displays) {
        if (PreviewWindowController* controller = m_registry.find(display->config().id)) {
            tiled.push_back(controller);
            ratios.push_back(DisplayAspect::heightPerWidth(display->config()));
        }
    }
    if (tiled.empty())
        return;
    const QRectF area = TileGeometry::tilingArea(screens.front());
    // This way ends before the area to keep free is asked for, so the main window plays no part in
    // it.
    if (keepSizes) {
        tileKeepingSizes(tiled, area, layout);
        return;
    }
    const std::optional<QRect> keptFree = m_keptFree ? m_keptFree() : std::nullopt;
    const QRectF freeArea = keptFree ? TileGeometry::areaBeside(layout, ratios, area, *keptFree) : area;
    const std::vector<QRect> frames = TileGeometry::fittedFrames(layout, ratios, freeArea);
    // The frames set here are nobody's resize: the linked previews must not follow them.
    m_registry.linked().arrange([&] {
        for (std::size_t j = 0; j < tiled.size(); ++j) {
            // Full screen is left before the frame is set, so that the tile's frame is the last
            // one requested.
            tiled[j]->exitFullScreen();
            tiled[j]->previewView().fitToWindow();
            tiled[j]->window().setFrame(frames[j]);
            tiled[j]->window().raise();
        }
    });
}

void PreviewTiling::tileKeepingSizes(const std::vector<PreviewWindowController*>& controllers,
                                     const QRectF& area, TileLayout layout)
{
    if (controllers.empty())
        return;
    // Done for all of them before any size is read below; a preview still in full screen would
    // otherwise count with the size of its screen.
    for (PreviewWindowController* controller : controllers) {
        controller->exitFullScreen();
        controller->previewView().fitToWindow();
    }
    const std::optional<QUuid>& lastActive = m_registry.lastActiveID();
    std::vector<QSize> sizes;
    // The number of controllers stands for "not found yet". With three previews and the second
    // last active, it goes from 3 to 1; when none matches it falls back to 0, the first.
    std::size_t anchor = controllers.size();
    for (std::size_t j = 0; j < controllers.size(); ++j) {
        sizes.push_back(controllers[j]->window().geometry().size());
        if (anchor == controllers.size() && lastActive &&
            controllers[j]->display()->config().id == *lastActive)
            anchor = j;
    }
    if (anchor == controllers.size())
        anchor = 0;
    const int columns = TileGeometry::keptSizeColumns(layout, sizes, area.width());
    const std::vector<QPoint> corners =
        TileGeometry::keptSizeCorners(sizes, columns, anchor, controllers[anchor]->window().geometry());
    for (std::size_t j = 0; j < controllers.size(); ++j) {
        PreviewWindow& window = controllers[j]->window();
        // The allowance covers just this one frame and is withdrawn before the next preview's
        // turn.
        window.setAllowsUnconstrainedFrame(true);
        window.setFrame(QRect(corners[j], sizes[j]));
        window.raise();
        window.setAllowsUnconstrainedFrame(false);
    }
}

} // namespace lumbra
