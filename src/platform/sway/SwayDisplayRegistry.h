#pragma once

#include "platform/wlr/WlrOutputDirectory.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include <QSize>
#include <QString>

namespace lumbra {

/// Lumbra's live displays on sway: the number each was given and the output that shows it. Shared
/// by the services, and read by the capture, which finds a display's output here.
class SwayDisplayRegistry final : public WlrOutputDirectory {
public:
    /// Lumbra's displays are numbered from 1 up to this; other outputs get numbers above it.
    static constexpr std::uint32_t lastOwnNumber = 0x7fffffff;

    struct Display {
        QString output; ///< sway's name of its output
        QSize pixelSize;
    };

    /// Records \a display under a number not in use; nothing when every number is taken.
    std::optional<std::uint32_t> add(Display display);
    /// Replaces what is recorded for \a displayID, when it is recorded.
    void update(std::uint32_t displayID, Display display);
    void remove(std::uint32_t displayID);
    std::optional<Display> find(std::uint32_t displayID) const;
    /// The number of Lumbra's display on \a output.
    std::optional<std::uint32_t> numberOf(const QString& output) const;

    std::vector<std::uint32_t> liveDisplays() override;
    QString outputNameOf(std::uint32_t displayID) override;
    QSize pixelSize(std::uint32_t displayID) override;

private:
    // The capture asks from a thread of its own.
    mutable std::mutex m_mutex;
    std::map<std::uint32_t, Display> m_displays;
    std::uint32_t m_lastNumber = 0;
};

} // namespace lumbra
