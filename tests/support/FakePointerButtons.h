#pragma once

#include "platform/PointerButtons.h"

namespace lumbra::test {

/// The pointer's buttons as the test sets them.
class FakePointerButtons final : public PointerButtons {
public:
    bool leftDown = false;

    bool leftButtonDown() override { return leftDown; }
};

} // namespace lumbra::test
