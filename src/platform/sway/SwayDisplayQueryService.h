#pragma once

#include "platform/DisplayQueryService.h"

#include <memory>

namespace lumbra {

class SwayDisplayRegistry;
class SwayIpc;

/// The online displays of sway: its active outputs, read afresh when asked. Lumbra's own carry the
/// numbers the registry gave them, every other output a number made from its name.
class SwayDisplayQueryService final : public DisplayQueryService {
public:
    SwayDisplayQueryService(std::unique_ptr<SwayIpc> ipc, std::shared_ptr<SwayDisplayRegistry> registry);
    ~SwayDisplayQueryService() override;

    std::optional<std::vector<OnlineDisplay>> onlineDisplays() override;
    /// XWayland names each screen after sway's output.
    std::optional<std::uint32_t> screenNumber(const QString& screenName) override;

    /// The number of an output that is not Lumbra's: a hash of its name, above the registry's numbers.
    static std::uint32_t foreignNumber(const QString& output);

private:
    const std::unique_ptr<SwayIpc> m_ipc;
    const std::shared_ptr<SwayDisplayRegistry> m_registry;
};

} // namespace lumbra
