#pragma once

#include "platform/sway/SwayOutput.h"

#include <vector>

#include <QString>

namespace lumbra {

/// Whether an output is where sway put it or where the user moved it. Sway lays an output nobody
/// placed to the right of the others, flush with the right edge of the one before it and level
/// with it, and moves it along when they change; what the user places stays put. Sway does not tell
/// which of the two an output is, so its place decides.
class SwayPlacement final {
public:
    SwayPlacement() = delete;

    /// True when \a name in \a outputs lies flush right of another active output, level with it, or
    /// is the only one: a place sway gives by itself, which is not remembered.
    static bool isWhereSwayPutIt(const std::vector<SwayOutput>& outputs, const QString& name);
};

} // namespace lumbra
