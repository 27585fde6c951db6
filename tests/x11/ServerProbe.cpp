/*
 * Lets tests read and write the X server's display state over a connection of its own. The RandR
 * screen and the monitor registry are attached to that connection when the probe is made, and
 * either may be absent, in which case the readers return empty lists.
 */
#include "ServerProbe.h"

#include "platform/x11/MonitorRegistry.h"
#include "platform/x11/RandrScreen.h"
#include "platform/x11/XcbConnection.h"

#include <algorithm>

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
    // The screen's measurements come with the connection setup and are not updated afterwards, so
    // a new connection is needed to see the present size.
    const std::unique_ptr<XcbConnection> fresh = XcbConnection::open(nullptr);
    if (!fresh)
        return std::nullopt;
    return QSize(fresh->screen()->width_in_millimeters, fresh->screen()->height_in_millimeters);
}

std::vector<MonitorRecord> ServerProbe::records() const
{
    return m_registry ? m_registry->read() : std::vector<MonitorRecord>{};
}

bool ServerProbe::setRecordText(const QByteArray& text) const
{
    constexpr qsizetype part = 1 << 20;
    xcb_connection_t* c = m_connection->get();
    const xcb_atom_t property = m_connection->intern(MonitorRegistry::propertyName);
    const xcb_atom_t type = m_connection->intern("UTF8_STRING");
    qsizetype at = 0;
    // The text goes in parts of at most 1048576 bytes, as a request has a limited length. The
    // first part replaces the old value and later ones append: 2500000 bytes take three requests.
    // Empty text still makes one pass, which leaves the property empty. A failure midway leaves
    // the parts already written.
    do {
        const qsizetype length = std::min(part, text.size() - at);
        const std::uint8_t mode = at == 0 ? XCB_PROP_MODE_REPLACE : XCB_PROP_MODE_APPEND;
        if (!m_connection->succeeded(xcb_change_property_checked(c, mode, m_connection->root(), property,
                                                                 type, 8, static_cast<std::uint32_t>(length),
                                                                 text.constData() + at)))
            return false;
        at += length;
    } while (at < text.size());
    return true;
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
