#include "ServerProbe.h"

#include "platform/x11/MonitorRegistry.h"
#include "platform/x11/RandrScreen.h"
#include "platform/x11/XcbConnection.h"

namespace lumbra::test {

std::unique_ptr<ServerProbe> ServerProbe::open()
{
    std::unique_ptr<XcbConnection> connection = XcbConnection::open(nullptr);
    if (!connection)
        return nullptr;
    return std::unique_ptr<ServerProbe>(new ServerProbe(std::move(connection)));
}

ServerProbe::ServerProbe(std::unique_ptr<XcbConnection> connection)
    : m_connection(std::move(connection)), m_randr(RandrScreen::attach(*m_connection)),
      m_registry(MonitorRegistry::attach(*m_connection))
{}

ServerProbe::~ServerProbe() = default;

std::optional<QSize> ServerProbe::screenMillimetres()
{
    const std::unique_ptr<XcbConnection> fresh = XcbConnection::open(nullptr);
    if (!fresh)
        return std::nullopt;
    return QSize(fresh->screen()->width_in_millimeters, fresh->screen()->height_in_millimeters);
}

std::vector<MonitorRecord> ServerProbe::records() const
{
    return m_registry ? m_registry->read() : std::vector<MonitorRecord>{};
}

std::uint32_t ServerProbe::atomOf(const QString& name) const
{
    return m_connection->intern(name.toUtf8());
}

std::vector<QString> ServerProbe::outputNames() const
{
    return m_randr ? m_randr->state().outputNames : std::vector<QString>{};
}

} // namespace lumbra::test
