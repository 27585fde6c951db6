/*
 * Sets up the backend that makes sway's headless outputs and ties its lifetime to that of the
 * service and the handles. Requests go over the socket given to the backend, while a separate
 * watch reports changes of the outputs and the end of the compositor back to it. Created displays
 * are handed out as handles that share the backend.
 */
#include "platform/sway/SwayVirtualDisplayService.h"

#include "model/LogCategories.h"
#include "platform/MonitorPlaces.h"
#include "platform/sway/SwayDisplayRegistry.h"
#include "platform/sway/SwayOutputBackend.h"
#include "platform/sway/SwayOutputRecords.h"
#include "platform/sway/SwayOutputWatch.h"
#include "platform/sway/SwaySocket.h"
#include "platform/sway/SwayVirtualDisplayHandle.h"

#include <QDebug>

namespace lumbra {

std::unique_ptr<SwayVirtualDisplayService>
SwayVirtualDisplayService::connect(const QString& socketPath, std::shared_ptr<SwayDisplayRegistry> registry,
                                   const Files& files)
{
    Result<std::unique_ptr<SwaySocket>> socket = SwaySocket::connect(socketPath);
    if (!socket) {
        qCWarning(lcSway).noquote() << socket.reason();
        return nullptr;
    }
    ProcessIdentity compositor;
    // Read before the socket is moved into the backend below. A process id can be used again after
    // its process ends, so the start time goes with it; 0 stands for one that could not be read.
    compositor.pid = socket.value()->peerPid();
    compositor.startTime = ProcessIdentity::startTimeOf(compositor.pid).value_or(0);
    compositor.host = ProcessIdentity::hostName();
    auto backend = std::make_shared<SwayOutputBackend>(
        std::move(socket.value()), compositor, std::move(registry),
        std::make_unique<SwayOutputRecords>(files.records), std::make_unique<MonitorPlaces>(files.places));
    backend->sweep();
    std::unique_ptr<SwayVirtualDisplayService> service(new SwayVirtualDisplayService(backend));
    // The callbacks hold the backend weakly, so the watch does not keep it alive and a call that
    // comes after its end does nothing.
    const std::weak_ptr<SwayOutputBackend> weak = backend;
    service->m_watch = SwayOutputWatch::connect(
        socketPath,
        [weak] {
            if (const auto backend = weak.lock())
                backend->outputsChanged();
        },
        [weak] {
            if (const auto backend = weak.lock())
                backend->compositorGone();
        });
    return service;
}

SwayVirtualDisplayService::SwayVirtualDisplayService(std::shared_ptr<SwayOutputBackend> backend)
    : m_backend(std::move(backend))
{}

SwayVirtualDisplayService::~SwayVirtualDisplayService()
{
    // The watch goes first, so that the unplugging below is not reported back as outputs lost.
    // releaseAll is called outright because handles may still share the backend, whose own
    // destructor would then not run yet.
    m_watch.reset();
    m_backend->releaseAll();
}

VirtualDisplayService::Created SwayVirtualDisplayService::createDisplay(const DisplayDescriptor& descriptor)
{
    Result<std::uint32_t, DisplayRefusal> made = m_backend->create(descriptor);
    if (!made)
        return Created::failed(made.reason());
    // The handle takes over the id: its destructor releases the output.
    return Created::done(std::make_unique<SwayVirtualDisplayHandle>(m_backend, made.value()));
}

} // namespace lumbra
