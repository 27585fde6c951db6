#pragma once

#include "model/DisplayConfig.h"
#include "platform/DisplayDescriptor.h"
#include "platform/VirtualDisplayService.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace lumbra {

/// One live virtual display, made from a DisplayConfig. The display exists exactly as long as
/// this object: the manager's list, the display's preview and a capture run may share it, and
/// releasing the last of them ends the display.
class VirtualDisplay final {
public:
    /// The reported size of a panel of 100 pixels per inch, used when the config names none.
    static constexpr double millimetresPerPixel = 0.254;
    /// The manufacturer code "LMB", which the PNP registry lists for no company: a display made
    /// here must not claim a real maker in the desktop's display settings. A vendor the user saved
    /// or copied from a monitor is kept as it is.
    static constexpr std::uint32_t defaultVendorID = ('L' - '@') << 10 | ('M' - '@') << 5 | ('B' - '@');
    static constexpr std::uint32_t defaultProductBase = 0xD00;

    using Created = Result<std::shared_ptr<VirtualDisplay>, DisplayRefusal>;

    /// A new live display, or why not: the values cannot be given to the server, or the server
    /// refuses the display or its mode. A refusal leaves nothing behind.
    static Created create(const DisplayConfig& config, VirtualDisplayService& service);

    /// The descriptor values reported for \a config; nothing when a value does not fit the
    /// server's 32-bit fields (sizes outside 1..4294967295, a default product ID past 32 bits).
    static std::optional<DisplayDescriptor> descriptorFor(const DisplayConfig& config);

    /// The settings applied to a display made from \a config: its one mode, no high-density modes.
    static DisplaySettings settingsFor(const DisplayConfig& config);

    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const DisplayConfig& config() const { return m_config; }
    const DisplaySettings& settings() const { return m_settings; }
    VirtualDisplayHandle& display() const { return *m_display; }
    std::uint32_t displayID() const { return m_display->displayID(); }
    DisplayKind kind() const { return m_display->kind(); }
    bool outputSizeIsDrivers() const { return m_display->outputSizeIsDrivers(); }
    QString serverName() const { return m_display->serverName(); }
    std::optional<QRect> geometry() const { return m_display->geometry(); }
    void setOnLost(std::function<void()> onLost) { m_display->setOnLost(std::move(onLost)); }
    DisplayLoss lossReason() const { return m_display->lossReason(); }

private:
    VirtualDisplay(DisplayConfig config, std::unique_ptr<VirtualDisplayHandle> display,
                   DisplaySettings settings);

    const DisplayConfig m_config;
    const std::unique_ptr<VirtualDisplayHandle> m_display;
    const DisplaySettings m_settings;
};

} // namespace lumbra
