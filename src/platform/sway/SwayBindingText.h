#pragma once

#include <QKeyCombination>
#include <QString>

namespace lumbra {

/// Key combinations as sway's bindsym writes them ("Ctrl+Alt+Mod4+Escape").
class SwayBindingText final {
public:
    SwayBindingText() = delete;

    /// \a combination in sway's words; empty for a key that has no name here.
    static QString of(QKeyCombination combination);
    /// True when \a a and \a b name the same keys, whatever the order, case and the names sway
    /// takes for the same modifier (Control and Ctrl, Mod1 and Alt, Super, Logo and Mod4).
    static bool same(const QString& a, const QString& b);
};

} // namespace lumbra
