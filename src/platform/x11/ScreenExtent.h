#pragma once

#include <QSize>

namespace lumbra {

/// The size of the X screen in pixels and in millimetres, which together give its density.
struct ScreenExtent {
    QSize pixels;
    QSize millimetres;
    friend bool operator==(const ScreenExtent&, const ScreenExtent&) = default;
};

} // namespace lumbra
