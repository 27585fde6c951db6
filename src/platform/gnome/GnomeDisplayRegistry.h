#pragma once

#include "platform/gnome/GnomeDisplayDirectory.h"
#include "platform/gnome/MutterDisplayState.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <QSize>
#include <QString>

namespace lumbra {

/// Lumbra's live displays on GNOME: the number each was given, the compositor monitor that
/// shows it and its stream. Shared by the services, which each see the others' displays.
class MonitorOrigins;

class GnomeDisplayRegistry final : public GnomeDisplayDirectory {
public:
    struct Display {
        QString name;             ///< the name it was created with
        MutterMonitorKey monitor; ///< the compositor's monitor
        std::weak_ptr<PipeWireStream> stream;
        QSize pixelSize;
    };

    GnomeDisplayRegistry();
    ~GnomeDisplayRegistry() override;
    GnomeDisplayRegistry(const GnomeDisplayRegistry&) = delete;
    GnomeDisplayRegistry& operator=(const GnomeDisplayRegistry&) = delete;

    /// Records \a display under a number not in use, 1 to MonitorNumbers::lastOwnNumber;
    /// nothing when every number is taken.
    std::optional<std::uint32_t> add(Display display);
    /// Replaces what is recorded for \a displayID, when it is recorded.
    void update(std::uint32_t displayID, Display display);
    void remove(std::uint32_t displayID);

    std::optional<Display> find(std::uint32_t displayID) const;
    /// The number of Lumbra's display that \a monitor shows.
    std::optional<std::uint32_t> numberOf(const MutterMonitorKey& monitor) const;

    std::vector<std::uint32_t> liveDisplays() override;
    std::weak_ptr<PipeWireStream> streamOf(std::uint32_t displayID) override;
    QSize pixelSize(std::uint32_t displayID) override;
    /// Asks the compositor on a connection of its own, made at the first call.
    std::optional<QPoint> originOf(std::uint32_t displayID) override;

private:
    // The capture side may ask from another thread than the one that makes displays.
    mutable std::mutex m_mutex;
    std::map<std::uint32_t, Display> m_displays;
    std::uint32_t m_lastNumber = 0;
    // Main thread only, as originOf.
    std::unique_ptr<MonitorOrigins> m_origins;
    bool m_originsTried = false;
};

} // namespace lumbra
