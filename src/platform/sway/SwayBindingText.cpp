#include "platform/sway/SwayBindingText.h"

#include <set>

#include <QStringList>

namespace lumbra {

namespace {

// The keys of a combination, each modifier under one name, or nothing when it is not one.
std::set<QString> keysOf(const QString& combination)
{
    std::set<QString> keys;
    for (QString key : combination.split(u'+')) {
        key = key.trimmed().toLower();
        if (key.isEmpty())
            return {};
        if (key == u"control")
            key = QStringLiteral("ctrl");
        else if (key == u"mod1")
            key = QStringLiteral("alt");
        else if (key == u"super" || key == u"logo")
            key = QStringLiteral("mod4");
        // A key code for Escape (evdev's 9) holds the same key.
        else if (key == u"9")
            key = QStringLiteral("escape");
        keys.insert(key);
    }
    return keys;
}

} // namespace

QString SwayBindingText::of(QKeyCombination combination)
{
    if (combination.key() != Qt::Key_Escape)
        return {};
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    QString text;
    if (modifiers & Qt::ControlModifier)
        text += QStringLiteral("Ctrl+");
    if (modifiers & Qt::AltModifier)
        text += QStringLiteral("Alt+");
    if (modifiers & Qt::ShiftModifier)
        text += QStringLiteral("Shift+");
    if (modifiers & Qt::MetaModifier)
        text += QStringLiteral("Mod4+");
    return text + QStringLiteral("Escape");
}

bool SwayBindingText::same(const QString& a, const QString& b)
{
    const std::set<QString> keys = keysOf(a);
    return !keys.empty() && keys == keysOf(b);
}

} // namespace lumbra
