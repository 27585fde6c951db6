/*
 * Checks the frames that tilePreviews gives the windows, both when it fits them to the screen and
 * when it keeps their sizes. Each test restores displays through make, disturbs some previews by
 * zooming, closing, moving or full screen, tiles, and compares exact geometry or limits. A layout
 * passed to tilePreviews is also looked for in the store, as it has to be remembered.
 */
#include "manager/PreviewTiling.h"
#include "capture/DisplayPreviewView.h"
#include "manager/TileGeometry.h"
#include "model/SettingsKeys.h"
#include "preview/PreviewWindow.h"

#include "PreviewManagerFixture.h"

#include <gtest/gtest.h>

// Tiling on a desktop of two screens, through the manager that holds the layout.

using namespace lumbra;
using lumbra::test::record;
using lumbra::test::screenNamed;

namespace {

using PreviewTilingTest = test::PreviewManagerFixture;

} // namespace

// Fitted tiling on the 1440 × 875 primary screen: a preview in full screen is restored first, a
// zoomed one fitted again, and a given layout is kept.
TEST_F(PreviewTilingTest, FittedTilingRestoresFullScreenAndStoresTheLayout)
{
    DisplayManager& m = make({record("A", 1), record("B", 2), record("C", 3)});
    previewAt(1).enterFullScreen(screenNamed(QStringLiteral("Side")));
    previewAt(2).previewView().showActualPixels();
    // Makes sure the preview really starts out zoomed; otherwise the check after tiling would
    // prove nothing.
    ASSERT_TRUE(previewAt(2).previewView().isZoomed());
    m.tilePreviews();
    EXPECT_FALSE(previewAt(2).previewView().isZoomed());
    // Two columns with 8 at the edges and 2 between: (1440 − 16 − 2) / 2 = 711 wide, and 400 high
    // at 16:9. Two rows take 802, and half of the remaining 73 gives the top, 37.
    EXPECT_EQ(previewAt(0).window().geometry(), QRect(8, 37, 711, 400));
    EXPECT_EQ(previewAt(1).window().geometry(), QRect(721, 37, 711, 400));
    EXPECT_EQ(previewAt(2).window().geometry(), QRect(8, 439, 711, 400));
    EXPECT_FALSE(previewAt(1).isInFullScreen());
    EXPECT_EQ(previewAt(1).level(), StackingLevel::KeptOnTop);
    EXPECT_FALSE(m.isPropagatingResize());

    m.tilePreviews(TileLayout::Horizontal);
    EXPECT_EQ(m.tileLayout(), TileLayout::Horizontal);
    EXPECT_EQ(m.store().text(SettingsKeys::tileLayout), QStringLiteral("horizontal"));
    // An equal top edge means a single row; in the tiling before, this preview was in the second
    // one.
    EXPECT_EQ(previewAt(2).window().geometry().y(), previewAt(0).window().geometry().y());
}

// Beside a main window on the 1440 × 875 primary screen; over it when the screen has no room.
TEST_F(PreviewTilingTest, FittedTilingLeavesTheMainWindowFreeWhereTheScreenHasRoom)
{
    DisplayManager& m = make({record("A", 1), record("B", 2), record("C", 3)});
    QWidget main;
    main.setGeometry(20, 30, 420, 700);
    main.show();
    m.setMainWindow(&main);
    m.tilePreviews();
    for (std::size_t j = 0; j < 3; ++j) {
        const QRect frame = previewAt(j).window().geometry();
        EXPECT_FALSE(frame.intersects(main.frameGeometry())) << j;
        EXPECT_TRUE(QRect(0, 0, 1440, 875).contains(frame)) << j;
        EXPECT_GE(frame.width(), TileGeometry::minimumBesideWidth) << j;
    }

    // The main window now fills the screen and leaves no room beside it, so the frames are those
    // of tiling without a main window.
    main.setGeometry(0, 0, 1440, 875);
    m.tilePreviews();
    EXPECT_EQ(previewAt(0).window().geometry(), QRect(8, 37, 711, 400));
    EXPECT_EQ(previewAt(2).window().geometry(), QRect(8, 439, 711, 400));
}

TEST_F(PreviewTilingTest, TilingOpensClosedPreviewsAndStoresALayoutEvenWithoutDisplays)
{
    DisplayManager& m = make({record("A", 1), record("B", 2)});
    previewAt(0).window().close();
    ASSERT_EQ(m.previewCount(), 1u);
    m.tilePreviews(TileLayout::Vertical);
    ASSERT_EQ(m.previewCount(), 2u);
    // Here the height sets the limit: (875 − 16 − 2) / 2 is about 429, which gives a width of 762
    // at 16:9, centred at (1440 − 762) / 2 = 339.
    EXPECT_EQ(previewAt(0).window().geometry(), QRect(339, 8, 762, 429));
    EXPECT_EQ(previewAt(1).window().geometry(), QRect(339, 439, 762, 429));

    // The later display goes first, so that index 0 is still valid for the second removal.
    m.removeDisplay(*m.displays()[1]);
    m.removeDisplay(*m.displays()[0]);
    m.tilePreviews(TileLayout::Grid3);
    EXPECT_EQ(m.store().text(SettingsKeys::tileLayout), QStringLiteral("grid3"));
}

// Sizes kept, anchored on the last active preview, else on the first.
TEST_F(PreviewTilingTest, KeepingSizesAnchorsOnTheLastActivePreview)
{
    DisplayManager& m = make({record("A", 1), record("B", 2), record("C", 3, 1080, 1920)});
    m.setTileKeepsSize(true);
    previewAt(1).window().setFrame(QRect(700, 215, 640, 360));
    m.noteActivePreview(previewAt(1));
    previewAt(0).previewView().showActualPixels();
    ASSERT_TRUE(previewAt(0).previewView().isZoomed());
    m.tilePreviews();
    EXPECT_FALSE(previewAt(0).previewView().isZoomed());
    // The anchor stays at (700, 215) and the others are set around it with gaps of 2: the first at
    // 700 − 2 − 480 = 218, the third below the row at 215 + 360 + 2 = 577. The third ends at 1430,
    // past the screen's 875, because kept sizes are not shrunk to fit.
    EXPECT_EQ(previewAt(0).window().geometry(), QRect(218, 215, 480, 270));
    EXPECT_EQ(previewAt(1).window().geometry(), QRect(700, 215, 640, 360));
    EXPECT_EQ(previewAt(2).window().geometry(), QRect(218, 577, 480, 853));

    // With no last active preview the first one is the anchor. The second starts at 100 + 480 + 2
    // = 582, and the next row at 50 + 360 + 2 = 412, below the taller of the two.
    m.setLastActivePreviewID(std::nullopt);
    previewAt(0).window().setFrame(QRect(100, 50, 480, 270));
    m.tilePreviews();
    EXPECT_EQ(previewAt(1).window().geometry().topLeft(), QPoint(582, 50));
    EXPECT_EQ(previewAt(2).window().geometry().topLeft(), QPoint(100, 412));
}
