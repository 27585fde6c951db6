/*
 * Follows drawing on a real X server's monitor through a capture stream to the pictures its
 * listener receives. The fixture makes a 1280 × 720 virtual display, finds where it lies on the
 * screen and connects the capture service. Tests draw there, start a stream and run the event loop
 * until the shared log shows the expected colour. Checks that nothing more arrives first let the
 * picture settle and reset the log's counts, since a new window brings frames of its own.
 * Starting, stopping and listing must complete from the event loop, not inside the call.
 */
#include "ColourWindow.h"
#include "CreatedDisplay.h"
#include "EventLoop.h"
#include "X11Session.h"

#include "platform/x11/ActiveMonitors.h"
#include "platform/x11/X11CaptureService.h"
#include "platform/x11/X11VirtualDisplayService.h"
#include "platform/x11/XcbConnection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>

namespace lumbra {
namespace {

using namespace std::chrono_literals;
using test::ColourWindow;

// Written as 0xRRGGBB without alpha, to match what colourAt returns.
constexpr QRgb navy = 0x000080;
constexpr QRgb red = 0xE00000;
constexpr QRgb green = 0x00C000;
constexpr QRgb blue = 0x0000E0;
constexpr QRgb grey = 0x808080;
constexpr QRgb black = 0x000000;

using test::pollUntil;
using test::runFor;

// Takes fractions of the last index, so 1.0 is the last pixel and not one past it: at a width of
// 480, 0.5 reads column 239 and 1.0 reads column 479. The mask drops the alpha byte, which an
// RGB32 image reports as 0xFF and which would make the comparison with the constants fail.
QRgb colourAt(const FrameSurface& surface, double fx, double fy)
{
    const QImage& image = surface.image();
    return image.pixel(int(fx * (image.width() - 1)), int(fy * (image.height() - 1))) & 0xFFFFFF;
}

// What a stream told its listeners; keeps the latest picture, as a preview does.
class FrameLog final : public FrameListener, public StreamStopListener {
public:
    void frameArrived(const CapturedFrame& frame, MediaKind kind) override
    {
        EXPECT_EQ(kind, MediaKind::Video);
        EXPECT_TRUE(frame.isValid);
        // Counted before the status is looked at, so an idle buffer after the stop counts as well.
        if (stops > 0)
            ++afterStop;
        // An idle buffer leaves the latest picture alone, so shows() keeps answering for the last
        // complete frame.
        if (frame.status == FrameStatus::Idle) {
            ++idle;
            return;
        }
        ASSERT_EQ(frame.status, FrameStatus::Complete);
        ASSERT_TRUE(frame.surface);
        EXPECT_EQ(frame.surface->image().format(), QImage::Format_RGB32);
        ++complete;
        latest = frame.surface;
        if (holdsEveryPicture)
            held.push_back(frame.surface);
    }

    void streamStopped(const CaptureError& error) override
    {
        ++stops;
        stopMessage = error.message;
    }

    // False while there is no picture, so it can be polled before the first frame or after latest
    // was cleared.
    bool shows(QRgb colour, double fx = 0.5, double fy = 0.5) const
    {
        return latest && colourAt(*latest, fx, fy) == colour;
    }

    // Leaves the latest picture and the stop counts in place; only the frame counts start again.
    void resetCounts()
    {
        complete = 0;
        idle = 0;
    }

    int complete = 0;
    int idle = 0;
    int stops = 0;
    int afterStop = 0;
    QString stopMessage;
    FrameSurfacePtr latest;
    bool holdsEveryPicture = false;
    std::vector<FrameSurfacePtr> held;
};

// A window of this process, painted in one colour.
class PaintedWindow final : public QRasterWindow {
public:
    explicit PaintedWindow(QRgb colour) : m_colour(colour)
    {
        // Without a frame and out of the window manager's hands, the window stays exactly where
        // setGeometry puts it, which the sampled positions rely on.
        setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    }

    void repaintIn(QRgb colour)
    {
        m_colour = colour;
        update();
    }
    // update() only schedules a repaint, so tests wait for this count to rise to know that the
    // window was really painted.
    int paints() const { return m_paints; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(QRect(QPoint(0, 0), size()), QColor::fromRgb(m_colour));
        ++m_paints;
    }

private:
    QRgb m_colour;
    int m_paints = 0;
};

// The default output has the monitor's 16:9 shape, so a fraction of the picture is the same
// fraction of the monitor.
struct StreamOptions {
    QSize outputSize{480, 270};
    bool hidesOwnWindows = false;
    bool showsCursor = false;
    FrameRate rate = {60, 1};
};

class X11CaptureStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LUMBRA_REQUIRE_X11_SESSION();
        // Has to come before the application object, whose constructor chooses the platform
        // plugin.
        qputenv("QT_QPA_PLATFORM", "xcb");
        m_app = std::make_unique<QGuiApplication>(m_argc, m_argv);
        m_displays = X11VirtualDisplayService::connect();
        ASSERT_TRUE(m_displays);
        DisplayDescriptor descriptor;
        descriptor.name = QStringLiteral("Capture Test");
        descriptor.maxPixelsWide = 1280;
        descriptor.maxPixelsHigh = 720;
        descriptor.widthMM = 300;
        descriptor.heightMM = 170;
        descriptor.vendorID = 0xA5C1;
        descriptor.productID = 0xCA1;
        descriptor.serialNum = 7;
        m_display = madeHandle(m_displays->createDisplay(descriptor));
        ASSERT_TRUE(m_display);
        ASSERT_TRUE(m_display->applySettings(DisplaySettings{0, {DisplayMode{1280, 720, 60}}}));
        // A connection apart from the services', used to check their answers and to move the
        // pointer.
        m_probe = XcbConnection::open(nullptr);
        ASSERT_TRUE(m_probe);
        const std::optional<ActiveMonitors> monitors = ActiveMonitors::query(*m_probe);
        ASSERT_TRUE(monitors);
        // The display's place on the screen is looked up rather than assumed; windows are then
        // placed relative to it.
        const std::optional<QRect> geometry = monitors->geometryOf(m_display->displayID());
        ASSERT_TRUE(geometry);
        ASSERT_EQ(geometry->size(), QSize(1280, 720));
        m_monitor = *geometry;
        m_service = X11CaptureService::connect();
        ASSERT_TRUE(m_service);
        m_log = std::make_shared<FrameLog>();
    }

    void TearDown() override
    {
        // Users go before what they were made from: the stream before its service, the display
        // before its service, the application last. Resetting an empty pointer does nothing, so
        // this also works after a SetUp that ended early.
        m_stream.reset();
        m_service.reset();
        m_display.reset();
        m_displays.reset();
        m_probe.reset();
        m_app.reset();
    }

    std::unique_ptr<CaptureStream> makeStream(std::uint32_t displayID, const StreamOptions& options)
    {
        CaptureTarget target;
        target.displayID = displayID;
        if (options.hidesOwnWindows)
            target.hiddenProcessIDs = {QCoreApplication::applicationPid()};
        StreamSettings settings;
        settings.width = 1280;
        settings.height = 720;
        settings.maxFrameRate = options.rate;
        settings.showsCursor = options.showsCursor;
        // The log is passed here and also added as a frame listener below, so one object sees both
        // frames and stops. A stream is expected even for a display that is gone; that failure
        // belongs to the start.
        auto stream = m_service->makeStream(target, settings, m_log);
        EXPECT_TRUE(stream->addFrameListener(m_log, MediaKind::Video));
        stream->setOutputSize(options.outputSize);
        return stream;
    }

    // The error the start completed with; nothing for a start without one.
    std::optional<CaptureError> startOf(CaptureStream& stream)
    {
        // The outer optional says whether the completion came, the inner one carries its error:
        // empty outside means still waiting, empty inside means started. It is shared with the
        // callback so that a completion after the poll has given up still writes to live memory.
        auto result = std::make_shared<std::optional<std::optional<CaptureError>>>();
        stream.start([result](CaptureResult started) {
            *result = started ? std::nullopt : std::optional<CaptureError>(started.reason());
        });
        EXPECT_FALSE(*result) << "the start completed inside the call";
        EXPECT_TRUE(pollUntil([&] { return result->has_value(); }));
        // A start that never completed is turned into an error, so a caller expecting success
        // fails too.
        return result->value_or(CaptureError{QStringLiteral("no completion")});
    }

    void start(const StreamOptions& options = {})
    {
        m_stream = makeStream(m_display->displayID(), options);
        const std::optional<CaptureError> error = startOf(*m_stream);
        ASSERT_FALSE(error) << error->message.toStdString();
    }

    void stop()
    {
        auto stopped = std::make_shared<bool>(false);
        m_stream->stop([stopped] { *stopped = true; });
        EXPECT_FALSE(*stopped) << "the stop completed inside the call";
        EXPECT_TRUE(pollUntil([&] { return *stopped; }));
    }

    // Waits until half a second passes without a complete frame, after the ones a new window brings.
    void settle()
    {
        // No count equals -1, so the first round always waits. With 3 frames seen it notes 3 and
        // runs for 500 ms; if there are 5 by then it notes 5 and waits again, and if there are
        // still 5 it is done. Running out of the 5 seconds is not a failure here, and the counts
        // are reset either way.
        int seen = -1;
        pollUntil(
            [&] {
                if (seen == m_log->complete)
                    return true;
                seen = m_log->complete;
                runFor(500ms);
                return false;
            },
            5s);
        m_log->resetCounts();
    }

    // Qt keeps references to the argument count and array for the application's whole life, so
    // they are members declared before m_app and outlive it.
    int m_argc = 1;
    char m_arg0[32] = "lumbra_x11_tests";
    char* m_argv[2] = {m_arg0, nullptr};
    std::unique_ptr<QGuiApplication> m_app;
    std::unique_ptr<X11VirtualDisplayService> m_displays;
    std::unique_ptr<VirtualDisplayHandle> m_display;
    std::unique_ptr<XcbConnection> m_probe;
    QRect m_monitor;
    std::unique_ptr<X11CaptureService> m_service;
    std::shared_ptr<FrameLog> m_log;
    std::unique_ptr<CaptureStream> m_stream;
};

TEST_F(X11CaptureStreamTest, ShowsWhatAnotherClientDrawsWithinTwoHundredMilliseconds)
{
    const auto window = ColourWindow::show(m_monitor, navy);
    ASSERT_TRUE(window);
    start();
    ASSERT_TRUE(pollUntil([&] { return m_log->shows(navy); }))
        << "the first frame shows the monitor as it is";

    for (const QRgb colour : {red, green, blue}) {
        // The timer starts before the drawing, so the 200 ms cover the whole way to the listener.
        // The poll allows a full second so that a late frame is reported with its measured time.
        QElapsedTimer timer;
        timer.start();
        window->fill(colour);
        ASSERT_TRUE(pollUntil([&] { return m_log->shows(colour); }, 1s)) << std::hex << colour;
        EXPECT_LE(timer.elapsed(), 200) << std::hex << colour;
    }
}

TEST_F(X11CaptureStreamTest, AStillMonitorGivesIdleBuffersAndNoFrames)
{
    const auto window = ColourWindow::show(m_monitor, navy);
    ASSERT_TRUE(window);
    start();
    ASSERT_TRUE(pollUntil([&] { return m_log->shows(navy); }));
    settle();

    // At about one idle buffer a second, 1.5 seconds hold one or two: one if it falls at 0.9 s,
    // two if they fall at 0.4 s and 1.4 s.
    runFor(1500ms);
    EXPECT_EQ(m_log->complete, 0);
    EXPECT_GE(m_log->idle, 1);
    EXPECT_LE(m_log->idle, 2) << "about one a second";

    // Drawing elsewhere on the screen changes nothing on this monitor.
    const auto elsewhere = ColourWindow::show(m_monitor.translated(-m_monitor.width(), 0), red);
    // This window lies one monitor width, 1280 pixels, to the left, so it shares no column with
    // the captured monitor.
    ASSERT_TRUE(elsewhere);
    for (const QRgb colour : {green, blue, red})
        elsewhere->fill(colour);
    runFor(300ms);
    EXPECT_EQ(m_log->complete, 0);
}

TEST_F(X11CaptureStreamTest, DrawsAtMostTheConfiguredFrameRate)
{
    struct Case {
        std::int32_t perSecond;
    };
    for (const Case c : {Case{10}, Case{30}}) {
        SCOPED_TRACE(c.perSecond);
        const auto window = ColourWindow::show(m_monitor, navy);
        ASSERT_TRUE(window);
        StreamOptions options;
        options.rate = {c.perSecond, 1};
        start(options);
        ASSERT_TRUE(pollUntil([&] { return m_log->shows(navy); }));
        m_log->resetCounts();

        // Redrawn far more often than frames may come.
        QElapsedTimer timer;
        timer.start();
        int fills = 0;
        while (timer.elapsed() < 1000) {
            // Alternating colours make each fill a real change of the picture.
            window->fill(fills++ % 2 ? red : green);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        // Shows that the drawing outran the limit; otherwise a low frame count would prove
        // nothing. At 30 frames a second this asks for more than 120 fills.
        EXPECT_GT(fills, 4 * c.perSecond);
        // One frame more than the rate may fall into the second, as both ends of it can catch one:
        // at most 11 for a rate of 10. The lower bound of half the rate, here 5, leaves room for a
        // slow machine.
        EXPECT_LE(m_log->complete, c.perSecond + 1);
        EXPECT_GE(m_log->complete, c.perSecond / 2);
        stop();
        m_stream.reset();
    }
}

TEST_F(X11CaptureStreamTest, ScalesThePictureToFitTheOutputSize)
{
    const auto window = ColourWindow::show(m_monitor, red);
    ASSERT_TRUE(window);
    // Red on the left and blue on the right, meeting at half the width, show whether the whole
    // monitor was scaled and not cut off.
    window->fill(blue, QRect(640, 0, 640, 720));
    start();

    struct Case {
        // The smaller of the two scale factors decides: for 640 × 100 they are 0.5 and 100/720, so
        // the width becomes 1280 × 100/720 = 177.8, rounded to 178.
        QSize requested;
        QSize picture;
    };
    // clang-format off
    const Case cases[] = {
        {{480, 270}, {480, 270}},
        {{480, 480}, {480, 270}},    // the aspect is kept
        {{640, 100}, {178, 100}},
        {{}, {1280, 720}},           // empty: the full size
        {{4000, 4000}, {1280, 720}}, // never larger than the monitor
        {{320, 180}, {320, 180}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.requested.width() << "x" << c.requested.height());
        m_stream->setOutputSize(c.requested);
        // Nothing is drawn in this loop, so where the size differs from the case before, setting
        // it must bring a new picture by itself.
        ASSERT_TRUE(pollUntil([&] { return m_log->latest && m_log->latest->image().size() == c.picture; }));
        const FrameSurface& picture = *m_log->latest;
        EXPECT_EQ(colourAt(picture, 0.0, 0.0), red);
        // The samples at 0.45 and 0.55 keep clear of the edge, where scaling may mix the two
        // colours.
        EXPECT_EQ(colourAt(picture, 0.45, 0.5), red);
        EXPECT_EQ(colourAt(picture, 0.55, 0.5), blue);
        EXPECT_EQ(colourAt(picture, 1.0, 1.0), blue);
    }
}

TEST_F(X11CaptureStreamTest, SmallChangesLandInPlaceAndLeaveTheRestAsItWas)
{
    const auto window = ColourWindow::show(m_monitor, red);
    ASSERT_TRUE(window);
    start();
    ASSERT_TRUE(pollUntil([&] { return m_log->shows(red); }));

    struct Square {
        QRect area; // on the monitor
        QRgb colour;
    };
    const Square squares[] = {
        {{0, 0, 64, 64}, green},
        {{1216, 656, 64, 64}, blue},
        {{600, 320, 80, 80}, navy},
        {{1000, 100, 40, 300}, grey},
    };
    // Turns a square's centre into fractions of the monitor, which hold at the smaller picture
    // size too: the square at 600, 320 with sides of 80 has its centre at 640, 360, which gives
    // 0.5 and 0.5.
    const auto centreOf = [](const QRect& r) {
        return std::pair{(r.x() + r.width() / 2.0) / 1280, (r.y() + r.height() / 2.0) / 720};
    };
    for (std::size_t i = 0; i < std::size(squares); ++i) {
        SCOPED_TRACE(i);
        window->fill(squares[i].colour, squares[i].area);
        const auto [fx, fy] = centreOf(squares[i].area);
        // Copied into the lambda: clang before 16 cannot capture a structured binding.
        ASSERT_TRUE(pollUntil([&, fx = fx, fy = fy] { return m_log->shows(squares[i].colour, fx, fy); }, 1s));
        // Squares drawn in earlier rounds must survive the later updates. The point at 0.3, 0.7 is
        // pixel 384, 504 of the monitor, outside all the squares, and so stays red.
        for (std::size_t j = 0; j < i; ++j) {
            const auto [x, y] = centreOf(squares[j].area);
            EXPECT_EQ(colourAt(*m_log->latest, x, y), squares[j].colour) << "square " << j;
        }
        EXPECT_EQ(colourAt(*m_log->latest, 0.3, 0.7), red);
    }
}

TEST_F(X11CaptureStreamTest, HidesThisProcessesWindowsWhenItIsExcluded)
{
    struct Case {
        bool hidden;
        QRgb seen;
    };
    for (const Case c : {Case{true, black}, Case{false, red}}) {
        SCOPED_TRACE(c.hidden ? "excluded" : "included");
        const auto background = ColourWindow::show(m_monitor, green);
        ASSERT_TRUE(background);
        // The middle quarter of the monitor, over the other client's window.
        PaintedWindow own(red);
        // Covers the fractions 0.25 to 0.75 both ways, so the samples at 0.3 and 0.7 fall inside
        // the window and those at 0.1 and 0.2 beside it.
        own.setGeometry(m_monitor.x() + 320, m_monitor.y() + 180, 640, 360);
        own.show();
        ASSERT_TRUE(pollUntil([&] { return own.isExposed() && own.paints() > 0; }));

        StreamOptions options;
        options.hidesOwnWindows = c.hidden;
        start(options);
        ASSERT_TRUE(pollUntil([&] { return m_log->shows(c.seen) && m_log->shows(green, 0.1, 0.1); }));
        EXPECT_EQ(colourAt(*m_log->latest, 0.3, 0.3), c.seen);
        EXPECT_EQ(colourAt(*m_log->latest, 0.7, 0.7), c.seen);
        EXPECT_EQ(colourAt(*m_log->latest, 0.2, 0.5), green);
        settle();

        // Ends with red, the colour the window began with, which the included case expects at the
        // end. Waiting for each paint keeps the updates from merging and makes sure there was
        // something to ignore.
        for (const QRgb colour : {blue, navy, red}) {
            const int before = own.paints();
            own.repaintIn(colour);
            ASSERT_TRUE(pollUntil([&] { return own.paints() > before; }));
        }
        runFor(300ms);
        if (c.hidden) {
            EXPECT_EQ(m_log->complete, 0) << "the window's own redraws";
            EXPECT_TRUE(m_log->shows(black));
        } else {
            EXPECT_GE(m_log->complete, 1);
            EXPECT_TRUE(m_log->shows(red));
        }

        // Drawing beside the window still counts.
        background->fill(blue, QRect(0, 0, 100, 100));
        // The sample is about pixel 25, 14 of the monitor, well inside the new square.
        EXPECT_TRUE(pollUntil([&] { return m_log->shows(blue, 0.02, 0.02); }, 1s));
        stop();
        m_stream.reset();
        // Cleared so that the next round cannot pass on this round's picture.
        m_log->latest.reset();
    }
}

TEST_F(X11CaptureStreamTest, NeverWritesOverAPictureSomeoneHolds)
{
    const auto window = ColourWindow::show(m_monitor, navy);
    ASSERT_TRUE(window);
    m_log->holdsEveryPicture = true;
    start();

    const QRgb colours[] = {red, green, blue, grey};
    std::vector<QRgb> heldColours;
    // Drawing goes on until three pictures are held, because how many colours that takes depends
    // on what the first frame caught. If it shows navy, red and green complete the three; if it
    // already shows red, blue is needed as well. The assertion keeps the index inside the four
    // colours.
    for (std::size_t i = 0; m_log->held.size() < 3; ++i) {
        ASSERT_LT(i, std::size(colours));
        window->fill(colours[i]);
        ASSERT_TRUE(pollUntil([&] { return m_log->held.size() >= 3 || m_log->shows(colours[i]); }));
    }
    for (const FrameSurfacePtr& surface : m_log->held)
        heldColours.push_back(colourAt(*surface, 0.5, 0.5));

    const int before = m_log->complete;
    window->fill(0x123456);
    runFor(500ms);
    EXPECT_EQ(m_log->complete, before) << "with all three pictures held, the frame is dropped";
    for (std::size_t i = 0; i < heldColours.size(); ++i)
        EXPECT_EQ(colourAt(*m_log->held[i], 0.5, 0.5), heldColours[i])
            << "picture " << i << " was written over";

    // Holding is switched off first, or the next picture would be kept as well. One picture is
    // then let go and latest is cleared. Nothing is drawn again, so the change dropped above has
    // to arrive by itself.
    m_log->holdsEveryPicture = false;
    m_log->held.erase(m_log->held.begin());
    m_log->latest.reset();
    EXPECT_TRUE(pollUntil([&] { return m_log->shows(0x123456); }, 1s))
        << "a released picture takes the change";
}

TEST_F(X11CaptureStreamTest, APictureOutlivesItsStream)
{
    const auto window = ColourWindow::show(m_monitor, green);
    ASSERT_TRUE(window);
    start();
    ASSERT_TRUE(pollUntil([&] { return m_log->shows(green); }));
    // After latest is cleared this is the test's only reference. The pixels have to stay readable
    // with both the stream and the service gone.
    const FrameSurfacePtr kept = m_log->latest;
    m_log->latest.reset();
    stop();
    m_stream.reset();
    m_service.reset();
    EXPECT_EQ(colourAt(*kept, 0.5, 0.5), green);
    EXPECT_EQ(colourAt(*kept, 1.0, 1.0), green);
}

TEST_F(X11CaptureStreamTest, DeletingTheMonitorStopsTheStreamOnce)
{
    const auto window = ColourWindow::show(m_monitor, navy);
    ASSERT_TRUE(window);
    start();
    ASSERT_TRUE(pollUntil([&] { return m_log->shows(navy); }));

    // Giving up the handle takes the monitor away while the stream still runs, so the stop has to
    // come from the stream itself.
    m_display.reset();
    ASSERT_TRUE(pollUntil([&] { return m_log->stops > 0; }, 3s));
    EXPECT_FALSE(m_log->stopMessage.isEmpty());
    // The area the monitor had still changes; nothing of it comes any more.
    window->fill(red);
    runFor(1500ms);
    EXPECT_EQ(m_log->stops, 1);
    EXPECT_EQ(m_log->afterStop, 0);
    // Stopping a stream that has already ended must still call its completion, which stop() waits
    // for.
    stop();
}

TEST_F(X11CaptureStreamTest, DrawsThePointerWhenAsked)
{
    const QPoint centre = m_monitor.center();
    xcb_connection_t* c = m_probe->get();
    xcb_warp_pointer(c, XCB_NONE, m_probe->root(), 0, 0, 0, 0, static_cast<std::int16_t>(centre.x()),
                     static_cast<std::int16_t>(centre.y()));
    // The server handles one connection's requests in order, so this reply tells where the pointer
    // is after the warp, which may not be where it was sent.
    const XcbReply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, m_probe->root()), nullptr));
    ASSERT_TRUE(pointer);
    if (!m_monitor.contains(pointer->root_x, pointer->root_y))
        GTEST_SKIP() << "the server keeps the pointer off this monitor";

    struct Case {
        bool showsCursor;
    };
    for (const Case k : {Case{true}, Case{false}}) {
        SCOPED_TRACE(k.showsCursor ? "with cursor" : "without");
        const auto window = ColourWindow::show(m_monitor, grey);
        ASSERT_TRUE(window);
        StreamOptions options;
        // An empty size gives the picture at full size, so an offset on the monitor is the same
        // offset in the image.
        options.outputSize = {};
        options.showsCursor = k.showsCursor;
        start(options);
        ASSERT_TRUE(pollUntil([&] { return m_log->shows(grey, 0.1, 0.1); }));
        const QImage& image = m_log->latest->image();
        const QPoint at(pointer->root_x - m_monitor.x(), pointer->root_y - m_monitor.y());
        int marked = 0;
        // Looks at 32 × 32 pixels around the pointer. On an evenly grey window any other colour
        // there is the cursor, whatever its shape; with the pointer at 639, 359 the columns are
        // 623 to 654.
        for (int y = at.y() - 16; y < at.y() + 16; ++y) {
            for (int x = at.x() - 16; x < at.x() + 16; ++x)
                marked += (image.pixel(x, y) & 0xFFFFFF) != grey;
        }
        if (k.showsCursor)
            EXPECT_GT(marked, 10);
        else
            EXPECT_EQ(marked, 0);
        // The server's own cursor drawing, around each read of the screen, is no change.
        settle();
        runFor(1000ms);
        EXPECT_EQ(m_log->complete, 0);
        stop();
        m_stream.reset();
        m_log->latest.reset();
    }
}

TEST_F(X11CaptureStreamTest, TheServiceListsTheMonitorsAndThisProcess)
{
    // As in startOf, the outer optional tells whether the call completed and the inner one whether
    // it brought a list.
    auto content = std::make_shared<std::optional<std::optional<CapturableContent>>>();
    m_service->listCapturableContent(
        [content](std::optional<CapturableContent> c) { *content = std::move(c); });
    EXPECT_FALSE(*content) << "completed inside the call";
    ASSERT_TRUE(pollUntil([&] { return content->has_value(); }));
    ASSERT_TRUE(**content);
    const CapturableContent& listed = ***content;
    EXPECT_TRUE(std::any_of(listed.displays.begin(), listed.displays.end(), [&](const CapturableDisplay& d) {
        return d.displayID == m_display->displayID();
    }));
    EXPECT_EQ(listed.displays.size(), ActiveMonitors::query(*m_probe)->all().size());
    EXPECT_TRUE(std::any_of(listed.clients.begin(), listed.clients.end(), [](const ClientProcess& a) {
        return a.processID == QCoreApplication::applicationPid();
    }));

    EXPECT_TRUE(m_service->preflightAccess());
    EXPECT_EQ(m_service->displayPixelSize(m_display->displayID()), QSize(1280, 720));
    // The number is copied because the handle that knows it goes next. From then on the service
    // must answer with QSize() instead of the size it gave before.
    const std::uint32_t gone = m_display->displayID();
    m_display.reset();
    EXPECT_EQ(m_service->displayPixelSize(gone), QSize());

    auto stream = makeStream(gone, {});
    const std::optional<CaptureError> error = startOf(*stream);
    ASSERT_TRUE(error) << "a stream of a display that is not there";
    EXPECT_FALSE(error->message.isEmpty());
}

} // namespace
} // namespace lumbra
