#pragma once

#include "preview/ScreenSource.h"

#include <utility>

namespace lumbra {

/// The screens Qt knows, in the order of QGuiApplication::screens(), which puts the primary first.
class QtScreenSource final : public ScreenSource {
public:
    std::vector<QRect> availableGeometries() const override;
    void setSeenFilter(SeenFilter filter) override { m_seen = std::move(filter); }

private:
    SeenFilter m_seen;
};

} // namespace lumbra
