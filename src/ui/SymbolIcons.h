#pragma once

#include "model/TileLayout.h"

#include <QColor>
#include <QIcon>
#include <QString>

namespace lumbra {

/// Icons for the symbol names the UI uses ("trash", "square.grid.2x2", ...). Where the
/// freedesktop icon naming has an equivalent, the desktop's icon theme provides the icon;
/// otherwise, and for symbols without an equivalent, a glyph drawn in code stands in.
class SymbolIcons final {
public:
    SymbolIcons() = delete;

    /// The theme's icon for \a symbol, else its glyph; a null icon for an unknown symbol.
    static QIcon icon(const QString& symbol);
    /// The glyph drawn in code for \a symbol, whatever the theme has; null for an unknown symbol.
    static QIcon glyph(const QString& symbol);
    /// The glyph for \a symbol in \a colour where it is enabled, rather than the text colour.
    static QIcon glyph(const QString& symbol, const QColor& colour);
    /// The colour of a button that takes something away, and of errors.
    static QColor destructiveColour() { return {215, 0, 21}; }
    /// The symbol that pictures \a layout.
    static QString tileLayoutSymbol(TileLayout layout);
};

} // namespace lumbra
