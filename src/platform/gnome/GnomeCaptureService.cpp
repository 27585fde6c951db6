/*
 * Answers capture requests from the directory of live displays and builds a stream for each
 * target. The service keeps no record of the streams it makes; what they have in common is the
 * directory, the scheduler and one SinkClaims.
 */
#include "platform/gnome/GnomeCaptureService.h"

#include "platform/QtScheduler.h"
#include "platform/WaylandCapturableContent.h"
#include "platform/gnome/GnomeCaptureStream.h"
#include "platform/gnome/GnomeDisplayDirectory.h"
#include "platform/gnome/SinkClaims.h"

namespace lumbra {

GnomeCaptureService::GnomeCaptureService(std::shared_ptr<GnomeDisplayDirectory> directory)
    : GnomeCaptureService(std::move(directory), std::make_shared<QtScheduler>())
{}

// The claims are made once per service, so all its streams attach and detach their sinks through
// the same object.
GnomeCaptureService::GnomeCaptureService(std::shared_ptr<GnomeDisplayDirectory> directory,
                                         std::shared_ptr<Scheduler> scheduler)
    : m_directory(std::move(directory)), m_scheduler(std::move(scheduler)),
      m_claims(std::make_shared<SinkClaims>())
{}

GnomeCaptureService::~GnomeCaptureService() = default;

QSize GnomeCaptureService::displayPixelSize(std::uint32_t displayID)
{
    return m_directory->pixelSize(displayID);
}

void GnomeCaptureService::listCapturableContent(
    std::function<void(std::optional<CapturableContent>)> completion)
{
    WaylandCapturableContent::post(m_directory->liveDisplays(), std::move(completion));
}

// The stream shares ownership of what it is given and may outlive this service. The display is not
// looked up here: one that is gone makes the stream's start fail instead.
std::unique_ptr<CaptureStream> GnomeCaptureService::makeStream(const CaptureTarget& target,
                                                               const StreamSettings& settings,
                                                               std::weak_ptr<StreamStopListener> stopListener)
{
    return std::make_unique<GnomeCaptureStream>(m_directory, m_claims, m_scheduler, target, settings,
                                                std::move(stopListener));
}

} // namespace lumbra
