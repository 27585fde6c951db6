#include "platform/x11/OutputMark.h"

#include "platform/x11/RandrScreen.h"
#include "platform/x11/XcbConnection.h"

namespace lumbra {

namespace {

// The first byte says how the rest is to be read, so a later form cannot be taken for this one.
constexpr char markForm = 1;

} // namespace

std::unique_ptr<OutputMark> OutputMark::attach(const XcbConnection& connection, RandrScreen& randr)
{
    const xcb_atom_t mark = connection.intern(propertyName);
    const xcb_atom_t edid = connection.intern("EDID");
    if (mark == XCB_ATOM_NONE || edid == XCB_ATOM_NONE)
        return nullptr;
    return std::unique_ptr<OutputMark>(new OutputMark(randr, mark, edid));
}

OutputMark::OutputMark(RandrScreen& randr, std::uint32_t mark, std::uint32_t edid)
    : m_randr(randr), m_mark(mark), m_edid(edid)
{}

QByteArray OutputMark::valueFor(const std::optional<QByteArray>& edidLeft)
{
    return QByteArray(1, markForm) + edidLeft.value_or(QByteArray());
}

bool OutputMark::set(std::uint32_t output, const std::optional<QByteArray>& edidLeft)
{
    const QByteArray value = valueFor(edidLeft);
    if (m_randr.outputProperty(output, m_mark) == value)
        return true;
    return m_randr.setOutputProperty(output, m_mark, value);
}

std::vector<std::uint32_t> OutputMark::reusable(const RandrState& state)
{
    std::vector<std::uint32_t> outputs;
    for (const RandrState::Output& o : state.outputs) {
        if (o.connection == RandrState::Output::Connection::Disconnected || o.crtc != 0)
            continue;
        const std::optional<QByteArray> mark = m_randr.outputProperty(o.id, m_mark);
        // A monitor plugged in since brings its own EDID, which the mark does not name.
        if (mark && *mark == valueFor(m_randr.outputProperty(o.id, m_edid)))
            outputs.push_back(o.id);
    }
    return outputs;
}

} // namespace lumbra
