#pragma once

#include <optional>

#include <QRectF>
#include <QString>

namespace lumbra {

/// The text form of a stored window frame: "{{x, y}, {width, height}}", with (x, y) the top-left
/// corner in desktop coordinates (y grows downwards). Numbers are written in their shortest exact
/// decimal form.
class FrameText final {
public:
    static QString format(const QRectF& frame);
    /// The frame in \a text; nothing unless the whole text has that form with four finite numbers.
    static std::optional<QRectF> parse(const QString& text);
};

} // namespace lumbra
