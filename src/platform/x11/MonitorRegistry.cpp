#include "platform/x11/MonitorRegistry.h"

#include "platform/x11/MonitorRecordCodec.h"
#include "platform/x11/XcbConnection.h"

namespace lumbra {

namespace {

// In 32-bit units, as GetProperty counts: far more than any list of monitors needs.
constexpr std::uint32_t maxPropertyWords = 16u << 20;

} // namespace

std::unique_ptr<MonitorRegistry> MonitorRegistry::attach(const XcbConnection& connection)
{
    const xcb_atom_t property = connection.intern(propertyName);
    const xcb_atom_t type = connection.intern("UTF8_STRING");
    if (property == XCB_ATOM_NONE || type == XCB_ATOM_NONE)
        return nullptr;
    return std::unique_ptr<MonitorRegistry>(new MonitorRegistry(connection, property, type));
}

MonitorRegistry::MonitorRegistry(const XcbConnection& connection, std::uint32_t property, std::uint32_t type)
    : m_connection(connection), m_property(property), m_type(type)
{}

std::vector<MonitorRecord> MonitorRegistry::read() const
{
    xcb_connection_t* c = m_connection.get();
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, m_connection.root(), m_property, m_type, 0, maxPropertyWords), nullptr));
    if (!reply || reply->type != m_type || reply->format != 8)
        return {};
    const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
    const int length = xcb_get_property_value_length(reply.get());
    return MonitorRecordCodec::decode(QByteArray(data, length));
}

bool MonitorRegistry::write(const std::vector<MonitorRecord>& records) const
{
    xcb_connection_t* c = m_connection.get();
    if (records.empty())
        return m_connection.succeeded(xcb_delete_property_checked(c, m_connection.root(), m_property));
    const QByteArray json = MonitorRecordCodec::encode(records);
    return m_connection.succeeded(
        xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, m_connection.root(), m_property, m_type, 8,
                                    static_cast<std::uint32_t>(json.size()), json.constData()));
}

} // namespace lumbra
