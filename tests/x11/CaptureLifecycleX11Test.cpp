/*
 * Follows a preview's capture from a virtual monitor on a real X server to the picture shown. A
 * window of another client is painted over the monitor, and the preview must take on its colours;
 * then the display is dropped and the lifecycle must report that it is reconnecting. Events are
 * processed while the test polls, so each step waits for the effect of the one before.
 */
#include "capture/CaptureLifecycle.h"

#include "platform/QtScheduler.h"
#include "platform/x11/ActiveMonitors.h"
#include "platform/x11/X11CaptureService.h"
#include "platform/x11/X11VirtualDisplayService.h"
#include "platform/x11/XcbConnection.h"

#include "ColourWindow.h"
#include "EventLoop.h"
#include "FakeWakeNotifier.h"
#include "TestApplication.h"
#include "X11Session.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace lumbra;
using namespace std::chrono_literals;
using test::pollUntil;
using test::runFor;

namespace {

// False until a first surface has arrived, so it can be polled from the start. Only the centre
// pixel counts, with its alpha masked off.
bool shows(const PreviewPicture& picture, QRgb colour)
{
    const FrameSurfacePtr& surface = picture.surface();
    if (!surface)
        return false;
    const QImage& image = surface->image();
    return (image.pixel(image.width() / 2, image.height() / 2) & 0xFFFFFF) == colour;
}

} // namespace

// The whole path of a preview's capture on the X server: a live picture, and a lost monitor.
TEST(CaptureLifecycleX11, ShowsTheLiveMonitorAndReconnectsWhenItIsLost)
{
    LUMBRA_REQUIRE_X11_SESSION();
    const test::TestApplication<QGuiApplication> app;

    auto displays = X11VirtualDisplayService::connect();
    ASSERT_TRUE(displays);
    VirtualDisplay::Created created = VirtualDisplay::create(
        DisplayConfig{QUuid::createUuid(), "Captured", 1280, 720, 59.94, 1, {}, {}, {}, {}}, *displays);
    ASSERT_TRUE(created);
    std::shared_ptr<VirtualDisplay> display = std::move(created.value());
    const auto probe = XcbConnection::open(nullptr);
    ASSERT_TRUE(probe);
    // The window below needs the monitor's place on the X screen, which is asked for over a
    // separate connection.
    const std::optional<QRect> monitor = ActiveMonitors::query(*probe)->geometryOf(display->displayID());
    ASSERT_TRUE(monitor);

    QtScheduler scheduler;
    auto capture = X11CaptureService::connect();
    ASSERT_TRUE(capture);
    test::FakeWakeNotifier wake;
    CaptureContext context{scheduler, *capture, wake};
    PreviewPicture picture;
    CaptureLifecycle lifecycle(context);
    lifecycle.receiver().setTargetPicture(&picture);
    lifecycle.setOutputSize(QSize(480, 270));
    lifecycle.start(display);
    ASSERT_TRUE(pollUntil([&] { return lifecycle.hasStream(); }));
    EXPECT_FALSE(lifecycle.isStatusVisible());

    const auto window = test::ColourWindow::show(*monitor, 0xE00000);
    ASSERT_TRUE(window);
    // The short limit also checks the delay: a change must show in the preview within 200 ms.
    EXPECT_TRUE(pollUntil([&] { return shows(picture, 0xE00000); }, 200ms));
    EXPECT_EQ(picture.surface()->image().size(), QSize(480, 270));
    window->fill(0x00C000);
    EXPECT_TRUE(pollUntil([&] { return shows(picture, 0x00C000); }, 200ms));

    // The monitor goes while its picture is being watched.
    display.reset();
    EXPECT_TRUE(pollUntil([&] { return lifecycle.statusText() == CaptureLifecycle::reconnectingText(); }));
    runFor(2500ms); // the restart finds the display gone and does nothing
    EXPECT_EQ(lifecycle.statusText(), CaptureLifecycle::reconnectingText());
    // The attempt to restart must have ended, not be left pending on a display that no longer
    // exists.
    EXPECT_FALSE(lifecycle.isStarting());
    lifecycle.close();
}
