/*
 * Pins the raw names and menu titles of the tile layouts, walking allTileLayouts so that a layout
 * added there joins the round trip and needs a title here.
 */
#include "model/TileLayout.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace lumbra;

TEST(TileLayout, RawNamesRoundTripAndOnlyExactNamesMatch)
{
    for (TileLayout layout : allTileLayouts)
        EXPECT_EQ(tileLayoutFromRawName(rawName(layout)), layout);
    EXPECT_EQ(rawName(TileLayout::Grid3), QStringLiteral("grid3"));
    // Case matters: "grid3" finds the layout, "Grid3" finds nothing.
    EXPECT_FALSE(tileLayoutFromRawName(QStringLiteral("Grid3")));
    EXPECT_FALSE(tileLayoutFromRawName(QStringLiteral("grid5")));
    EXPECT_FALSE(tileLayoutFromRawName(QString()));
}

TEST(TileLayout, TitlesInMenuOrder)
{
    const QStringList expected = {
        "Auto",           "Side by Side (1 Row)", "Stacked (1 Column)", "Grid: 2 Columns", "Grid: 3 Columns",
        "Grid: 4 Columns"};
    QStringList titles;
    for (TileLayout layout : allTileLayouts)
        titles << title(layout);
    EXPECT_EQ(titles, expected);
}
