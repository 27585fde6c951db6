#pragma once

#include "preview/ScreenSource.h"

#include <utility>
#include <vector>

namespace lumbra::test {

/// A fixed list of the usable areas of the screens a person sees, the primary first, as the test
/// sets them; the filter is only kept.
class FakeScreenSource final : public ScreenSource {
public:
    explicit FakeScreenSource(std::vector<QRect> areas = {}) : areas(std::move(areas)) {}

    std::vector<QRect> areas;
    SeenFilter seen;

    std::vector<QRect> availableGeometries() const override { return areas; }
    void setSeenFilter(SeenFilter filter) override { seen = std::move(filter); }
};

} // namespace lumbra::test
