#pragma once

#include <optional>
#include <ostream>
#include <vector>

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

namespace lumbra::test {

/// One line of `xrandr --listmonitors`.
struct ListedMonitor {
    QString name;
    QRect geometry;
    QSize millimetres;
    QString outputs;
    bool automatic = false; ///< the server's own, for an output no client monitor lists
    bool primary = false;
    friend bool operator==(const ListedMonitor&, const ListedMonitor&) = default;
};

void PrintTo(const ListedMonitor& monitor, std::ostream* os);

/// Reads the X server of $DISPLAY the way a user would check it, with the xrandr tool.
class XrandrProbe final {
public:
    /// The monitors in the server's order; nothing when xrandr fails.
    static std::optional<std::vector<ListedMonitor>> monitors();
    /// The listed monitor named \a name, or nothing.
    static std::optional<ListedMonitor> monitor(const QString& name);
    /// The listed monitor that lists the output \a output, or nothing.
    static std::optional<ListedMonitor> monitorListing(const QString& output);
    /// The current framebuffer size; nothing when xrandr fails.
    static std::optional<QSize> screenSize();
    /// Runs xrandr with \a arguments; false when it fails.
    static bool run(const QStringList& arguments);
};

} // namespace lumbra::test
