#pragma once

#include "platform/x11/MonitorRecord.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include <QRect>
#include <QSize>
#include <QString>

namespace lumbra {

class MonitorRegistry;
class RandrScreen;
class XcbConnection;

namespace test {

/// One line of `xrandr --listmonitors`.
struct ListedMonitor {
    QString name;
    QRect geometry;
    QSize millimetres;
    QString outputs;
    friend bool operator==(const ListedMonitor&, const ListedMonitor&) = default;
};

void PrintTo(const ListedMonitor& monitor, std::ostream* os);

/// Looks at the X server of $DISPLAY from outside the service: monitors and screen size the way
/// xrandr reports them, the published records and atoms over a connection of its own.
class ServerProbe final {
public:
    static std::unique_ptr<ServerProbe> open();
    ~ServerProbe();

    /// Nothing when xrandr fails.
    static std::optional<std::vector<ListedMonitor>> monitors();
    static std::optional<QSize> screenSize();
    /// The screen's physical size, as a new connection is told it.
    static std::optional<QSize> screenMillimetres();
    static bool runXrandr(const QStringList& arguments);

    std::vector<MonitorRecord> records() const;
    std::uint32_t atomOf(const QString& name) const;
    std::vector<QString> outputNames() const;

private:
    ServerProbe(std::unique_ptr<XcbConnection> connection);

    std::unique_ptr<XcbConnection> m_connection;
    std::unique_ptr<RandrScreen> m_randr;
    std::unique_ptr<MonitorRegistry> m_registry;
};

} // namespace test
} // namespace lumbra
