/*
 * Writes a key combination in two notations, one for people and one for desktop settings. Both
 * test the modifiers in the fixed order Control, Shift, Alt, Super, so equal combinations always
 * give equal text.
 */
#include "platform/KeyCombinationText.h"

#include <QKeySequence>
#include <QStringList>

namespace lumbra {

QString KeyCombinationText::keys(QKeyCombination combination)
{
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    QStringList keys;
    if (modifiers & Qt::ControlModifier)
        keys << QStringLiteral("Ctrl");
    if (modifiers & Qt::ShiftModifier)
        keys << QStringLiteral("Shift");
    if (modifiers & Qt::AltModifier)
        keys << QStringLiteral("Alt");
    if (modifiers & Qt::MetaModifier)
        keys << QStringLiteral("Super");
    // Portable text keeps the key's name the same in every language. Control and Alt with Escape
    // give the list Ctrl, Alt, Esc, joined as "Ctrl+Alt+Esc".
    return (keys << QKeySequence(combination.key()).toString(QKeySequence::PortableText)).join(u'+');
}

QString KeyCombinationText::accelerator(QKeyCombination combination)
{
    // Only the reset combination's key is ever bound on the desktop.
    if (combination.key() != Qt::Key_Escape)
        return {};
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    QString text;
    if (modifiers & Qt::ControlModifier)
        text += QStringLiteral("<Control>");
    if (modifiers & Qt::ShiftModifier)
        text += QStringLiteral("<Shift>");
    if (modifiers & Qt::AltModifier)
        text += QStringLiteral("<Alt>");
    if (modifiers & Qt::MetaModifier)
        text += QStringLiteral("<Super>");
    // The modifiers are prefixes without separators: Control and Alt give "<Control><Alt>Escape",
    // and no modifiers give plain "Escape".
    return text + QStringLiteral("Escape");
}

} // namespace lumbra
