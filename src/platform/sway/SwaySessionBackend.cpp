/*
 * Opens a session with a running sway and builds the program's display services on top of it. The
 * backend keeps the socket it was made with for the reset binding, while the virtual display and
 * query services connect again by the stored path. What joins them is the one registry made with
 * the backend and handed on to the services, so displays made through one can be known to another.
 */
#include "platform/sway/SwaySessionBackend.h"

#include "model/LogCategories.h"
#include "platform/MonitorPlaces.h"
#include "platform/UnavailableCaptureService.h"
#include "platform/sway/SwayDisplayQueryService.h"
#include "platform/sway/SwayDisplayRegistry.h"
#include "platform/sway/SwayOutputRecords.h"
#include "platform/sway/SwaySocket.h"
#include "platform/sway/SwayVirtualDisplayService.h"
#ifdef LUMBRA_WITH_WLR
#include "platform/wlr/WlrCaptureService.h"
#endif

#include <QCoreApplication>
#include <QDebug>

namespace lumbra {

std::unique_ptr<SwaySessionBackend> SwaySessionBackend::connect(const QString& socketPath)
{
    Result<std::unique_ptr<SwaySocket>> socket = SwaySocket::connect(socketPath);
    if (!socket) {
        qCWarning(lcSway).noquote() << socket.reason();
        return nullptr;
    }
    // Doubles as the check that the peer speaks sway's IPC: a socket that accepts the connection
    // but gives no usable get_version reply is turned down here.
    const std::optional<SwayVersion> version = SwayVersion::ask(*socket.value());
    if (!version) {
        qCWarning(lcSway).noquote() << "sway does not say its version at" << socketPath;
        return nullptr;
    }
    return std::unique_ptr<SwaySessionBackend>(
        new SwaySessionBackend(socketPath, std::move(socket.value()), *version));
}

SwaySessionBackend::SwaySessionBackend(QString socketPath, std::unique_ptr<SwayIpc> ipc, SwayVersion version)
    : m_socketPath(std::move(socketPath)), m_ipc(std::move(ipc)), m_version(std::move(version)),
      m_registry(std::make_shared<SwayDisplayRegistry>())
{}

SwaySessionBackend::~SwaySessionBackend() = default;

std::unique_ptr<VirtualDisplayService> SwaySessionBackend::makeVirtualDisplayService()
{
    return SwayVirtualDisplayService::connect(
        m_socketPath, m_registry,
        {SwayOutputRecords::defaultFilePath(),
         MonitorPlaces::stateFilePath(QStringLiteral("sway-output-places.json"))});
}

std::unique_ptr<DisplayQueryService> SwaySessionBackend::makeDisplayQueryService()
{
    // A second connection rather than m_ipc, because the service takes ownership of the socket it
    // is given. Unlike in connect, the reason for a failure is not logged.
    Result<std::unique_ptr<SwaySocket>> socket = SwaySocket::connect(m_socketPath);
    if (!socket)
        return nullptr;
    return std::make_unique<SwayDisplayQueryService>(std::move(socket.value()), m_registry);
}

std::unique_ptr<CaptureService> SwaySessionBackend::makeCaptureService()
{
#ifdef LUMBRA_WITH_WLR
    return std::make_unique<WlrCaptureService>(m_registry);
#else
    // The first string is the context under which Qt looks up the translation, so it has to match
    // the translation files even though this class has another name.
    return std::make_unique<UnavailableCaptureService>(CaptureAccess::refused(QCoreApplication::translate(
        "PlatformFactory", "This build of Lumbra cannot show sway's displays in previews.")));
#endif
}

SwayResetBinding::Result SwaySessionBackend::ensureResetBinding(QKeyCombination combination,
                                                                const QString& program,
                                                                const QStringList& arguments)
{
    return SwayResetBinding::ensure(*m_ipc, combination, program, arguments);
}

} // namespace lumbra
