/*
 * Tells which monitors of an X server can be captured and makes the streams that capture them. The
 * service asks about monitors over its own connection, while a stream is given the display name,
 * the shared damage feed and the monitor poll. Displays are numbered by the atom of the monitor's
 * name, in the list handed out as in the size lookup.
 */
#include "platform/x11/X11CaptureService.h"

#include "platform/MainLoop.h"
#include "platform/x11/ActiveMonitors.h"
#include "platform/x11/DamageFeed.h"
#include "platform/x11/MonitorPoll.h"
#include "platform/x11/X11CaptureStream.h"
#include "platform/x11/XcbConnection.h"

#include <QCoreApplication>

namespace lumbra {

std::unique_ptr<X11CaptureService> X11CaptureService::connect(const char* displayName)
{
    std::unique_ptr<XcbConnection> connection = XcbConnection::open(displayName);
    if (!connection || !ActiveMonitors::supported(*connection))
        return nullptr;
    // A null name stays an empty optional, since a std::string cannot be made from a null pointer.
    std::optional<std::string> name;
    if (displayName)
        name = displayName;
    return std::unique_ptr<X11CaptureService>(new X11CaptureService(std::move(name), std::move(connection)));
}

// The feed and the poll read the member, not the parameter, which has been moved from by then;
// m_displayName must therefore stay declared before them.
X11CaptureService::X11CaptureService(std::optional<std::string> displayName,
                                     std::unique_ptr<XcbConnection> connection)
    : m_displayName(std::move(displayName)), m_connection(std::move(connection)),
      m_damage(std::make_shared<DamageFeed>(m_displayName)),
      m_monitors(std::make_shared<MonitorPoll>(m_displayName))
{}

X11CaptureService::~X11CaptureService() = default;

QSize X11CaptureService::displayPixelSize(std::uint32_t displayID)
{
    const std::optional<ActiveMonitors> monitors = ActiveMonitors::query(*m_connection);
    const std::optional<QRect> geometry = monitors ? monitors->geometryOf(displayID) : std::nullopt;
    // A failed query and an unknown monitor give the same answer, an invalid QSize.
    return geometry ? geometry->size() : QSize();
}

void X11CaptureService::listCapturableContent(
    std::function<void(std::optional<CapturableContent>)> completion)
{
    std::optional<CapturableContent> content;
    // When the query fails the content stays empty as an optional, which a caller can tell from a
    // list without displays.
    if (const std::optional<ActiveMonitors> monitors = ActiveMonitors::query(*m_connection)) {
        content.emplace();
        for (const ActiveMonitors::Monitor& monitor : monitors->all())
            content->displays.push_back({monitor.atom});
        // Other clients' processes cannot be told reliably on X11; this one is what a target hides.
        content->clients.push_back({QCoreApplication::applicationPid()});
    }
    // The task owns the callback and the result, so it needs nothing of the service when it runs.
    MainLoop::later(
        [completion = std::move(completion), content = std::move(content)] { completion(content); });
}

std::unique_ptr<CaptureStream> X11CaptureService::makeStream(const CaptureTarget& target,
                                                             const StreamSettings& settings,
                                                             std::weak_ptr<StreamStopListener> stopListener)
{
    return std::make_unique<X11CaptureStream>(m_displayName, m_damage, m_monitors, target, settings,
                                              std::move(stopListener));
}

} // namespace lumbra
