#pragma once

#include "platform/VirtualDisplayService.h"

#include <memory>

#include <QString>

namespace lumbra {

class SwayDisplayRegistry;
class SwayOutputBackend;
class SwayOutputWatch;

/// Virtual displays as headless outputs of sway, made and removed over its IPC socket. Its calls
/// block until sway has answered (at once, within a few seconds at most).
class SwayVirtualDisplayService final : public VirtualDisplayService {
public:
    /// Where the service keeps what outlives it.
    struct Files {
        /// The published record of the outputs made (see SwayOutputRecords); empty: none.
        QString records;
        /// Where the user put each display (see MonitorPlaces); empty: only while the service lives.
        QString places;
    };

    /// Connected to sway's IPC at \a socketPath, its displays recorded in \a registry. Unplugs at
    /// once what crashed runs of this user left on this compositor. Null, with the reason in the
    /// log, when sway cannot be reached there.
    static std::unique_ptr<SwayVirtualDisplayService>
    connect(const QString& socketPath, std::shared_ptr<SwayDisplayRegistry> registry, const Files& files);
    /// Unplugs every display still held; handles that outlive the service stay safe to use and release.
    ~SwayVirtualDisplayService() override;

    SwayVirtualDisplayService(const SwayVirtualDisplayService&) = delete;
    SwayVirtualDisplayService& operator=(const SwayVirtualDisplayService&) = delete;

    Created createDisplay(const DisplayDescriptor& descriptor) override;

private:
    explicit SwayVirtualDisplayService(std::shared_ptr<SwayOutputBackend> backend);

    const std::shared_ptr<SwayOutputBackend> m_backend;
    std::unique_ptr<SwayOutputWatch> m_watch;
};

} // namespace lumbra
