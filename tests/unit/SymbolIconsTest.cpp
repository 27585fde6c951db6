/*
 * Checks which picture SymbolIcons gives for a symbol name: the icon of the current theme where
 * one applies, otherwise a glyph drawn in palette colours. Icons are rendered to images and
 * compared by pixels, either with a theme's solid colour or with the glyph itself. Theme settings
 * and palette belong to the whole process, so IconTheme and ScopedPalette change them for one
 * scope and then put them back; a picture has to be rendered while its guard is still alive.
 */
#include "ui/SymbolIcons.h"

#include <set>
#include <utility>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lumbra;

namespace {

/// Every symbol the UI asks for.
const QStringList uiSymbols = {"display.2",
                               "pencil",
                               "trash",
                               "exclamationmark.triangle.fill",
                               "rectangle.split.2x2",
                               "rectangle.split.3x1",
                               "rectangle.split.1x2",
                               "square.grid.2x2",
                               "square.grid.3x2",
                               "square.grid.4x3.fill"};

// Size is in logical pixels: 16 at ratio 2 gives a 32 × 32 image. The fixed format matters because
// QImage equality also compares formats.
QImage render(const QIcon& icon, int size, qreal ratio = 1.0, QIcon::Mode mode = QIcon::Normal)
{
    return icon.pixmap(QSize(size, size), ratio, mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

/// The colours of the image's fully opaque pixels.
std::set<QRgb> opaqueColors(const QImage& image)
{
    // Smoothed edges are partly transparent and are left out, so a glyph drawn in one colour
    // yields a set of one, and a blank image an empty set.
    std::set<QRgb> colors;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) == 255)
                colors.insert(image.pixel(x, y));
        }
    }
    return colors;
}

/// Makes an icon theme of solid-colour 16-pixel icons the current theme, and the only place
/// themed icons come from, for as long as it lives. Each theme gets a name of its own, so that
/// no icon looked up in an earlier one is reused.
class IconTheme {
public:
    // The initialisers save the old settings before the body replaces them. The icons are plain
    // PNG files in a temporary directory, described by an index.theme as the icon theme
    // specification asks.
    explicit IconTheme(const std::vector<std::pair<QString, QColor>>& icons = {})
        : m_searchPaths(QIcon::themeSearchPaths()), m_fallbackPaths(QIcon::fallbackSearchPaths()),
          m_themeName(QIcon::themeName())
    {
        const QString name = QStringLiteral("lumbra-test-") + QFileInfo(m_dir.path()).fileName();
        QDir theme(m_dir.filePath(name));
        theme.mkpath(QStringLiteral("16x16/actions"));
        QFile index(theme.filePath(QStringLiteral("index.theme")));
        index.open(QIODevice::WriteOnly);
        index.write("[Icon Theme]\nName=Test\nDirectories=16x16/actions\n\n"
                    "[16x16/actions]\nSize=16\nType=Fixed\n");
        // Closing flushes the buffered text, so the index is on disk before the theme becomes
        // current.
        index.close();
        for (const auto& [iconName, color] : icons) {
            QImage image(16, 16, QImage::Format_ARGB32);
            image.fill(color);
            image.save(theme.filePath(QStringLiteral("16x16/actions/%1.png").arg(iconName)));
        }
        QIcon::setThemeSearchPaths({m_dir.path()});
        QIcon::setFallbackSearchPaths({});
        QIcon::setThemeName(name);
    }

    // Runs before the members are destroyed, so Qt no longer points at the directory when
    // QTemporaryDir deletes it.
    ~IconTheme()
    {
        QIcon::setThemeName(m_themeName);
        QIcon::setFallbackSearchPaths(m_fallbackPaths);
        QIcon::setThemeSearchPaths(m_searchPaths);
    }

private:
    QTemporaryDir m_dir;
    QStringList m_searchPaths;
    QStringList m_fallbackPaths;
    QString m_themeName;
};

/// Sets the application palette for as long as it lives.
class ScopedPalette {
public:
    explicit ScopedPalette(const QPalette& palette) : m_previous(QApplication::palette())
    {
        QApplication::setPalette(palette);
    }
    ~ScopedPalette() { QApplication::setPalette(m_previous); }

private:
    QPalette m_previous;
};

} // namespace

TEST(SymbolIcons, EachTileLayoutHasItsSymbol)
{
    // The split names count columns before rows: Horizontal, a single row, is 3x1, and Vertical, a
    // single column, is 1x2.
    const std::vector<std::pair<TileLayout, QString>> expected = {
        {TileLayout::Auto, "rectangle.split.2x2"},     {TileLayout::Horizontal, "rectangle.split.3x1"},
        {TileLayout::Vertical, "rectangle.split.1x2"}, {TileLayout::Grid2, "square.grid.2x2"},
        {TileLayout::Grid3, "square.grid.3x2"},        {TileLayout::Grid4, "square.grid.4x3.fill"}};
    for (const auto& [layout, symbol] : expected)
        EXPECT_EQ(SymbolIcons::tileLayoutSymbol(layout), symbol) << rawName(layout).toStdString();
}

TEST(SymbolIcons, WithoutThemeIconsEverySymbolIsItsGlyphAtEverySize)
{
    // Has to live to the end of the test, since the theme is looked up when an icon is drawn, not
    // when it is made.
    const IconTheme emptyTheme;
    for (const QString& symbol : uiSymbols) {
        SCOPED_TRACE(symbol.toStdString());
        const QIcon icon = SymbolIcons::icon(symbol);
        ASSERT_FALSE(icon.isNull());
        for (const int size : {16, 22, 32, 48}) {
            for (const qreal ratio : {1.0, 2.0}) {
                SCOPED_TRACE(testing::Message() << size << " px at ratio " << ratio);
                const QPixmap pixmap = icon.pixmap(QSize(size, size), ratio);
                // At ratio 2 a 16-pixel icon has 32 × 32 device pixels but still measures 16 × 16
                // in logical ones.
                EXPECT_EQ(pixmap.size(), QSize(size, size) * ratio);
                EXPECT_EQ(pixmap.deviceIndependentSize(), QSizeF(size, size));
                const QImage image = render(icon, size, ratio);
                // Without this check two blank images would pass the comparison below.
                EXPECT_FALSE(opaqueColors(image).empty());
                EXPECT_EQ(image, render(SymbolIcons::glyph(symbol), size, ratio));
            }
        }
    }
}

TEST(SymbolIcons, ThemeIconsComeFirstAndTileLayoutsAndTheDisplayPairAreAlwaysGlyphs)
{
    // Four distinct colours tell which theme icon was drawn. The theme offers video-display too,
    // yet display.2 has to stay a glyph.
    const QColor display(200, 0, 0), rename(0, 200, 0), remove(0, 0, 200), warning(200, 200, 0);
    const IconTheme theme({{"video-display", display},
                           {"edit-rename", rename},
                           {"edit-delete", remove},
                           {"dialog-warning", warning}});
    const std::vector<std::pair<QString, QColor>> themed = {
        {"pencil", rename}, {"trash", remove}, {"exclamationmark.triangle.fill", warning}};
    // The theme's icons are one solid colour, so the pixel in the middle is enough to recognise
    // them.
    for (const auto& [symbol, color] : themed)
        EXPECT_EQ(render(SymbolIcons::icon(symbol), 16).pixel(8, 8), color.rgb()) << symbol.toStdString();
    QStringList glyphsOnly = {QStringLiteral("display.2")};
    for (TileLayout layout : allTileLayouts)
        glyphsOnly.append(SymbolIcons::tileLayoutSymbol(layout));
    for (const QString& symbol : glyphsOnly) {
        EXPECT_EQ(render(SymbolIcons::icon(symbol), 16), render(SymbolIcons::glyph(symbol), 16))
            << symbol.toStdString();
    }
}

TEST(SymbolIcons, TheThemeIsAskedWhenTheIconIsFirstDrawn)
{
    // Made before the theme has the icon, drawn after: what it shows is the theme's icon then.
    const QIcon before = SymbolIcons::icon(QStringLiteral("pencil"));
    const QColor rename(0, 200, 0);
    const IconTheme theme({{"edit-rename", rename}});
    EXPECT_EQ(render(before, 16).pixel(8, 8), rename.rgb());
}

TEST(SymbolIcons, FirstThemeNameThatExistsWins)
{
    const QColor edit(10, 120, 200);
    // Both names that can stand for the pencil exist here, and document-edit has to win. The tests
    // above, with edit-rename alone, cover the step to the second name.
    const IconTheme theme({{"document-edit", edit}, {"edit-rename", Qt::red}});
    EXPECT_EQ(render(SymbolIcons::icon("pencil"), 16).pixel(8, 8), edit.rgb());
}

TEST(SymbolIcons, UnknownSymbolsHaveNoIcon)
{
    // An unknown name gives a null icon, which a caller can detect, rather than a substitute
    // picture.
    EXPECT_TRUE(SymbolIcons::icon("rectangle.split.5x5").isNull());
    EXPECT_TRUE(SymbolIcons::glyph("").isNull());
}

TEST(SymbolIcons, TileLayoutGlyphsDifferFromEachOtherAtEverySize)
{
    for (const int size : {16, 22, 32, 48}) {
        std::vector<QImage> images;
        for (TileLayout layout : allTileLayouts)
            images.push_back(render(SymbolIcons::glyph(SymbolIcons::tileLayoutSymbol(layout)), size));
        // Starting b after a compares each pair once: six layouts make 15 pairs per size. The
        // images are in the order of allTileLayouts, so the same index names the layout in the
        // message.
        for (std::size_t a = 0; a < images.size(); ++a) {
            for (std::size_t b = a + 1; b < images.size(); ++b)
                EXPECT_NE(images[a], images[b]) << size << " px: " << rawName(allTileLayouts[a]).toStdString()
                                                << " and " << rawName(allTileLayouts[b]).toStdString();
        }
    }
}

TEST(SymbolIcons, GlyphsTakeTheirColourFromThePaletteForEachMode)
{
    QPalette palette = QApplication::palette();
    // Three different colours reveal a glyph that takes the wrong role or group. Normal and Active
    // share the active WindowText, Disabled has its own, and Selected uses HighlightedText.
    palette.setColor(QPalette::Active, QPalette::WindowText, QColor(250, 240, 10));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(90, 90, 90));
    palette.setColor(QPalette::Active, QPalette::HighlightedText, QColor(20, 200, 250));
    const ScopedPalette scoped(palette);
    const std::vector<std::pair<QIcon::Mode, QColor>> modes = {{QIcon::Normal, QColor(250, 240, 10)},
                                                               {QIcon::Active, QColor(250, 240, 10)},
                                                               {QIcon::Disabled, QColor(90, 90, 90)},
                                                               {QIcon::Selected, QColor(20, 200, 250)}};
    for (const QString& symbol : uiSymbols) {
        for (const auto& [mode, color] : modes) {
            // The set must hold exactly the expected colour, so a single opaque pixel of another
            // colour fails.
            EXPECT_EQ(opaqueColors(render(SymbolIcons::glyph(symbol), 32, 1.0, mode)),
                      std::set<QRgb>{color.rgb()})
                << symbol.toStdString() << " in mode " << mode;
            // A colour of its own replaces the text colour only where the glyph is enabled.
            const QColor own = mode == QIcon::Normal || mode == QIcon::Active ? QColor(215, 0, 21) : color;
            // With the red of its own, the glyph is still expected in (90, 90, 90) when disabled
            // and in (20, 200, 250) when selected.
            EXPECT_EQ(opaqueColors(render(SymbolIcons::glyph(symbol, QColor(215, 0, 21)), 32, 1.0, mode)),
                      std::set<QRgb>{own.rgb()})
                << symbol.toStdString() << " in its own colour in mode " << mode;
        }
    }
}

TEST(SymbolIcons, PaintingOnAHighDensityImageDrawsAtItsDevicePixels)
{
    for (const QString& symbol : uiSymbols) {
        const QIcon glyph = SymbolIcons::glyph(symbol);
        // At ratio 2 these 64 × 64 pixels are 32 × 32 logical ones, so the paint call below covers
        // the image. A glyph drawn at 32 pixels and scaled up would differ from the one rendered
        // at 64.
        QImage target(64, 64, QImage::Format_ARGB32);
        target.setDevicePixelRatio(2.0);
        // A new QImage has undefined contents, so it is cleared before anything is compared.
        target.fill(Qt::transparent);
        QPainter painter(&target);
        glyph.paint(&painter, QRect(0, 0, 32, 32));
        // Painting has to be finished before the image is changed and read.
        painter.end();
        target.setDevicePixelRatio(1.0);
        EXPECT_EQ(target, render(glyph, 64)) << symbol.toStdString();
    }
}
