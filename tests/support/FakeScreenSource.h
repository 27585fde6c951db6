#pragma once

#include "preview/ScreenSource.h"

#include <utility>
#include <vector>

namespace lumbra::test {

/// A fixed list of screens' usable areas, the primary first, as the test sets them.
class FakeScreenSource final : public ScreenSource {
public:
    explicit FakeScreenSource(std::vector<QRect> areas = {}) : areas(std::move(areas)) {}

    std::vector<QRect> areas;

    std::vector<QRect> availableGeometries() const override { return areas; }
};

} // namespace lumbra::test
