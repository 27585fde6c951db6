#pragma once

#include <QKeySequence>

class QKeyEvent;

namespace lumbra {

/// The keys of a preview's zoom: Ctrl with plus (or =) and minus, Ctrl+1 for actual pixels,
/// Ctrl+0 for fitted; the keypad's plus and minus also work without Ctrl.
class PreviewZoomKeys final {
public:
    enum class Command { None, ZoomIn, ZoomOut, ActualPixels, FitToWindow };

    static Command commandFor(const QKeyEvent& event);
    /// The key shown next to the command in a menu.
    static QKeySequence shortcut(Command command);
};

} // namespace lumbra
