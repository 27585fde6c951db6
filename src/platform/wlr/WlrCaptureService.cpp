/*
 * Answers what can be captured on a wlroots compositor and makes the streams that do it. Display
 * sizes and the list of displays come from the directory; the access check opens a connection of
 * its own and drops it on return. Each stream is handed the directory and the scheduler as shared
 * pointers.
 */
#include "platform/wlr/WlrCaptureService.h"

#include "platform/QtScheduler.h"
#include "platform/WaylandCapturableContent.h"
#include "platform/wlr/WlrCaptureStream.h"
#include "platform/wlr/WlrConnection.h"
#include "platform/wlr/WlrOutputDirectory.h"

namespace lumbra {

WlrCaptureService::WlrCaptureService(std::shared_ptr<WlrOutputDirectory> directory)
    : WlrCaptureService(std::move(directory), std::make_shared<QtScheduler>())
{}

WlrCaptureService::WlrCaptureService(std::shared_ptr<WlrOutputDirectory> directory,
                                     std::shared_ptr<Scheduler> scheduler)
    : m_directory(std::move(directory)), m_scheduler(std::move(scheduler))
{}

WlrCaptureService::~WlrCaptureService() = default;

CaptureAccess WlrCaptureService::preflightAccess()
{
    // Only a definite answer is kept: a check that reached no compositor is repeated at the next
    // call, while a refusal holds for the life of the service.
    if (m_access)
        return *m_access;
    // Blocks the calling thread: opening makes two round trips, each waiting up to 5 seconds, and
    // without an interruption nothing cuts them short.
    const Result<std::unique_ptr<WlrConnection>> connection = WlrConnection::open();
    if (!connection) {
        // Not a refusal: the compositor is not there now, and each stream says so when it starts.
        return {};
    }
    if (!connection.value()->screencopy()) {
        m_access = CaptureAccess::refused(
            tr("This compositor does not let programs copy its screens (it has no wlr-screencopy), so the "
               "previews stay empty."));
    } else {
        m_access = CaptureAccess{};
    }
    return *m_access;
}

QSize WlrCaptureService::displayPixelSize(std::uint32_t displayID)
{
    return m_directory->pixelSize(displayID);
}

void WlrCaptureService::listCapturableContent(
    std::function<void(std::optional<CapturableContent>)> completion)
{
    WaylandCapturableContent::post(m_directory->liveDisplays(), std::move(completion));
}

std::unique_ptr<CaptureStream> WlrCaptureService::makeStream(const CaptureTarget& target,
                                                             const StreamSettings& settings,
                                                             std::weak_ptr<StreamStopListener> stopListener)
{
    // The display is not looked up here; one that is not live fails in the stream's start.
    return std::make_unique<WlrCaptureStream>(m_directory, m_scheduler, target, settings,
                                              std::move(stopListener));
}

} // namespace lumbra
