/*
 * Builds a DisplayManager from services that each connect to the X server, with a Qt scheduler and
 * a fake wake notifier. The saved displays and the link setting go into the store before the
 * manager receives it, so its restore finds them. The settings file lies in a temporary folder
 * that lives as long as this object.
 */
#include "LiveManager.h"

#include "model/DisplayConfigCodec.h"
#include "model/SettingsKeys.h"
#include "platform/QtScheduler.h"
#include "platform/x11/X11CaptureService.h"
#include "platform/x11/X11DisplayQueryService.h"
#include "platform/x11/X11PointerButtons.h"
#include "platform/x11/X11VirtualDisplayService.h"
#include "platform/x11/X11WindowHints.h"

#include "FakeWakeNotifier.h"

namespace lumbra::test {

LiveManager::LiveManager(const std::vector<DisplayConfig>& saved, bool linkSizes)
{
    auto store = std::make_unique<SettingsStore>(m_folder.filePath(QStringLiteral("settings.json")));
    store->setData(SettingsKeys::savedDisplays, *DisplayConfigCodec::encodeList(saved));
    store->setBool(SettingsKeys::linkSizes, linkSizes);
    auto displays = X11VirtualDisplayService::connect();
    auto queries = X11DisplayQueryService::connect();
    auto capture = X11CaptureService::connect();
    auto pointer = X11PointerButtons::connect();
    auto hints = X11WindowHints::connect();
    // One failed connection leaves m_manager null, which ready() reports; manager() and
    // previewAt() may be called only when it is set.
    if (!displays || !queries || !capture || !pointer || !hints)
        return;
    m_manager = std::make_unique<DisplayManager>(DisplayManager::Services{
        .store = std::move(store),
        .scheduler = std::make_unique<QtScheduler>(),
        .displayService = std::move(displays),
        .displayQueries = std::move(queries),
        .captureService = std::move(capture),
        .wakeNotifier = std::make_unique<FakeWakeNotifier>(),
        .pointerButtons = std::move(pointer),
        .windowHints = std::move(hints),
    });
}

LiveManager::~LiveManager() = default;

PreviewWindowController* LiveManager::previewAt(std::size_t index) const
{
    const auto& displays = m_manager->displays();
    // Before the restore the list is shorter than the index, so callers get null and can poll.
    return index < displays.size() ? m_manager->preview(displays[index]->config().id) : nullptr;
}

} // namespace lumbra::test
