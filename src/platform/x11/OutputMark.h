#pragma once

#include "platform/x11/RandrState.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>

namespace lumbra {

class RandrScreen;
class XcbConnection;

/// The mark a display leaves on the spare output it takes: the EDID the output is given back. Some
/// drivers (the dummy driver, some virtual GPUs) call an output connected for good once it was on;
/// while its EDID is still the one it was given back, the mark tells that output from a monitor
/// someone plugged in, and it is spare again.
class OutputMark final {
public:
    /// The output property: type INTEGER, format 8, a form byte and then the EDID left (none when
    /// the output had none).
    static constexpr const char* propertyName = "_LUMBRA_SPARE_OUTPUT";

    /// Nothing when the atoms cannot be had from the server.
    static std::unique_ptr<OutputMark> attach(const XcbConnection& connection, RandrScreen& randr);

    OutputMark(const OutputMark&) = delete;
    OutputMark& operator=(const OutputMark&) = delete;

    /// Marks \a output as one whose EDID will be \a edidLeft (nothing: none) once the display goes.
    bool set(std::uint32_t output, const std::optional<QByteArray>& edidLeft);

    /// The outputs of \a state that a driver calls connected, or cannot tell, that no CRTC drives,
    /// and whose mark matches their EDID: spare outputs that a display of this program drove before.
    std::vector<std::uint32_t> reusable(const RandrState& state);

private:
    OutputMark(RandrScreen& randr, std::uint32_t mark, std::uint32_t edid);

    static QByteArray valueFor(const std::optional<QByteArray>& edidLeft);

    RandrScreen& m_randr;
    std::uint32_t m_mark;
    std::uint32_t m_edid;
};

} // namespace lumbra
