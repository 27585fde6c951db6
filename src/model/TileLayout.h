#pragma once

#include <array>
#include <optional>

#include <QString>

namespace lumbra {

/// How previews are arranged when they are tiled; stored by its raw name.
enum class TileLayout { Auto, Horizontal, Vertical, Grid2, Grid3, Grid4 };

/// Every layout, in the order menus list them.
inline constexpr std::array<TileLayout, 6> allTileLayouts{TileLayout::Auto,     TileLayout::Horizontal,
                                                          TileLayout::Vertical, TileLayout::Grid2,
                                                          TileLayout::Grid3,    TileLayout::Grid4};

/// The stored name: "auto", "horizontal", "vertical", "grid2", "grid3" or "grid4".
QString rawName(TileLayout layout);

/// The layout whose raw name is exactly \a name (case-sensitive), if any.
std::optional<TileLayout> tileLayoutFromRawName(const QString& name);

/// The title shown to the user, translated where a translation exists.
QString title(TileLayout layout);

} // namespace lumbra
