#pragma once

#include <optional>
#include <ostream>
#include <vector>

#include <QRect>
#include <QSize>
#include <QString>

namespace lumbra::test {

/// One line of `xrandr --listmonitors`.
struct ListedMonitor {
    QString name;
    QRect geometry;

    bool operator==(const ListedMonitor&) const = default;
};

void PrintTo(const ListedMonitor& monitor, std::ostream* os);

/// Reads the X server's state the way a user would check it, with the xrandr tool, on $DISPLAY.
class XrandrProbe final {
public:
    /// The monitors in the server's order; nothing when xrandr fails.
    static std::optional<std::vector<ListedMonitor>> monitors();
    /// The current framebuffer size; nothing when xrandr fails.
    static std::optional<QSize> screenSize();
};

} // namespace lumbra::test
