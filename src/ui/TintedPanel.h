#pragma once

#include <QColor>

class QWidget;

namespace lumbra {

/// The rounded, lightly tinted background of the main window's banners and notices.
class TintedPanel final {
public:
    /// Fills \a widget's rectangle, rounded, with \a colour at \a opacity; called from its paintEvent.
    static void paint(QWidget* widget, QColor colour, qreal opacity);
};

} // namespace lumbra
