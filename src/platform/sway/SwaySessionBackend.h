#pragma once

#include "platform/CaptureService.h"
#include "platform/DisplayQueryService.h"
#include "platform/VirtualDisplayService.h"
#include "platform/sway/SwayResetBinding.h"
#include "platform/sway/SwayVersion.h"

#include <memory>

#include <QKeyCombination>
#include <QString>
#include <QStringList>

namespace lumbra {

class SwayDisplayRegistry;
class SwayIpc;

/// The sway backend as the rest of the program sees it: the services over the compositor's IPC
/// socket, which share one registry of Lumbra's displays.
class SwaySessionBackend final {
public:
    /// Connected to sway at \a socketPath; null, with the reason in the log, when it does not
    /// answer there.
    static std::unique_ptr<SwaySessionBackend> connect(const QString& socketPath);
    ~SwaySessionBackend();

    SwaySessionBackend(const SwaySessionBackend&) = delete;
    SwaySessionBackend& operator=(const SwaySessionBackend&) = delete;

    const SwayVersion& version() const { return m_version; }
    /// Null when sway cannot be reached any more.
    std::unique_ptr<VirtualDisplayService> makeVirtualDisplayService();
    /// Null when sway cannot be reached any more.
    std::unique_ptr<DisplayQueryService> makeDisplayQueryService();
    /// Captures nothing yet, and says so.
    std::unique_ptr<CaptureService> makeCaptureService();
    /// See SwayResetBinding::ensure.
    SwayResetBinding::Result ensureResetBinding(QKeyCombination combination, const QString& program,
                                                const QStringList& arguments);

private:
    SwaySessionBackend(QString socketPath, std::unique_ptr<SwayIpc> ipc, SwayVersion version);

    const QString m_socketPath;
    const std::unique_ptr<SwayIpc> m_ipc;
    const SwayVersion m_version;
    const std::shared_ptr<SwayDisplayRegistry> m_registry;
};

} // namespace lumbra
