/*
 * Checks a title strip laid over a flat-coloured window by rendering the window, reading its
 * pixels and counting the clicks and presses that arrive. Time comes from a manual clock, so a
 * fade moves on when a test steps it, through fadeTo or stepUntil or directly. Clicks and hovering
 * go through the native window, which lets Qt choose the widget, while drags are sent straight to
 * the strip with explicit global positions. Geometry is in logical units and grabbed images in
 * device pixels, so everything read from an image is scaled by the window's ratio first.
 */
#include "preview/TitleOverlayView.h"

#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QWindow>

#include "ManualAnimationClock.h"

#include <gtest/gtest.h>

using namespace lumbra;
using Button = TitleOverlayView::Button;

namespace {

// Blue lies far above red, so a translucent layer over it keeps a blue tint that the tests can
// measure.
const QColor backdropColour(40, 120, 220);

/// The preview below the strip: one flat colour, and a count of the presses that reach it.
class Backdrop final : public QWidget {
public:
    int presses = 0;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), backdropColour); }
    void mousePressEvent(QMouseEvent* event) override
    {
        // Counts presses the strip let through; tests expect zero while the strip is visible.
        ++presses;
        event->accept();
    }
};

/// Light and nearly grey: the title's strokes, not the coloured buttons or the dark strip.
bool isTitleInk(QRgb pixel)
{
    // Both limits must hold. A pixel of (200, 205, 210) has low 200 and spread 10 and counts as
    // ink; the backdrop's (40, 120, 220) has low 40 and spread 180 and fails both.
    const int low = std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)});
    const int high = std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)});
    return low >= 120 && high - low <= 24;
}

// Unites the one-pixel squares of all ink in the top rows, in device pixels. A united empty QRect
// simply takes on the other one, and without any ink the result stays empty, which callers must
// check before using its edges.
QRect titleInkBounds(const QImage& image, int rows)
{
    QRect bounds;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (isTitleInk(image.pixel(x, y)))
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// One step of a fade; elapsed counts the manual clock's milliseconds from the start of fadeTo, not
// from the start of the test.
struct Sample {
    qint64 elapsed;
    qreal opacity;
};

class TitleOverlayViewTest : public ::testing::Test {
protected:
    TitleOverlayViewTest()
    {
        m_window.resize(320, 180);
        m_overlay.setGeometry(0, 0, 320, TitleOverlayView::stripHeight);
        m_overlay.setTitle(QStringLiteral("Studio — 1920 × 1080"));
        // The counters are indexed close 0, minimize 1, zoom 2. The click test expects
        // TitleOverlayView::buttons to run in this same order.
        m_overlay.onCloseClicked = [this] { ++m_clicks[0]; };
        m_overlay.onMinimizeClicked = [this] { ++m_clicks[1]; };
        m_overlay.onZoomClicked = [this] { ++m_clicks[2]; };
        m_window.show();
    }

    qreal ratio() const { return m_window.devicePixelRatioF(); }
    // One fixed pixel format, so that whole images from different moments can be compared with
    // each other.
    QImage rendered() { return m_window.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    QColor pixelAt(const QImage& image, QPointF point) const
    {
        // At a ratio of 2 the logical point (310, 6) is read at pixel (620, 12).
        return image.pixelColor((point * ratio()).toPoint());
    }
    /// The bare strip: right of the buttons, clear of the title, above the hairline.
    static QPointF stripPoint() { return QPointF(310, 6); }
    /// Inside the close button's face, off the glyph it shows on hover.
    static QPointF closeFacePoint()
    {
        return TitleOverlayView::buttonRect(Button::Close).center() + QPointF(0, -4);
    }
    QImage faceOf(const QImage& image, Button button) const
    {
        const QRectF face = TitleOverlayView::buttonRect(button);
        // toAlignedRect rounds outwards, so with a fractional ratio the pixels at the face's edge
        // are still included.
        return image.copy(QRectF(face.topLeft() * ratio(), face.size() * ratio()).toAlignedRect());
    }

    // Through the window, as the platform delivers them: Qt picks the widget under the pointer.
    QWindow* window() { return m_window.windowHandle(); }
    void clickAt(QPointF point) { QTest::mouseClick(window(), Qt::LeftButton, {}, point.toPoint()); }

    /// Straight to the strip, at a global position; the local one is where the window is now.
    void send(QEvent::Type type, QPointF global, Qt::MouseButton button, Qt::MouseButtons held)
    {
        // The strip sits at the window's origin, so one point serves as the position in the strip
        // and in the window. It is worked out anew for each event because a drag moves the window
        // in between.
        const QPointF local = global - QPointF(m_window.pos());
        QMouseEvent event(type, local, local, global, button, held, Qt::NoModifier);
        QApplication::sendEvent(&m_overlay, &event);
    }

    /// Steps the animation clock, recording the opacity, until it reaches \a target; \a midway sees
    /// each sample.
    std::vector<Sample> fadeTo(qreal target, const std::function<void(qreal)>& midway = {})
    {
        std::vector<Sample> samples;
        const qint64 start = m_clock.elapsed();
        for (;;) {
            // The first sample is taken before the clock moves, so it shows the opacity right
            // after the call that started the fade.
            samples.push_back({m_clock.elapsed() - start, m_overlay.opacity()});
            if (midway)
                midway(m_overlay.opacity());
            // An exact comparison: the fade has to end on the target itself, and coming close to
            // it does not stop the loop.
            if (m_overlay.opacity() == target)
                break;
            // Ends a fade that never arrives with a failure instead of looping forever.
            if (m_clock.elapsed() - start > 2000) {
                ADD_FAILURE() << "stuck at " << m_overlay.opacity();
                break;
            }
            m_clock.advanceBy(step);
        }
        return samples;
    }

    /// Steps the animation clock until \a done holds, for at most two seconds of it.
    bool stepUntil(const std::function<bool()>& done)
    {
        // The condition is tested before each step, so one that holds already costs no time. With
        // steps of 4 ms the loop gives up at i = 501, once 2004 ms have been stepped.
        for (int i = 0; !done(); ++i) {
            if (i * step.count() > 2000)
                return false;
            m_clock.advanceBy(step);
        }
        return true;
    }

    static constexpr std::chrono::milliseconds step{4};

    test::ManualAnimationClock m_clock;
    Backdrop m_window;
    // The overlay is a child of m_window yet also a member. Declared last of the three objects, it
    // is destroyed first and leaves its parent's list of children, so the window does not delete
    // it a second time.
    TitleOverlayView m_overlay{&m_window};
    std::array<int, 3> m_clicks{};
};

} // namespace

TEST_F(TitleOverlayViewTest, HiddenByTheOwnerShowsNothingAtAll)
{
    m_overlay.setChromeVisible(false, false);
    EXPECT_EQ(m_overlay.opacity(), 0.0);
    const QImage image = rendered();
    // Converts the strip's height to device pixels, since the loops below walk the grabbed image.
    const int rows = std::lround(TitleOverlayView::stripHeight * ratio());
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.pixelColor(x, y), backdropColour) << x << "," << y;
    }
}

TEST_F(TitleOverlayViewTest, WithoutAnimationEachChangeIsImmediate)
{
    // Goes through both changes twice, so a state left over from an earlier round would show.
    for (const bool visible : {false, true, false, true}) {
        SCOPED_TRACE(visible);
        m_overlay.setChromeVisible(visible, false);
        EXPECT_EQ(m_overlay.opacity(), visible ? 1.0 : 0.0);
        // Mouse transparency has to follow visibility, or a hidden strip would swallow clicks
        // meant for the preview.
        EXPECT_EQ(m_overlay.testAttribute(Qt::WA_TransparentForMouseEvents), !visible);
        const QImage image = rendered();
        const QColor strip = pixelAt(image, stripPoint());
        const QColor face = pixelAt(image, closeFacePoint());
        if (!visible) {
            EXPECT_EQ(strip, backdropColour);
            EXPECT_EQ(face, backdropColour);
            continue;
        }
        // A dark, translucent strip: darker than the backdrop, yet tinted by it.
        EXPECT_LT(strip.blue(), 110);
        EXPECT_GT(strip.blue(), strip.red());
        // A light, cool grey face on the dark strip.
        EXPECT_GT(face.red(), strip.red() + 60);
        EXPECT_GT(face.blue(), face.red());
    }
}

TEST_F(TitleOverlayViewTest, FadesStripAndButtonsTogetherOverTheDurationEitherWay)
{
    for (const bool visible : {true, false}) {
        SCOPED_TRACE(visible ? "in" : "out");
        // The two ends, as painted.
        m_overlay.setChromeVisible(visible, false);
        // Both reference images come from calls without animation; the second of these also leaves
        // the overlay in the state from which the fade below starts.
        const QImage end = rendered();
        m_overlay.setChromeVisible(!visible, false);
        const QImage start = rendered();

        m_overlay.setChromeVisible(visible, true);
        // Starting the fade must not change the opacity by itself: the clock has not moved yet.
        EXPECT_EQ(m_overlay.opacity(), visible ? 0.0 : 1.0);
        bool paintedMidway = false;
        const std::vector<Sample> samples = fadeTo(visible ? 1 : 0, [&](qreal opacity) {
            // Renders once, at the first sample between 0.1 and 0.9. Nearer the ends, rounding to
            // 8-bit channels could make the pixel equal to one end and break the strict
            // comparisons.
            if (paintedMidway || opacity < 0.1 || opacity > 0.9)
                return;
            paintedMidway = true;
            // Strip and button have both left the one end and not yet reached the other.
            const QImage image = rendered();
            for (const QPointF point : {stripPoint(), closeFacePoint()}) {
                const int from = pixelAt(start, point).blue();
                const int to = pixelAt(end, point).blue();
                // Which end is brighter depends on the direction: the strip's blue falls on the
                // way in and rises on the way out.
                const int low = std::min(from, to);
                const int high = std::max(from, to);
                EXPECT_GT(pixelAt(image, point).blue(), low) << point.x();
                EXPECT_LT(pixelAt(image, point).blue(), high) << point.x();
            }
        });
        EXPECT_TRUE(paintedMidway);
        ASSERT_FALSE(samples.empty());
        // Not before the duration is up, nor long after it, and steadily one way.
        EXPECT_GE(samples.back().elapsed, TitleOverlayView::fadeMilliseconds);
        // The clock moves in steps of 4 ms, so the end may be noticed late; two steps allow 8 ms.
        EXPECT_LE(samples.back().elapsed, TitleOverlayView::fadeMilliseconds + 2 * step.count());
        for (std::size_t i = 1; i < samples.size(); ++i) {
            if (visible)
                EXPECT_GE(samples[i].opacity, samples[i - 1].opacity);
            else
                EXPECT_LE(samples[i].opacity, samples[i - 1].opacity);
        }
        // After the fade the window must match, pixel for pixel, what the call without animation
        // painted.
        EXPECT_EQ(rendered(), end);
        EXPECT_EQ(m_overlay.testAttribute(Qt::WA_TransparentForMouseEvents), !visible);
    }
}

TEST_F(TitleOverlayViewTest, NewCallReplacesARunningFade)
{
    m_overlay.setChromeVisible(false, false);
    m_overlay.setChromeVisible(true, true);
    ASSERT_TRUE(stepUntil([&] { return m_overlay.opacity() >= 0.3; }));
    // The opacity may have passed 0.3 within the last step, so the actual value is kept for
    // comparison. It must still be below 1, or there would be no running fade to replace.
    const qreal reached = m_overlay.opacity();
    ASSERT_LT(reached, 1.0);

    // Turned back midway: down from where it was, never up to full first.
    m_overlay.setChromeVisible(false, true);
    const std::vector<Sample> samples = fadeTo(0);
    ASSERT_FALSE(samples.empty());
    // This sample precedes any step, so it would catch a jump upwards at the moment of turning
    // back.
    EXPECT_LE(samples.front().opacity, reached);
    for (std::size_t i = 1; i < samples.size(); ++i)
        EXPECT_LE(samples[i].opacity, samples[i - 1].opacity);

    // Hidden at once midway: the fade in does not carry on.
    m_overlay.setChromeVisible(true, true);
    ASSERT_TRUE(stepUntil([&] { return m_overlay.opacity() >= 0.3; }));
    m_overlay.setChromeVisible(false, false);
    EXPECT_EQ(m_overlay.opacity(), 0.0);
    // Runs the clock for twice the fade's length, long enough for an abandoned fade in to show
    // itself if it were still running.
    for (int i = 0; i * step.count() < 2 * TitleOverlayView::fadeMilliseconds; ++i)
        m_clock.advanceBy(step);
    EXPECT_EQ(m_overlay.opacity(), 0.0);
    EXPECT_EQ(pixelAt(rendered(), stripPoint()), backdropColour);
}

TEST_F(TitleOverlayViewTest, TitleIsCentredAndShortenedInTheMiddleBetweenTheMargins)
{
    EXPECT_EQ(m_overlay.font().pointSizeF(), TitleOverlayView::titlePointSize);
    EXPECT_EQ(m_overlay.font().weight(), QFont::DemiBold);

    const QString longTitle =
        QStringLiteral("Left Monitor of the Studio Editing Suite Upstairs — 3840 × 2160");
    struct Case {
        QString title;
        int width;
        // Whether the title is expected to lose its middle at this width.
        bool shortened;
    };
    // Wide enough for the whole long title, with a little to spare.
    const int roomy =
        m_overlay.fontMetrics().horizontalAdvance(longTitle) + 2 * TitleOverlayView::titleMargin + 8;
    // The same long title fits once the strip is widened, so it is shortened anew on resize.
    const Case cases[] = {{QStringLiteral("Studio — 1920 × 1080"), 400, false},
                          {longTitle, 320, true},
                          {longTitle, roomy, false},
                          {longTitle, 400, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        m_window.resize(c.width, 180);
        m_overlay.setGeometry(0, 0, c.width, TitleOverlayView::stripHeight);
        // The last three cases pass the same title at three widths, so the shown text has to
        // follow the width and not just a change of title.
        m_overlay.setTitle(c.title);
        // title gives back the full text whatever the width; shownTitle gives the text as it fits.
        EXPECT_EQ(m_overlay.title(), c.title);

        const QString shown = m_overlay.shownTitle();
        if (c.shortened) {
            EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
            // Four characters survive at either end, which places the ellipsis inside the text and
            // keeps the size at the end of a long title readable.
            EXPECT_TRUE(shown.startsWith(c.title.left(4))) << shown.toStdString();
            EXPECT_TRUE(shown.endsWith(c.title.right(4))) << shown.toStdString();
            EXPECT_LT(shown.size(), c.title.size());
        } else {
            EXPECT_EQ(shown.toStdString(), c.title.toStdString());
        }

        const QImage image = rendered();
        const QRect ink = titleInkBounds(image, std::lround(TitleOverlayView::stripHeight * ratio()));
        ASSERT_FALSE(ink.isEmpty());
        const double margin = TitleOverlayView::titleMargin * ratio();
        EXPECT_GE(ink.left(), margin);
        EXPECT_LE(ink.right(), image.width() - 1 - margin);
        // For centred ink the left and right edges add up to the last column: in an image 400
        // wide, ink from 100 to 299 gives 399. A tolerance of 4 on the sum lets the centre be 2
        // logical units off, leaving room for the uneven space around glyphs.
        EXPECT_NEAR(ink.left() + ink.right(), image.width() - 1, 4 * ratio());
        EXPECT_NEAR(ink.top() + ink.bottom(), std::lround(TitleOverlayView::stripHeight * ratio()) - 1,
                    4 * ratio());
        if (c.shortened) { // it uses the room it has
            EXPECT_GT(ink.width(), 0.8 * (image.width() - 2 * margin));
        }
    }
}

TEST_F(TitleOverlayViewTest, EachButtonClickCallsItsOwnCallbackOnly)
{
    for (std::size_t i = 0; i < TitleOverlayView::buttons.size(); ++i) {
        SCOPED_TRACE(i);
        // Cleared for each button, so the comparison of the whole array also catches a callback
        // called for the wrong button.
        m_clicks = {};
        clickAt(TitleOverlayView::buttonRect(TitleOverlayView::buttons[i]).center());
        std::array<int, 3> expected{};
        expected[i] = 1;
        EXPECT_EQ(m_clicks, expected);
    }
    // A press on one button released off it is no click, and a release on another is none either.
    m_clicks = {};
    // The first pair releases on the bare strip, the second on the zoom button. Neither the button
    // pressed nor the one under the release may report a click.
    QTest::mousePress(window(), Qt::LeftButton, {},
                      TitleOverlayView::buttonRect(Button::Close).center().toPoint());
    QTest::mouseRelease(window(), Qt::LeftButton, {}, stripPoint().toPoint());
    QTest::mousePress(window(), Qt::LeftButton, {},
                      TitleOverlayView::buttonRect(Button::Close).center().toPoint());
    QTest::mouseRelease(window(), Qt::LeftButton, {},
                        TitleOverlayView::buttonRect(Button::Zoom).center().toPoint());
    EXPECT_EQ(m_clicks, (std::array<int, 3>{}));
    EXPECT_EQ(m_window.presses, 0); // the strip kept them all

    // Unset callbacks make the click do nothing.
    m_overlay.onCloseClicked = nullptr;
    // The close button's callback is cleared as well, so the loop clicks three buttons with
    // nothing to call; the presses must still stop at the strip.
    m_overlay.onMinimizeClicked = nullptr;
    m_overlay.onZoomClicked = nullptr;
    for (const Button button : TitleOverlayView::buttons)
        clickAt(TitleOverlayView::buttonRect(button).center());
    EXPECT_EQ(m_window.presses, 0);
}

TEST_F(TitleOverlayViewTest, ClicksPassThroughTheStripWhileItIsTransparent)
{
    m_overlay.setChromeVisible(false, false);
    for (const Button button : TitleOverlayView::buttons)
        clickAt(TitleOverlayView::buttonRect(button).center());
    clickAt(stripPoint());
    EXPECT_EQ(m_clicks, (std::array<int, 3>{}));
    // Three buttons and the bare strip give four presses, each received by the backdrop.
    EXPECT_EQ(m_window.presses, 4);

    m_overlay.setChromeVisible(true, false);
    clickAt(TitleOverlayView::buttonRect(Button::Close).center());
    EXPECT_EQ(m_clicks, (std::array<int, 3>{1, 0, 0}));
    // Still four: once the strip is visible again, it takes the press itself.
    EXPECT_EQ(m_window.presses, 4);
}

TEST_F(TitleOverlayViewTest, HoverHighlightsOnlyTheButtonUnderThePointer)
{
    const QPointF away(200, 150); // on the backdrop
    // Moves the pointer off the strip first, so the reference image holds no highlight.
    QTest::mouseMove(window(), away.toPoint());
    const QImage plain = rendered();
    for (const Button hovered : TitleOverlayView::buttons) {
        SCOPED_TRACE(static_cast<int>(hovered));
        // The pointer goes from one button straight to the next, so the previous one must also
        // drop its highlight to match the plain image.
        QTest::mouseMove(window(), TitleOverlayView::buttonRect(hovered).center().toPoint());
        const QImage image = rendered();
        for (const Button button : TitleOverlayView::buttons) {
            if (button == hovered)
                EXPECT_NE(faceOf(image, button), faceOf(plain, button));
            else
                EXPECT_EQ(faceOf(image, button), faceOf(plain, button));
        }
    }
    QTest::mouseMove(window(), stripPoint().toPoint());
    EXPECT_EQ(rendered(), plain);
}

TEST_F(TitleOverlayViewTest, DragOnTheStripMovesTheWindowByHandWhereThePlatformRefuses)
{
    struct Case {
        const char* name;
        // Relative to the strip, which is also relative to the window; the loop adds the window's
        // origin to make it global.
        QPointF press;
        bool moves;
    };
    const Case cases[] = {{"middle of the title", QPointF(160, 14), true},
                          {"right end", stripPoint(), true},
                          {"between the buttons", QPointF(24, 4), true},
                          {"close button", TitleOverlayView::buttonRect(Button::Close).center(), false},
                          {"zoom button", TitleOverlayView::buttonRect(Button::Zoom).center(), false}};
    (void)m_window.winId(); // a real platform window, whose system move the offscreen platform refuses
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint origin(100, 100);
        m_window.move(origin);
        const QPointF press = c.press + QPointF(origin);
        send(QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
        // A move of one unit each way has to count as an unsteady click, not as a drag.
        send(QEvent::MouseMove, press + QPointF(1, 1), Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(m_window.pos(), origin); // within the threshold
        // Once the threshold is passed, the window moves by the full distance from the press, with
        // nothing taken off for the threshold: from (100, 100) to (130, 120).
        send(QEvent::MouseMove, press + QPointF(30, 20), Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(m_window.pos(), c.moves ? origin + QPoint(30, 20) : origin);
        // Measured from the press again and not from the last move, so the window lands at (90,
        // 140). Adding the offsets up would give (120, 160).
        send(QEvent::MouseMove, press + QPointF(-10, 40), Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(m_window.pos(), c.moves ? origin + QPoint(-10, 40) : origin);
        const QPoint settled = m_window.pos();
        send(QEvent::MouseButtonRelease, press + QPointF(-10, 40), Qt::LeftButton, Qt::NoButton);
        // No button is held any more, so this move must leave the window where the drag ended.
        send(QEvent::MouseMove, press + QPointF(50, 50), Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(m_window.pos(), settled);
        // The releases for the two button cases fall off the button, so they count as no click
        // either.
        EXPECT_EQ(m_clicks, (std::array<int, 3>{}));
    }
}
