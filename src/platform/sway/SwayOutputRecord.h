#pragma once

#include "platform/ProcessIdentity.h"

#include <cstdint>

#include <QString>

namespace lumbra {

/// One output that a Lumbra process made on a sway compositor, as published for later runs: sway
/// never reuses an output's name while it runs, so the name and the compositor tell the output.
struct SwayOutputRecord {
    QString output;             ///< "HEADLESS-3"
    ProcessIdentity compositor; ///< the sway process that holds it
    ProcessIdentity creator;    ///< the Lumbra process that made it
    std::uint32_t uid = 0;      ///< the user that process ran as
    friend bool operator==(const SwayOutputRecord&, const SwayOutputRecord&) = default;
};

} // namespace lumbra
