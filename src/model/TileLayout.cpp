/*
 * Turns a tile layout into a fixed text for storage and a translated title for display, and finds
 * the layout that a stored text names. The lookup runs rawName() over allTileLayouts instead of
 * keeping a second table, so both directions agree, but a layout left out of that array would not
 * be found.
 */
#include "model/TileLayout.h"

#include <QCoreApplication>

namespace lumbra {

QString rawName(TileLayout layout)
{
    switch (layout) {
    case TileLayout::Auto:
        return QStringLiteral("auto");
    case TileLayout::Horizontal:
        return QStringLiteral("horizontal");
    case TileLayout::Vertical:
        return QStringLiteral("vertical");
    case TileLayout::Grid2:
        return QStringLiteral("grid2");
    case TileLayout::Grid3:
        return QStringLiteral("grid3");
    case TileLayout::Grid4:
        return QStringLiteral("grid4");
    }
    // Reached when the value matches no enumerator, such as a number cast to the type; it is then
    // stored like Auto.
    return QStringLiteral("auto");
}

std::optional<TileLayout> tileLayoutFromRawName(const QString& name)
{
    // "grid3" matches on the fifth pass; "Grid3" or an empty text matches none.
    for (TileLayout layout : allTileLayouts) {
        if (rawName(layout) == name)
            return layout;
    }
    return std::nullopt;
}

QString title(TileLayout layout)
{
    switch (layout) {
    case TileLayout::Auto:
        return QCoreApplication::translate("TileLayout", "Auto");
    case TileLayout::Horizontal:
        return QCoreApplication::translate("TileLayout", "Side by Side (1 Row)");
    case TileLayout::Vertical:
        return QCoreApplication::translate("TileLayout", "Stacked (1 Column)");
    case TileLayout::Grid2:
        return QCoreApplication::translate("TileLayout", "Grid: 2 Columns");
    case TileLayout::Grid3:
        return QCoreApplication::translate("TileLayout", "Grid: 3 Columns");
    case TileLayout::Grid4:
        return QCoreApplication::translate("TileLayout", "Grid: 4 Columns");
    }
    return {};
}

} // namespace lumbra
