#pragma once

#include "platform/gnome/MutterDisplayConfig.h"
#include "platform/gnome/MutterDisplayState.h"

#include <memory>
#include <optional>

#include <QPoint>

namespace lumbra {

class GioSignalSubscription;
class MutterBus;

/// Where monitors are in the compositor's layout, read again only once the compositor has said
/// that its monitors changed, so that asking often costs nothing. On the thread that makes it.
class MonitorOrigins final {
public:
    /// Null when there is no session bus to ask.
    static std::unique_ptr<MonitorOrigins> connect();
    ~MonitorOrigins();

    MonitorOrigins(const MonitorOrigins&) = delete;
    MonitorOrigins& operator=(const MonitorOrigins&) = delete;

    /// The top-left corner of \a monitor in the layout, where its pixels are the layout's own
    /// (unscaled, not turned); nothing otherwise or when it is not laid out.
    std::optional<QPoint> originOf(const MutterMonitorKey& monitor);

private:
    explicit MonitorOrigins(std::shared_ptr<MutterBus> bus);

    const std::shared_ptr<MutterBus> m_bus;
    MutterDisplayConfig m_config;
    std::unique_ptr<GioSignalSubscription> m_watch;
    std::optional<MutterDisplayState> m_state;
    bool m_stale = true;
};

} // namespace lumbra
