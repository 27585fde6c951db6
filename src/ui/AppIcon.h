#pragma once

#include <QIcon>

namespace lumbra {

/// The program's icon: the desktop theme's "io.github.lumbra.Lumbra" where the theme has one (the
/// installed icon included), else the one built into the program, so an uninstalled build has it too.
class AppIcon final {
public:
    static QIcon icon();
    /// The built-in icon alone.
    static QIcon bundled();
};

} // namespace lumbra
