#pragma once

#include "platform/DisplayDescriptor.h"
#include "platform/DisplayQueryService.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace lumbra {

/// The modes of one RandR output, as a display query reports them.
class OutputModes final {
public:
    /// The parts of a RandR mode info that the modes are read from.
    struct Timing {
        std::uint32_t id = 0;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        std::uint32_t dotClock = 0; ///< hertz
        std::uint32_t hTotal = 0;
        std::uint32_t vTotal = 0;
        bool interlace = false;
        bool doubleScan = false;
    };

    /// The refresh rate of \a timing in hertz; 0 when a total is 0.
    static double refreshRate(const Timing& timing);

    /// The output's modes \a modeIds (looked up in \a screenModes; unknown ones are left out), of
    /// which the first \a preferredCount are its own. When it prefers none, \a edidPreferred (the
    /// preferred timing of its EDID) is: a listed mode of that size and rate, or a mode of its own
    /// after the listed ones. A driver derives the preferred mode from the EDID this way, a
    /// virtual server does not.
    OutputModes(const std::vector<Timing>& screenModes, const std::vector<std::uint32_t>& modeIds,
                int preferredCount, const std::optional<DisplayMode>& edidPreferred);

    const std::vector<OnlineDisplayMode>& modes() const { return m_modes; }

    /// The mode \a modeId (a CRTC's) as listed here, else as \a screenModes has it, not native;
    /// nothing for no mode (0) or one the screen does not know.
    std::optional<OnlineDisplayMode> modeOf(std::uint32_t modeId) const;

private:
    std::vector<Timing> m_screenModes;
    std::vector<OnlineDisplayMode> m_modes;
    std::vector<std::uint32_t> m_modeIds; ///< of m_modes, 0 for the one taken from the EDID
};

} // namespace lumbra
