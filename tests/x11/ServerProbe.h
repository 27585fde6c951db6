#pragma once

#include "platform/x11/MonitorRecord.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>

namespace lumbra {

class MonitorRegistry;
class RandrScreen;
class XcbConnection;

namespace test {

/// Looks at the X server of $DISPLAY from outside the service: the published records, atoms and
/// the screen's physical size over a connection of its own (xrandr's view is XrandrProbe's).
class ServerProbe final {
public:
    static std::unique_ptr<ServerProbe> open();
    ~ServerProbe();

    /// The screen's physical size, as a new connection is told it.
    static std::optional<QSize> screenMillimetres();

    std::vector<MonitorRecord> records() const;
    /// Puts \a text in the root window's record property as a Lumbra process would (UTF8_STRING),
    /// in parts, so that it may be longer than one request can carry.
    bool setRecordText(const QByteArray& text) const;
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
