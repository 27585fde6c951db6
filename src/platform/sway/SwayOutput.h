#pragma once

#include <vector>

#include <QRect>
#include <QSize>
#include <QString>

namespace lumbra {

/// One output as sway lists it (get_outputs).
struct SwayOutput {
    QString name; ///< "HEADLESS-2", "DP-1"
    QString make;
    QString model;
    QString serial;
    bool active = false;
    /// Where it lies in the layout, in the layout's (logical) pixels.
    QRect rect;
    /// Its mode in the output's own pixels; empty when it has none (switched off).
    QSize modeSize;
    /// Hertz; 0 when sway does not know.
    double refreshRate = 0;
    double scale = 1;
    friend bool operator==(const SwayOutput&, const SwayOutput&) = default;
};

} // namespace lumbra
