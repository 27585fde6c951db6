#pragma once

#include "platform/DisplayQueryService.h"

#include <memory>

namespace lumbra {

class MonitorRegistry;
class XcbConnection;

/// The online displays of an X server: its active RandR 1.5 monitors, described by the EDID of
/// their output, or for Lumbra's own monitors by what their creator published.
class X11DisplayQueryService final : public DisplayQueryService {
public:
    /// Connects to \a displayName (nullptr: $DISPLAY) with a connection of its own; nullptr when
    /// there is no server or it lacks RandR 1.5.
    static std::unique_ptr<X11DisplayQueryService> connect(const char* displayName = nullptr);
    ~X11DisplayQueryService() override;

    X11DisplayQueryService(const X11DisplayQueryService&) = delete;
    X11DisplayQueryService& operator=(const X11DisplayQueryService&) = delete;

    std::optional<std::vector<OnlineDisplay>> onlineDisplays() override;
    std::optional<std::uint32_t> screenNumber(const QString& screenName) override;

private:
    X11DisplayQueryService(std::unique_ptr<XcbConnection> connection,
                           std::unique_ptr<MonitorRegistry> registry);

    std::unique_ptr<XcbConnection> m_connection;
    // Declared after the connection it reads through, so it is gone first.
    std::unique_ptr<MonitorRegistry> m_registry;
};

} // namespace lumbra
