/*
 * Maps key events to zoom commands, and each command back to the Ctrl sequence shown for it.
 */
#include "capture/PreviewZoomKeys.h"

#include <QKeyEvent>

namespace lumbra {

PreviewZoomKeys::Command PreviewZoomKeys::commandFor(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    // Shift is left out: on many layouts plus itself needs it.
    const Qt::KeyboardModifiers others = modifiers & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    const bool control = others == Qt::ControlModifier;
    // Alt or Meta rejects the key even together with Ctrl. Ctrl with a keypad key passes, because
    // the keypad flag was masked out of others.
    if (!control && !(keypad && others == Qt::NoModifier))
        return Command::None;
    switch (event.key()) {
    case Qt::Key_Plus:
        return Command::ZoomIn;
    case Qt::Key_Equal:
        // Without Ctrl the switch is reached only from the keypad, where =, 1 and 0 do nothing.
        return control ? Command::ZoomIn : Command::None;
    case Qt::Key_Minus:
        return Command::ZoomOut;
    case Qt::Key_1:
        return control ? Command::ActualPixels : Command::None;
    case Qt::Key_0:
        return control ? Command::FitToWindow : Command::None;
    default:
        return Command::None;
    }
}

QKeySequence PreviewZoomKeys::shortcut(Command command)
{
    switch (command) {
    case Command::ZoomIn:
        return QKeySequence(Qt::CTRL | Qt::Key_Plus);
    case Command::ZoomOut:
        return QKeySequence(Qt::CTRL | Qt::Key_Minus);
    case Command::ActualPixels:
        return QKeySequence(Qt::CTRL | Qt::Key_1);
    case Command::FitToWindow:
        return QKeySequence(Qt::CTRL | Qt::Key_0);
    case Command::None:
        break;
    }
    // None has no key, so it gives an empty sequence.
    return {};
}

} // namespace lumbra
