/*
 * Drives a real DisplayPreviewView with synthetic Qt events and checks what it paints, reports and
 * asks of the capture. The fixture builds the view on a scheduler, capture service and wake
 * notifier that the tests control, so scheduled work runs only when a test calls runPending() or
 * advance(). Tests that need a picture call streaming() first, then hand frames to the stream it
 * returns and read the result back as an image. Events go straight to the view through
 * QApplication::sendEvent, which returns after the handler has run, so most checks need no
 * waiting. Images are in device pixels while widget geometry is in points, so ratio() converts
 * between them.
 */
#include "capture/DisplayPreviewView.h"
#include "capture/WindowMoveGesture.h"

#include "FakeVirtualDisplayService.h"
#include "FakeWakeNotifier.h"
#include "ManualScheduler.h"
#include "ScriptedCaptureService.h"

#include <cmath>

#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "EventLoop.h"

#include <gtest/gtest.h>

using namespace lumbra;

namespace {

const QColor borderColour(153, 153, 153);

// The mask drops the alpha byte, which Format_RGB32 reads back as 0xff; without it, opaque black
// would compare as 0xff000000 and not as 0.
bool isBlack(QRgb pixel)
{
    return (pixel & 0xffffff) == 0;
}

/// The box of the pixels that are not black; empty when all are.
QRect inkBounds(const QImage& image)
{
    // A default QRect is null, and uniting a null rectangle with another gives the other, so the
    // first inked pixel starts the box instead of stretching it from the origin.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!isBlack(image.pixel(x, y)))
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// A surface of one flat colour, so that a single sampled pixel tells whether this picture was
// drawn and where it ends.
std::shared_ptr<const FrameSurface> solidSurface(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return std::make_shared<FrameSurface>(std::move(image));
}

CapturedFrame completeFrame(FrameSurfacePtr surface)
{
    CapturedFrame frame;
    frame.status = FrameStatus::Complete;
    frame.surface = std::move(surface);
    return frame;
}

/// Records the keys that reach it.
class KeyRecorder final : public QWidget {
public:
    std::vector<int> keys;

protected:
    // Does not call the base handler, so a key that reaches the recorder stops there.
    void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
};

/// Counts the paint events of the widget it watches.
// Counts the events of one type that reach what it watches.
class EventTypeCounter final : public QObject {
public:
    // Keeps a reference to the caller's counter, which must outlive this object; declare the
    // integer first and the filter after it.
    EventTypeCounter(QEvent::Type type, int& count) : m_type(type), m_count(count) {}

protected:
    // QObject::eventFilter returns false, so the event is counted and still reaches the watched
    // widget.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == m_type)
            ++m_count;
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type m_type;
    int& m_count;
};

// Must be installed with installEventFilter before the paints it is to count. Destroying it
// removes it from the widget, so a test can keep it on the stack.
class PaintCounter final : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False lets the paint go on; true would swallow it and leave the old picture on the
        // screen.
        return false;
    }
};

// The view and its fakes, with a single 1920×1080 display that the scripted capture knows by its
// ID. No capture is running at first; a test starts one through streaming() or the lifecycle.
class DisplayPreviewViewTest : public ::testing::Test {
protected:
    DisplayPreviewViewTest()
    {
        m_display =
            VirtualDisplay::create(
                DisplayConfig{QUuid::createUuid(), "Studio", 1920, 1080, 60.0, 1, {}, {}, {}, {}}, m_displays)
                .value();
        // The scripted capture has to know the display before a start: its size in pixels, and
        // that it is among the content offered. The ID is copied into the lambda, which therefore
        // does not depend on m_display later.
        m_capture.state()->pixelSizes[m_display->displayID()] = QSize(1920, 1080);
        m_capture.state()->content = [id = m_display->displayID()] {
            return test::ScriptedCaptureService::contentWith({id});
        };
        m_view.resize(200, 200);
        m_view.show(); // resize events, and so the status layout and the output size, come once shown
    }

    qreal ratio() const { return m_view.devicePixelRatioF(); }
    // grab() paints the view into a pixmap of its size times the ratio, so 200 points give 400
    // pixels at ratio 2. The conversion gives each test the same opaque pixel layout to compare.
    QImage rendered() { return m_view.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    /// Takes the capture through to a running stream, as the desktop would.
    test::ScriptedCaptureService::Stream& streaming()
    {
        // start() leaves its further steps with the scheduler, and runPending() carries them out
        // in this thread. The checks are EXPECT because ASSERT returns without a value and so
        // cannot be used in a function that returns a reference.
        m_view.lifecycle().start(m_display);
        m_scheduler.runPending();
        EXPECT_EQ(m_capture.state()->streams.size(), 1u);
        EXPECT_TRUE(m_view.lifecycle().hasStream());
        return *m_capture.state()->streams.back();
    }

    // Declaration order matters: the context is built from the scheduler, capture and notifier,
    // and the view from the context. Being last, the view is destroyed first, while everything it
    // was built from still exists.
    test::ManualScheduler m_scheduler;
    test::ScriptedCaptureService m_capture{m_scheduler};
    test::FakeWakeNotifier m_wake;
    CaptureContext m_context{m_scheduler, m_capture, m_wake};
    test::FakeVirtualDisplayService m_displays;
    std::shared_ptr<VirtualDisplay> m_display;
    DisplayPreviewView m_view{m_context};
};

} // namespace

TEST_F(DisplayPreviewViewTest, FreshViewShowsConnectingInWhiteInTheMiddle)
{
    // Nothing has started the lifecycle here, so this is the text of a view that has not yet been
    // given a display.
    const QLabel& label = m_view.statusLabel();
    EXPECT_EQ(label.text(), QStringLiteral("Connecting…"));
    EXPECT_TRUE(label.isVisibleTo(&m_view));
    EXPECT_EQ(label.font().pointSizeF(), 12.0);
    EXPECT_TRUE(label.wordWrap());

    const QImage image = rendered();
    const QRect ink = inkBounds(image);
    ASSERT_FALSE(ink.isEmpty());
    // Centred both ways, to within a pixel of rounding.
    EXPECT_NEAR(ink.left() + ink.right(), image.width() - 1, 2 * ratio() + 1);
    // For centred ink the first and last coordinates add up to the size minus one: rows 90 to 109
    // of 200 give 199. The sum moves by two for each pixel off centre, hence the doubled
    // tolerance.
    EXPECT_NEAR(ink.top() + ink.bottom(), image.height() - 1, 2 * ratio() + 1);
    // Grey levels of white only, with full white in the strokes.
    int brightest = 0;
    // Antialiased strokes give in-between levels, so the test asks only that the three channels
    // agree, which also rules out coloured subpixel rendering.
    for (int y = ink.top(); y <= ink.bottom(); ++y) {
        for (int x = ink.left(); x <= ink.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            ASSERT_EQ(qRed(pixel), qGreen(pixel));
            ASSERT_EQ(qGreen(pixel), qBlue(pixel));
            brightest = std::max(brightest, qRed(pixel));
        }
    }
    EXPECT_GE(brightest, 250);
}

TEST_F(DisplayPreviewViewTest, StatusFollowsTheCaptureAndLongTextWrapsInsideTheInset)
{
    // Without capture access the lifecycle shows its longest text at once.
    m_capture.state()->permitted = false;
    // The scheduler is not run: the text must be there when start() returns.
    m_view.lifecycle().start(m_display);
    const QLabel& label = m_view.statusLabel();
    EXPECT_EQ(label.text(), CaptureLifecycle::permissionRequiredText());

    const QImage image = rendered();
    const QRect ink = inkBounds(image);
    ASSERT_FALSE(ink.isEmpty());
    // The inset is given in points, but ink is measured in device pixels.
    const int inset = std::lround(DisplayPreviewView::statusInset * ratio());
    EXPECT_GE(ink.left(), inset);
    EXPECT_LE(ink.right(), image.width() - 1 - inset);
    // Its three lines do not fit 176 points, so it wraps into more.
    EXPECT_GT(ink.height(), 4 * label.fontMetrics().lineSpacing() * ratio());
    // Looser than for one line, because the first and last lines may differ in how much of their
    // height is inked. Two line heights on the sum allow the centre to be one line off.
    EXPECT_NEAR(ink.top() + ink.bottom(), image.height() - 1,
                2 * label.fontMetrics().lineSpacing() * ratio());
    // Checks the label's own width in points, 200 − 24 = 176, since ink within the limits does not
    // prove that the label is.
    EXPECT_LE(label.width(), m_view.width() - 24);

    // Once the stream runs the text goes away.
    m_capture.state()->permitted = true;
    // This is the second start of the same lifecycle. streaming() expects exactly one stream, so
    // it also checks that the refused start left none behind.
    streaming();
    EXPECT_FALSE(label.isVisibleTo(&m_view));
    // No frame has been delivered yet, so with the text gone there is nothing but black.
    EXPECT_TRUE(inkBounds(rendered()).isEmpty());
}

TEST_F(DisplayPreviewViewTest, WidePictureFillsTheWidthWithBlackBandsAboveAndBelow)
{
    test::ScriptedCaptureService::Stream& stream = streaming();
    // The picture is smaller than the view, so it also has to be scaled up to reach both side
    // edges.
    stream.deliver(completeFrame(solidSurface(QSize(160, 90), Qt::red)));

    const QImage image = rendered();
    ASSERT_EQ(image.size(), m_view.size() * ratio());
    const int height = image.height();
    const int middle = height / 2;
    EXPECT_EQ(image.pixel(0, middle), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(image.width() - 1, middle), qRgb(255, 0, 0));

    // Walks the middle column from one edge towards the other and counts black rows until the
    // first coloured one; the bounds on y end the walk if the whole column is black.
    const auto blackRowsFrom = [&](int start, int step) {
        int rows = 0;
        for (int y = start; y >= 0 && y < height && isBlack(image.pixel(image.width() / 2, y)); y += step)
            ++rows;
        return rows;
    };
    // At ratio 1 the 200-pixel width gives a 16:9 picture 112.5 high, leaving (200 − 112.5) / 2 =
    // 43.75 for each band. The tolerance of one row covers the rounding.
    const double band = (height - image.width() * 9.0 / 16.0) / 2;
    EXPECT_NEAR(blackRowsFrom(0, 1), band, 1.0);
    EXPECT_NEAR(blackRowsFrom(height - 1, -1), band, 1.0);
}

TEST_F(DisplayPreviewViewTest, NewSurfaceIsPaintedAtOnce)
{
    test::ScriptedCaptureService::Stream& stream = streaming();
    PaintCounter counter;
    m_view.installEventFilter(&counter);
    m_view.update();
    // Waits until the view has been painted at least once, so that the loop starts from a window
    // that is really on the screen.
    ASSERT_TRUE(test::pollUntil([&] { return counter.paints > 0; }));
    // Reads the screen and not rendered(), because grab() paints the view by itself and would hide
    // a missing repaint. A failed grab gives transparent black, which equals neither of the opaque
    // colours.
    const auto centreOnScreen = [&] {
        const QImage shown = m_view.screen()->grabWindow(m_view.winId()).toImage();
        return shown.isNull() ? QRgb(0) : shown.pixel(shown.width() / 2, shown.height() / 2);
    };

    // Two colours in turn, so that the second pass proves a repaint when one picture replaces
    // another and not just on the first frame.
    for (const QColor colour : {QColor(Qt::blue), QColor(Qt::green)}) {
        const int before = counter.paints;
        stream.deliver(completeFrame(solidSurface(QSize(16, 9), colour)));
        // Nothing else asks for a paint, so this one comes from the new contents.
        ASSERT_TRUE(test::pollUntil([&] { return counter.paints > before; })) << colour.name().toStdString();
        EXPECT_EQ(centreOnScreen(), colour.rgb());
    }
}

TEST_F(DisplayPreviewViewTest, BorderIsOnePointOfGreyOnlyWhenVisibleAndNotSuppressed)
{
    struct Case {
        bool visible;
        bool suppress;
        int width;
    };
    const Case cases[] = {{false, false, 0}, {true, false, 1}, {false, true, 0}, {true, true, 0}};
    for (const Case& c : cases) {
        // The two setters only record what is wanted; updateBorder() brings the width in line, so
        // it has to come last.
        m_view.setBorderVisible(c.visible);
        m_view.setSuppressBorder(c.suppress);
        m_view.updateBorder();
        EXPECT_EQ(m_view.borderWidth(), c.width) << c.visible << c.suppress;
        const QImage image = rendered();
        // A quarter of the way down the left edge, well clear of the status text, which is still
        // shown in the middle.
        const QColor edge = image.pixelColor(0, image.height() / 4);
        EXPECT_EQ(edge, c.width ? borderColour : QColor(Qt::black)) << c.visible << c.suppress;
    }
}

TEST_F(DisplayPreviewViewTest, ClearingTheSuppressionShowsTheBorderOnlyAfterUpdateBorder)
{
    m_view.setBorderVisible(true);
    m_view.setSuppressBorder(true);
    m_view.updateBorder();
    m_view.setSuppressBorder(false);
    EXPECT_EQ(m_view.borderWidth(), 0); // the setter alone changes nothing
    EXPECT_TRUE(isBlack(rendered().pixel(0, 0)));

    m_view.updateBorder();
    const QImage image = rendered();
    const int w = image.width();
    const int h = image.height();
    // The border is one point wide, so it covers two device pixels at ratio 2; the probes below
    // must step over that many.
    const int line = std::lround(ratio()); // one point
    // Points on each of the four sides and in two opposite corners. The outermost pixels are 0 and
    // w − 1, so a border drawn one pixel outside the view would fail on the right and at the
    // bottom.
    for (const QPoint inner : {QPoint(0, h / 4), QPoint(w / 4, 0), QPoint(w - 1, h / 4), QPoint(w / 4, h - 1),
                               QPoint(0, 0), QPoint(w - 1, h - 1)}) {
        EXPECT_EQ(image.pixelColor(inner), borderColour) << inner.x() << "," << inner.y();
    }
    // The first pixel inside the line on each side: at ratio 1 and 200 pixels these are 1 and 198,
    // which must be black already.
    for (const QPoint inside : {QPoint(line, h / 4), QPoint(w / 4, line), QPoint(w - 1 - line, h / 4),
                                QPoint(w / 4, h - 1 - line)}) {
        EXPECT_TRUE(isBlack(image.pixel(inside))) << inside.x() << "," << inside.y();
    }
}

TEST_F(DisplayPreviewViewTest, EscapeIsAlwaysTakenOtherKeysGoToTheParent)
{
    // Escape must stop at the view even with no callback set, while other keys must pass whether
    // or not there is one.
    struct Case {
        Qt::Key key;
        bool withCallback;
        int escapes;
        bool reachesParent;
    };
    const Case cases[] = {{Qt::Key_Escape, true, 1, false},
                          {Qt::Key_Escape, false, 0, false},
                          {Qt::Key_A, true, 0, true},
                          {Qt::Key_Return, false, 0, true}};
    for (const Case& c : cases) {
        // A fresh parent for each case keeps its key list separate. The view is declared after the
        // parent, so it is destroyed first and has left the parent by the time that goes.
        KeyRecorder parent;
        DisplayPreviewView view(m_context, &parent);
        int escapes = 0;
        if (c.withCallback)
            view.onEscape = [&] { ++escapes; };
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        // QApplication offers a key press that a widget ignores to its parent, so the recorder
        // sees exactly what the view did not take.
        QApplication::sendEvent(&view, &press);
        EXPECT_EQ(escapes, c.escapes) << c.key;
        EXPECT_EQ(parent.keys, c.reachesParent ? std::vector<int>{c.key} : std::vector<int>{}) << c.key;
    }
    // Without click focus a click on the view would not direct the keyboard to it, and Escape
    // would go elsewhere.
    EXPECT_NE(m_view.focusPolicy() & Qt::ClickFocus, 0);
}

TEST_F(DisplayPreviewViewTest, HoverReportsEachEnterAndLeaveOnceAlsoAfterResizes)
{
    std::vector<bool> reported;
    m_view.onHoverChanged = [&](bool inside) { reported.push_back(inside); };
    const auto enter = [&] {
        QEnterEvent event(QPointF(10, 10), QPointF(10, 10), QPointF(110, 110));
        QApplication::sendEvent(&m_view, &event);
    };
    const auto leave = [&] {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(&m_view, &event);
    };
    // Qt can repeat an enter or a leave, for instance around a resize. The second enter and the
    // last leave must go unreported, so six events give four reports.
    enter();
    enter();
    leave();
    // The resize between leave and enter must neither report anything itself nor upset the
    // remembered state.
    m_view.resize(320, 180);
    enter();
    leave();
    leave();
    EXPECT_EQ(reported, (std::vector<bool>{true, false, true, false}));
}

TEST_F(DisplayPreviewViewTest, ContextMenuShowsWhatTheProviderGivesAtThePointer)
{
    const QPoint global(40, 30); // room for the menu below and right, at either scale
    const auto request = [&] {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), global);
        QApplication::sendEvent(&m_view, &event);
        return event.isAccepted();
    };
    // With no provider set the request is still taken, so it does not travel on to a parent.
    EXPECT_TRUE(request());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    // A provider may answer with null when it has no menu to offer; that must behave like having
    // no provider.
    m_view.menuProvider = [] { return nullptr; };
    EXPECT_TRUE(request());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    // The menu belongs to the test and the view only receives its address, so it must still exist
    // after the request.
    QMenu menu;
    menu.addAction(QStringLiteral("Reconnect"));
    m_view.menuProvider = [&] { return &menu; };
    // The checks below are reached while the menu is open, so the view has to show it without
    // waiting for a choice.
    request();
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), &menu);
    EXPECT_EQ(menu.pos(), global);
    menu.close();
}

TEST_F(DisplayPreviewViewTest, LeftDragMovesTheWindowOnceBeyondTheThreshold)
{
    m_view.move(100, 100);
    (void)m_view.winId(); // a real platform window, whose system move the offscreen platform refuses
    // The window hears once that the user has started moving it.
    int announced = 0;
    EventTypeCounter counter(WindowMoveGesture::moveStartedEventType(), announced);
    m_view.installEventFilter(&counter);
    // Works out the local position from where the window is at that moment, because the window
    // moves during the drag and the view must see both positions agree.
    const auto send = [&](QEvent::Type type, QPointF global, Qt::MouseButton button, Qt::MouseButtons held) {
        const QPointF local = global - QPointF(m_view.pos());
        QMouseEvent event(type, local, local, global, button, held, Qt::NoModifier);
        QApplication::sendEvent(&m_view, &event);
    };

    send(QEvent::MouseButtonPress, QPointF(150, 150), Qt::LeftButton, Qt::LeftButton);
    // One point each way, too little to count as a drag, so neither the move nor the announcement
    // may happen.
    send(QEvent::MouseMove, QPointF(151, 151), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(m_view.pos(), QPoint(100, 100)); // within the threshold
    EXPECT_EQ(announced, 0);
    // The move counts from the press and not from where the threshold was crossed: (180, 170) −
    // (150, 150) = (30, 20), which takes the window from (100, 100) to (130, 120).
    send(QEvent::MouseMove, QPointF(180, 170), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(m_view.pos(), QPoint(130, 120));
    // Still measured from the press: (10, 40) gives (110, 140). Adding up steps from the last
    // position would do just as well, but a second announcement would not.
    send(QEvent::MouseMove, QPointF(160, 190), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(m_view.pos(), QPoint(110, 140));
    EXPECT_EQ(announced, 1);
    send(QEvent::MouseButtonRelease, QPointF(160, 190), Qt::LeftButton, Qt::NoButton);
    // A move with no button held after the release must not carry on with the old drag.
    send(QEvent::MouseMove, QPointF(200, 250), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(m_view.pos(), QPoint(110, 140));

    // Other buttons do not drag.
    send(QEvent::MouseButtonPress, QPointF(150, 150), Qt::RightButton, Qt::RightButton);
    send(QEvent::MouseMove, QPointF(190, 190), Qt::NoButton, Qt::RightButton);
    EXPECT_EQ(m_view.pos(), QPoint(110, 140));
}

TEST_F(DisplayPreviewViewTest, ResizeGivesTheStreamTheSizeInDevicePixels)
{
    test::ScriptedCaptureService::Stream& stream = streaming();
    ASSERT_FALSE(stream.outputSizes.empty());
    EXPECT_EQ(stream.outputSizes.front(), QSize(200, 200) * ratio()); // the size when the stream was made

    // The view is shown already, so the resize event, and with it the new output size, arrives
    // before resize() returns.
    m_view.resize(320, 180);
    EXPECT_EQ(stream.outputSizes.back(), QSize(320, 180) * ratio());
}

TEST_F(DisplayPreviewViewTest, ZoomKeysStepTheScaleAndAskTheCaptureForThePixelsItNeeds)
{
    test::ScriptedCaptureService::Stream& stream = streaming();
    const QSize fittedSize = QSize(200, 200) * ratio();
    // The 1920×1080 display fits 200×200 points at about a tenth (a fifth at ratio 2), below every step.
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool taken;
        double scale; // 0: fitted
        QSize outputSize;
    };
    // The cases run in order on one view, each starting from the scale the last one left. Below
    // 1:1 the size asked for is the display's times the scale: 1920×1080 at 0.25 is 480×270.
    // Ctrl+0 is taken only while zoomed, whereas Ctrl+minus is taken even when fitted, though it
    // changes nothing there.
    const std::vector<Case> cases{
        {"Ctrl+plus", Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, true, 0.25, QSize(480, 270)},
        {"Ctrl+=", Qt::Key_Equal, Qt::ControlModifier, true, 1.0 / 3, QSize(640, 360)},
        {"keypad plus", Qt::Key_Plus, Qt::KeypadModifier, true, 0.5, QSize(960, 540)},
        {"Ctrl+minus", Qt::Key_Minus, Qt::ControlModifier, true, 1.0 / 3, QSize(640, 360)},
        {"Ctrl+1", Qt::Key_1, Qt::ControlModifier, true, 1.0, QSize()}, // empty: the full size
        {"Ctrl+plus above 1:1", Qt::Key_Plus, Qt::ControlModifier, true, 1.5, QSize()},
        {"plain plus", Qt::Key_Plus, Qt::NoModifier, false, 1.5, QSize()},
        {"Ctrl+0 while zoomed", Qt::Key_0, Qt::ControlModifier, true, 0, fittedSize},
        {"Ctrl+0 while fitted", Qt::Key_0, Qt::ControlModifier, false, 0, fittedSize},
        {"Ctrl+minus while fitted", Qt::Key_Minus, Qt::ControlModifier, true, 0, fittedSize},
    };
    for (const Case& c : cases) {
        // Qt asks with ShortcutOverride before it tries shortcuts, and accepting it makes the key
        // come as an ordinary press. Events are created accepted, so it is ignored first;
        // otherwise an untouched one would look taken.
        QKeyEvent override(QEvent::ShortcutOverride, c.key, c.modifiers);
        override.ignore();
        QApplication::sendEvent(&m_view, &override);
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
        QApplication::sendEvent(&m_view, &press);
        // Taken ahead of the window's shortcuts, and not passed on.
        EXPECT_EQ(override.isAccepted(), c.taken) << c.name;
        EXPECT_EQ(press.isAccepted(), c.taken) << c.name;
        EXPECT_EQ(m_view.isZoomed(), c.scale > 0) << c.name;
        // The scale is compared only while zoomed; for a fitted view the table's 0 is a marker and
        // not a scale to expect.
        if (c.scale > 0) {
            EXPECT_DOUBLE_EQ(m_view.zoomScale(), c.scale) << c.name;
        }
        EXPECT_EQ(stream.outputSizes.back(), c.outputSize) << c.name;
    }
}

TEST_F(DisplayPreviewViewTest, ActualPixelsShowsOneDisplayPixelPerDevicePixelAndItsPercentageForAWhile)
{
    test::ScriptedCaptureService::Stream& stream = streaming();
    // A one-pixel green column in the middle of the display.
    QImage picture(1920, 1080, QImage::Format_RGB32);
    picture.fill(Qt::black);
    for (int y = 0; y < picture.height(); ++y)
        picture.setPixel(960, y, qRgb(0, 255, 0));
    // Set before the first frame arrives, so the picture has to be placed at this scale when it
    // comes.
    m_view.showActualPixels();
    stream.deliver(completeFrame(std::make_shared<FrameSurface>(std::move(picture))));

    const QImage image = rendered();
    const QRect ink = inkBounds(image.copy(0, image.height() - 10, image.width(), 10)); // below the label
    EXPECT_EQ(ink.width(), 1);
    // The picture is centred: at ratio 1 its left edge lies at 100 − 960 = −860, which puts column
    // 960 at 100, half the width. A column wider than one pixel would mean that the picture was
    // scaled or smoothed.
    EXPECT_EQ(ink.left(), image.width() / 2);

    EXPECT_TRUE(m_view.zoomLabel().isVisibleTo(&m_view));
    EXPECT_EQ(m_view.zoomLabel().text(), QStringLiteral("100%"));
    // Moves the scheduler's clock by exactly the label's duration, so the test sees it hide
    // without waiting.
    m_scheduler.advance(DisplayPreviewView::zoomLabelDuration);
    EXPECT_FALSE(m_view.zoomLabel().isVisibleTo(&m_view));
}

TEST_F(DisplayPreviewViewTest, ADragPansWhileZoomedAndMovesTheWindowWhenFitted)
{
    streaming();
    m_view.move(100, 100);
    (void)m_view.winId(); // a real platform window, whose system move the offscreen platform refuses
    // A whole gesture from press to release, so each call starts a new drag. Positions are global,
    // and the local one is worked out for each event in case the window has moved.
    const auto drag = [&](QPointF from, QPointF to) {
        const auto send = [&](QEvent::Type type, QPointF global, Qt::MouseButton button,
                              Qt::MouseButtons held) {
            const QPointF local = global - QPointF(m_view.pos());
            QMouseEvent event(type, local, local, global, button, held, Qt::NoModifier);
            QApplication::sendEvent(&m_view, &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    };

    m_view.showActualPixels();
    EXPECT_EQ(m_view.cursor().shape(), Qt::OpenHandCursor);
    // At ratio 1 the centred picture starts at (100 − 960, 100 − 540) = (−860, −440), which leaves
    // room to pan in each direction.
    const QRectF centred = m_view.pictureRect();
    drag(QPointF(150, 150), QPointF(180, 170));
    EXPECT_EQ(m_view.pos(), QPoint(100, 100));
    EXPECT_EQ(m_view.pictureRect().topLeft(), centred.topLeft() + QPointF(30, 20));
    // Never past the picture's top-left corner.
    drag(QPointF(150, 150), QPointF(2150, 2150));
    // The drag asks for 2000 points each way, but the picture stops when its corner meets the
    // view's corner, so no black shows beside it.
    EXPECT_EQ(m_view.pictureRect().topLeft(), QPointF(0, 0));

    m_view.fitToWindow();
    EXPECT_EQ(m_view.cursor().shape(), Qt::ArrowCursor);
    // The same gesture that panned by (30, 20) now moves the window by that much.
    drag(QPointF(150, 150), QPointF(180, 170));
    EXPECT_EQ(m_view.pos(), QPoint(130, 120));
}

TEST_F(DisplayPreviewViewTest, ControlWheelZoomsAboutThePointer)
{
    streaming();
    m_view.showActualPixels();
    const QPointF pointer(50, 60);
    const QRectF before = m_view.pictureRect();
    // At ratio 1 the picture starts at (−860, −440), so the pointer is over its point (910, 500).
    // Zooming must keep this point where it is.
    const QPointF under = pointer - before.topLeft(); // points into the picture
    const auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(pointer, pointer + QPointF(100, 100), QPoint(), QPoint(0, delta), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&m_view, &event);
    };
    wheel(120, Qt::NoModifier);
    EXPECT_DOUBLE_EQ(m_view.zoomScale(), 1.0);
    // A notch is 120, so the two halves must add up to a single step; a view that dropped the
    // first half would stay at 1.0.
    wheel(60, Qt::ControlModifier); // half a notch does nothing yet
    EXPECT_DOUBLE_EQ(m_view.zoomScale(), 1.0);
    wheel(60, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(m_view.zoomScale(), 1.5);
    const QRectF after = m_view.pictureRect();
    // At scale 1.5 the point (910, 500) lies 1365 and 750 from the corner, so at ratio 1 the
    // picture has to start near (−1315, −690). One point of tolerance allows for rounding.
    EXPECT_NEAR(after.x() + under.x() * 1.5, pointer.x(), 1);
    EXPECT_NEAR(after.y() + under.y() * 1.5, pointer.y(), 1);
}
