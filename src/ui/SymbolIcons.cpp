/*
 * Turns symbol names into icons through one constant table, which pairs each name with a drawing
 * function and up to two theme names. The three functions that make icons share find(), and a name
 * it does not know gives a null icon. icon() puts the theme ahead of the glyph, the glyph()
 * overloads leave the theme out, and tileLayoutSymbol() returns names that are keys of the same
 * table.
 */
#include "ui/SymbolIcons.h"

#include "ui/GlyphIconEngine.h"
#include "ui/SymbolGlyphs.h"
#include "ui/ThemedIconEngine.h"

#include <array>

namespace lumbra {

namespace {

struct Symbol {
    const char* name;
    /// Freedesktop icon names to try, best first. The tile layouts have none, and neither has the
    /// pair of displays: the naming's one monitor would not say "another display".
    std::array<const char*, 2> themeNames;
    GlyphPainter glyph;
};

// The lambdas fix the columns and rows, so that each entry can be called with just a painter and a
// side: "rectangle.split.3x1" draws 3 columns in 1 row.
constexpr std::array symbols{
    Symbol{"display.2", {}, &glyphs::twoDisplays},
    Symbol{"pencil", {"document-edit", "edit-rename"}, &glyphs::pencil},
    Symbol{"trash", {"edit-delete"}, &glyphs::trash},
    Symbol{"exclamationmark.triangle.fill", {"dialog-warning"}, &glyphs::warningTriangle},
    Symbol{"rectangle.split.2x2", {}, [](QPainter& p, int side) { glyphs::splitRectangle(p, side, 2, 2); }},
    Symbol{"rectangle.split.3x1", {}, [](QPainter& p, int side) { glyphs::splitRectangle(p, side, 3, 1); }},
    Symbol{"rectangle.split.1x2", {}, [](QPainter& p, int side) { glyphs::splitRectangle(p, side, 1, 2); }},
    Symbol{"square.grid.2x2", {}, [](QPainter& p, int side) { glyphs::squareGrid(p, side, 2, 2, false); }},
    Symbol{"square.grid.3x2", {}, [](QPainter& p, int side) { glyphs::squareGrid(p, side, 3, 2, false); }},
    Symbol{
        "square.grid.4x3.fill", {}, [](QPainter& p, int side) { glyphs::squareGrid(p, side, 4, 3, true); }},
};

// Matches the whole name, case included. The pointer refers to the constant table, so it stays
// valid after the call; null means unknown.
const Symbol* find(const QString& name)
{
    for (const Symbol& symbol : symbols) {
        if (name == QLatin1String(symbol.name))
            return &symbol;
    }
    return nullptr;
}

} // namespace

QIcon SymbolIcons::icon(const QString& name)
{
    const Symbol* symbol = find(name);
    if (!symbol)
        return {};
    // The QIcon takes ownership of the engine.
    QIcon glyph(new GlyphIconEngine(symbol->glyph));
    QStringList themeNames;
    for (const char* themeName : symbol->themeNames) {
        // Unfilled slots of the array are null: "pencil" gives two names, "trash" one and
        // "display.2" none.
        if (themeName)
            themeNames.append(QLatin1String(themeName));
    }
    if (themeNames.isEmpty())
        return glyph;
    // The glyph goes along as the fallback for a theme that has none of the names.
    return QIcon(new ThemedIconEngine(themeNames, glyph));
}

QIcon SymbolIcons::glyph(const QString& name)
{
    const Symbol* symbol = find(name);
    return symbol ? QIcon(new GlyphIconEngine(symbol->glyph)) : QIcon();
}

QIcon SymbolIcons::glyph(const QString& name, const QColor& colour)
{
    const Symbol* symbol = find(name);
    return symbol ? QIcon(new GlyphIconEngine(symbol->glyph, colour)) : QIcon();
}

QString SymbolIcons::tileLayoutSymbol(TileLayout layout)
{
    switch (layout) {
    case TileLayout::Auto:
        return QStringLiteral("rectangle.split.2x2");
    case TileLayout::Horizontal:
        return QStringLiteral("rectangle.split.3x1");
    case TileLayout::Vertical:
        return QStringLiteral("rectangle.split.1x2");
    case TileLayout::Grid2:
        return QStringLiteral("square.grid.2x2");
    case TileLayout::Grid3:
        return QStringLiteral("square.grid.3x2");
    case TileLayout::Grid4:
        return QStringLiteral("square.grid.4x3.fill");
    }
    // Reached by a value outside the cases above, which gets the same picture as Auto.
    return QStringLiteral("rectangle.split.2x2");
}

} // namespace lumbra
