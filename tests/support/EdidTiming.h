#pragma once

#include "platform/ModeTimings.h"

#include <ostream>

#include <QByteArray>

namespace lumbra {

/// Timings as a test failure shows them: size, clock and totals, the syncs.
void PrintTo(const ModeTimings& t, std::ostream* out);

} // namespace lumbra

namespace lumbra::test {

/// The mode an EDID built by Edid::build describes, read from its bytes: the base block's detailed
/// timing when it holds the native one, else the DisplayID extension's preferred Type I timing.
/// For an EDID of that form only; no check of its own.
ModeTimings describedMode(const QByteArray& edid);

} // namespace lumbra::test
