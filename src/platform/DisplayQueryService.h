#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QSize>
#include <QString>

namespace lumbra {

/// One mode of an online display as the display server lists it.
struct OnlineDisplayMode {
    std::uint32_t width = 0; ///< pixels
    std::uint32_t height = 0;
    double refreshRate = 0; ///< hertz; 0 when the server does not know it
    bool isNative = false;  ///< the display's own preferred mode
    friend bool operator==(const OnlineDisplayMode&, const OnlineDisplayMode&) = default;
};

/// What the display server reports about one online display, read in one go.
struct OnlineDisplay {
    std::uint32_t number = 0; ///< the display number, as VirtualDisplayHandle::displayID
    /// The user-visible name of the screen showing the display; empty when there is none.
    QString screenName;
    std::uint32_t vendorNumber = 0;
    std::uint32_t modelNumber = 0;
    double widthMM = 0; ///< 0 when the display reports no size
    double heightMM = 0;
    std::vector<OnlineDisplayMode> modes; ///< every mode, in the server's order
    std::optional<OnlineDisplayMode> currentMode;
    QSize pixelSize; ///< the display's current size in pixels
    friend bool operator==(const OnlineDisplay&, const OnlineDisplay&) = default;
};

/// Reads the displays that are online on the running display server.
class DisplayQueryService {
public:
    virtual ~DisplayQueryService() = default;

    /// Every online display, virtual ones included, in the server's order; nothing when the
    /// server cannot be asked.
    virtual std::optional<std::vector<OnlineDisplay>> onlineDisplays() = 0;

    /// The display number of the screen that Qt names \a screenName (QScreen::name()), or nothing.
    virtual std::optional<std::uint32_t> screenNumber(const QString& screenName) = 0;
};

} // namespace lumbra
