#include "ColourWindow.h"
#include "CompositorProbe.h"
#include "CreatedDisplay.h"
#include "EventLoop.h"
#include "GnomeSession.h"

#include "platform/gnome/GnomeCaptureService.h"
#include "platform/gnome/GnomeDisplayRegistry.h"
#include "platform/gnome/GnomeVirtualDisplayService.h"

#include <algorithm>
#include <iostream>

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace lumbra {
namespace {

using namespace std::chrono_literals;

class Recorder final : public FrameListener, public StreamStopListener {
public:
    std::vector<FrameStatus> statuses;
    QSize pictureSize;
    QRgb centre = 0;
    QRgb corner = 0; ///< the top-left pixel
    std::vector<QString> stops;

    void frameArrived(const CapturedFrame& frame, MediaKind) override
    {
        statuses.push_back(frame.status);
        if (frame.surface) {
            const QImage& image = frame.surface->image();
            pictureSize = image.size();
            centre = image.pixel(image.width() / 2, image.height() / 2) & 0xFFFFFF;
            corner = image.pixel(0, 0) & 0xFFFFFF;
        }
    }
    void streamStopped(const CaptureError& error) override { stops.push_back(error.message); }

    long count(FrameStatus status) const { return std::count(statuses.begin(), statuses.end(), status); }
};

class GnomeCaptureSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LUMBRA_REQUIRE_GNOME_SESSION();
        m_displays = GnomeVirtualDisplayService::connect(m_registry);
        ASSERT_TRUE(m_displays);
    }

    void TearDown() override
    {
        if (m_stream)
            m_stream->stop([] {});
    }

    // Makes a display and captures it until its first picture, which must not be red; m_place is
    // where X clients see it.
    void captureANewDisplay()
    {
        const auto probe = test::CompositorProbe::open();
        ASSERT_TRUE(probe);
        const std::optional<MutterDisplayState> before = probe->state();
        ASSERT_TRUE(before);
        DisplayDescriptor descriptor;
        descriptor.name = QStringLiteral("Red");
        descriptor.maxPixelsWide = 1280;
        descriptor.maxPixelsHigh = 720;
        m_display = madeHandle(m_displays->createDisplay(descriptor));
        ASSERT_TRUE(m_display);
        // XWayland shows the new monitor at its place in the layout.
        probe->waitFor([&](const MutterDisplayState& now) {
            for (const MutterMonitor& m : test::CompositorProbe::added(*before, now))
                if (const MutterLogicalMonitor* logical = now.logicalMonitorOf(m.key))
                    m_place = now.geometryOf(*logical);
            return m_place.has_value();
        });
        ASSERT_TRUE(m_place);

        m_stream = m_capture->makeStream({m_display->displayID(), {}}, {}, m_recorder);
        m_stream->setOutputSize(QSize(320, 180));
        m_stream->addFrameListener(m_recorder, MediaKind::Video);
        m_stream->start([](CaptureResult) {});
        ASSERT_TRUE(test::pollUntil([&] { return m_recorder->count(FrameStatus::Complete) > 0; }, 5s));
        ASSERT_NE(m_recorder->centre, 0xFF0000u) << "the desktop is red already";
        // mutter 48.7 skips a change that comes within a frame's interval of the frame before, and the
        // frame it means to send after it never comes: what the tests change comes after that interval.
        test::runFor(100ms);
    }

    int m_argc = 0;
    QCoreApplication m_app{m_argc, nullptr};
    std::shared_ptr<GnomeDisplayRegistry> m_registry = std::make_shared<GnomeDisplayRegistry>();
    std::unique_ptr<GnomeVirtualDisplayService> m_displays;
    std::shared_ptr<Recorder> m_recorder = std::make_shared<Recorder>();
    std::unique_ptr<GnomeCaptureService> m_capture = std::make_unique<GnomeCaptureService>(m_registry);
    std::unique_ptr<VirtualDisplayHandle> m_display;
    std::optional<QRect> m_place;
    std::unique_ptr<CaptureStream> m_stream;
};

TEST_F(GnomeCaptureSessionTest, ADisplaysPicturesComeAtTheOutputSizeEvenWhenStillUntilItGoes)
{
    DisplayDescriptor descriptor;
    descriptor.name = QStringLiteral("Captured");
    descriptor.maxPixelsWide = 1280;
    descriptor.maxPixelsHigh = 720;
    std::unique_ptr<VirtualDisplayHandle> display = madeHandle(m_displays->createDisplay(descriptor));
    ASSERT_TRUE(display);
    const std::uint32_t id = display->displayID();

    GnomeCaptureService capture(m_registry);
    EXPECT_EQ(capture.displayPixelSize(id), QSize(1280, 720));
    std::optional<CapturableContent> content;
    capture.listCapturableContent([&](std::optional<CapturableContent> c) { content = std::move(c); });
    ASSERT_TRUE(test::pollUntil([&] { return content.has_value(); }));
    ASSERT_EQ(content->displays.size(), 1u);
    EXPECT_EQ(content->displays[0].displayID, id);

    StreamSettings settings;
    settings.maxFrameRate = {30, 1};
    std::unique_ptr<CaptureStream> stream = capture.makeStream({id, {}}, settings, m_recorder);
    stream->setOutputSize(QSize(320, 320));
    ASSERT_TRUE(stream->addFrameListener(m_recorder, MediaKind::Video));
    std::optional<std::optional<CaptureError>> started;
    stream->start([&](CaptureResult result) {
        started = result ? std::nullopt : std::optional<CaptureError>(result.reason());
    });
    ASSERT_TRUE(test::pollUntil([&] { return started.has_value(); }));
    ASSERT_FALSE(*started) << (*started)->message.toStdString();

    // The first picture of a still desktop, then a sign of life a second.
    ASSERT_TRUE(test::pollUntil([&] { return m_recorder->count(FrameStatus::Complete) > 0; }, 5s));
    EXPECT_EQ(m_recorder->pictureSize, QSize(320, 180));
    test::runFor(3500ms);
    EXPECT_GE(m_recorder->count(FrameStatus::Idle), 2);
    std::cout << "[          ] in 3.5 s of a still desktop: " << m_recorder->count(FrameStatus::Complete)
              << " pictures, " << m_recorder->count(FrameStatus::Idle) << " idle notices\n";

    // The desktop is still, yet a new output size gets a picture of that size.
    stream->setOutputSize(QSize(640, 640));
    EXPECT_TRUE(test::pollUntil([&] { return m_recorder->pictureSize == QSize(640, 360); }, 5s));

    // The display goes while it is captured: the stream says so.
    display.reset();
    ASSERT_TRUE(test::pollUntil([&] { return !m_recorder->stops.empty(); }, 5s));
    std::cout << "[          ] stopped with: " << m_recorder->stops.front().toStdString() << "\n";
    stream->stop([] {});
}

TEST_F(GnomeCaptureSessionTest, AWindowOnTheDisplayShowsInItsPreviewWithinASecond)
{
    ASSERT_NO_FATAL_FAILURE(captureANewDisplay());
    const std::unique_ptr<test::ColourWindow> window = test::ColourWindow::show(*m_place, 0xFF0000);
    ASSERT_TRUE(window) << "no XWayland display";
    EXPECT_TRUE(test::pollUntil([&] { return m_recorder->centre == 0xFF0000u; }, 1s))
        << "centre of the preview: " << std::hex << m_recorder->centre;
}

// mutter 48 tells which part changed, in desktop coordinates: the change shows where it is in the
// preview, and what did not change stays as it was.
TEST_F(GnomeCaptureSessionTest, AChangeToPartOfTheDisplayShowsWhereItIs)
{
    ASSERT_NO_FATAL_FAILURE(captureANewDisplay());
    const std::unique_ptr<test::ColourWindow> window = test::ColourWindow::show(*m_place, 0xFF0000);
    ASSERT_TRUE(window) << "no XWayland display";
    ASSERT_TRUE(test::pollUntil([&] { return m_recorder->centre == 0xFF0000u; }, 1s));
    // Past the frame interval again (see captureANewDisplay).
    test::runFor(100ms);
    const QPoint middle(m_place->width() / 2, m_place->height() / 2);
    window->fill(0x0000FF, QRect(middle - QPoint(100, 100), QSize(200, 200)));
    EXPECT_TRUE(test::pollUntil([&] { return m_recorder->centre == 0x0000FFu; }, 1s))
        << "centre of the preview: " << std::hex << m_recorder->centre;
    EXPECT_EQ(m_recorder->corner, 0xFF0000u) << std::hex << m_recorder->corner;
}

} // namespace
} // namespace lumbra
