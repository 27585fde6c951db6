#pragma once

#include "preview/ScreenSource.h"

namespace lumbra {

/// The screens Qt knows, in the order of QGuiApplication::screens(), which puts the primary first.
class QtScreenSource final : public ScreenSource {
public:
    std::vector<QRect> availableGeometries() const override;
};

} // namespace lumbra
