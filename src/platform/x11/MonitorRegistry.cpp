#include "platform/x11/MonitorRegistry.h"

#include "model/LogCategories.h"
#include "platform/x11/MonitorRecordCodec.h"
#include "platform/x11/XcbConnection.h"

#include <QtGlobal>

namespace lumbra {

namespace {

// In 32-bit units, as GetProperty counts: the longest list and nothing more, so that a larger
// value costs neither the server nor this process more than a list of ours.
constexpr std::uint32_t maxPropertyWords = (MonitorRecordCodec::maxBytes + 3) / 4;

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
    if (!reply)
        return {};
    if (reply->type == XCB_ATOM_NONE) {
        m_refusedSize.reset();
        return {};
    }
    const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
    const int length = xcb_get_property_value_length(reply.get());
    std::optional<std::vector<MonitorRecord>> records;
    // Of another type, the value is not sent and all of it is left over.
    if (reply->type == m_type && reply->format == 8 && reply->bytes_after == 0)
        records = MonitorRecordCodec::decode(QByteArray(data, length));
    if (records) {
        m_refusedSize.reset();
        return std::move(*records);
    }
    const std::uint64_t size = std::uint64_t(length) + reply->bytes_after;
    if (m_refusedSize != size) {
        m_refusedSize = size;
        qCWarning(lcX11,
                  "the root window's %s (%llu bytes) is not a monitor list Lumbra wrote; it is "
                  "ignored and replaced at the next change.",
                  propertyName, static_cast<unsigned long long>(size));
    }
    return {};
}

bool MonitorRegistry::write(const std::vector<MonitorRecord>& records) const
{
    xcb_connection_t* c = m_connection.get();
    if (records.empty())
        return m_connection.succeeded(xcb_delete_property_checked(c, m_connection.root(), m_property));
    if (records.size() > MonitorRecordCodec::maxRecords)
        return false;
    const QByteArray json = MonitorRecordCodec::encode(records);
    // What every reader takes in whole; the limits of the records keep a full list within it.
    if (json.size() > MonitorRecordCodec::maxBytes)
        return false;
    return m_connection.succeeded(
        xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, m_connection.root(), m_property, m_type, 8,
                                    static_cast<std::uint32_t>(json.size()), json.constData()));
}

} // namespace lumbra
