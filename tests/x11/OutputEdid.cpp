/*
 * Puts an EDID on a RandR output for as long as an OutputEdid lives. put() finds the output by
 * name and saves the property's present value before it writes the new one. The destructor writes
 * the saved value back, or deletes the property when there was none. The object owns the
 * connection that all of this goes through.
 */
#include "OutputEdid.h"

#include "platform/x11/XcbConnection.h"

#include <xcb/randr.h>

namespace lumbra::test {

namespace {

// In 32-bit units: any EDID with its extension blocks.
constexpr std::uint32_t maxWords = 256;

// Asks for the current resources, which does not make the server probe its outputs again. The name
// in a reply has no terminating zero, so its length is passed along, and an output whose info
// cannot be read is skipped.
std::optional<xcb_randr_output_t> outputNamed(const XcbConnection& connection, const QString& name)
{
    xcb_connection_t* c = connection.get();
    const XcbReply<xcb_randr_get_screen_resources_current_reply_t> resources(
        xcb_randr_get_screen_resources_current_reply(
            c, xcb_randr_get_screen_resources_current(c, connection.root()), nullptr));
    if (!resources)
        return std::nullopt;
    const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(resources.get());
    for (int i = 0; i < resources->num_outputs; ++i) {
        const XcbReply<xcb_randr_get_output_info_reply_t> info(xcb_randr_get_output_info_reply(
            c, xcb_randr_get_output_info(c, outputs[i], resources->config_timestamp), nullptr));
        if (info &&
            QString::fromUtf8(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get())),
                              xcb_randr_get_output_info_name_length(info.get())) == name)
            return outputs[i];
    }
    return std::nullopt;
}

} // namespace

std::unique_ptr<OutputEdid> OutputEdid::put(const QString& output, const QByteArray& edid)
{
    std::unique_ptr<XcbConnection> connection = XcbConnection::open(nullptr);
    if (!connection)
        return nullptr;
    const std::optional<xcb_randr_output_t> id = outputNamed(*connection, output);
    const xcb_atom_t property = connection->intern("EDID");
    if (!id || property == XCB_ATOM_NONE)
        return nullptr;

    xcb_connection_t* c = connection->get();
    std::optional<Value> previous;
    // The length counts 32-bit units, so maxWords allows 256 * 4 = 1024 bytes.
    const XcbReply<xcb_randr_get_output_property_reply_t> old(xcb_randr_get_output_property_reply(
        c, xcb_randr_get_output_property(c, *id, property, XCB_GET_PROPERTY_TYPE_ANY, 0, maxWords, 0, 0),
        nullptr));
    // A reply with type None means the output has no such property, and previous stays unset. The
    // bytes are copied because the reply is freed when this function returns.
    if (old && old->type != XCB_ATOM_NONE) {
        const auto* data = reinterpret_cast<const char*>(xcb_randr_get_output_property_data(old.get()));
        previous = Value{old->type, old->format,
                         QByteArray(data, xcb_randr_get_output_property_data_length(old.get()))};
    }

    std::unique_ptr<OutputEdid> put(
        new OutputEdid(std::move(connection), *id, property, std::move(previous)));
    // When the write fails, the object is destroyed on return and its destructor puts the earlier
    // state back.
    if (!put->set({XCB_ATOM_INTEGER, 8, edid}))
        return nullptr;
    return put;
}

OutputEdid::OutputEdid(std::unique_ptr<XcbConnection> connection, std::uint32_t output,
                       std::uint32_t property, std::optional<Value> previous)
    : m_connection(std::move(connection)), m_output(output), m_property(property),
      m_previous(std::move(previous))
{}

OutputEdid::~OutputEdid()
{
    if (m_previous)
        set(*m_previous);
    else
        m_connection->succeeded(
            xcb_randr_delete_output_property_checked(m_connection->get(), m_output, m_property));
}

bool OutputEdid::set(const Value& value) const
{
    // The server counts items of the given format, not bytes: 128 bytes are 128 items at format 8
    // but 32 at format 32. A format below 8 gives a unit of 0 and is refused before the division.
    const int unit = value.format / 8;
    if (unit == 0)
        return false;
    return m_connection->succeeded(xcb_randr_change_output_property_checked(
        m_connection->get(), m_output, m_property, value.type, value.format, XCB_PROP_MODE_REPLACE,
        static_cast<std::uint32_t>(value.bytes.size() / unit), value.bytes.constData()));
}

} // namespace lumbra::test
