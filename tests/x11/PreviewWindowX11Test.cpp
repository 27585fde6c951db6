/*
 * Puts real preview windows under a running window manager and checks the outcome from outside.
 * LivePreview builds one virtual display with its preview controller on the X11 services, and
 * WindowProbe asks the server over a second connection for states, stacking and geometry. Window
 * managers act on requests in their own time, so the tests change something through the controller
 * and poll the probe until the server agrees. Where something must not happen, they wait a little
 * longer and look again.
 */
#include "preview/PreviewWindow.h"
#include "preview/PreviewWindowController.h"
#include "preview/QtScreenSource.h"

#include "platform/QtScheduler.h"
#include "platform/x11/X11CaptureService.h"
#include "platform/x11/X11PointerButtons.h"
#include "platform/x11/X11VirtualDisplayService.h"
#include "platform/x11/X11WindowHints.h"
#include "platform/x11/XcbConnection.h"

#include "EventLoop.h"
#include "FakePointer.h"
#include "FakeWakeNotifier.h"
#include "TestApplication.h"
#include "X11Session.h"

#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

using namespace lumbra;
using namespace std::chrono_literals;
using test::pollUntil;

namespace {

// What the window manager and the X server say about a window, asked over a connection of our own.
class WindowProbe {
public:
    // The methods use the connection unchecked, so a probe needs a reachable server; the tests
    // make sure of the session first.
    WindowProbe() : m_connection(XcbConnection::open(nullptr)) {}

    // Looks for one atom in the window's _NET_WM_STATE list. A failed request or a missing
    // property counts as the state being off.
    bool hasState(xcb_window_t window, const char* state) const
    {
        const xcb_atom_t property = m_connection->intern("_NET_WM_STATE");
        const xcb_atom_t wanted = m_connection->intern(state);
        xcb_connection_t* c = m_connection->get();
        const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, property, XCB_ATOM_ATOM, 0, 64), nullptr));
        if (!reply)
            return false;
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        // The length comes in bytes and an atom takes four, so 12 bytes are 3 states.
        const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
        return std::find(atoms, atoms + count, wanted) != atoms + count;
    }

    /// The bytes of a property of any type, empty when it is missing.
    QByteArray bytes(xcb_window_t window, const char* name, xcb_atom_t type = XCB_ATOM_ANY) const
    {
        xcb_connection_t* c = m_connection->get();
        // The limit of 1024 counts 32-bit units, so up to 4096 bytes are read.
        const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, m_connection->intern(name), type, 0, 1024), nullptr));
        if (!reply)
            return {};
        return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                          xcb_get_property_value_length(reply.get()));
    }

    /// The first value of a CARDINAL property, or nothing.
    std::optional<std::uint32_t> cardinal(xcb_window_t window, const char* name) const
    {
        // When the property has another type the server sends no value, so the size check below
        // covers that case as well as a missing property.
        const QByteArray value = bytes(window, name, XCB_ATOM_CARDINAL);
        if (value.size() < 4)
            return std::nullopt;
        std::uint32_t first = 0;
        // Copied because a byte array promises no alignment for a 32-bit read.
        std::memcpy(&first, value.constData(), 4);
        return first;
    }

    /// From now on, remembers whether \a window is unmapped.
    void watchUnmaps(xcb_window_t window)
    {
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        // Event masks are kept per client, so this selection leaves the application's own events
        // on the window alone.
        xcb_change_window_attributes(m_connection->get(), window, XCB_CW_EVENT_MASK, &mask);
        // Without the flush the request could wait in the output buffer while the window is
        // unmapped unnoticed.
        xcb_flush(m_connection->get());
    }

    // Drains the events that have arrived, without waiting, and remembers a hit, so later calls
    // stay true. The flag belongs to the whole probe, not to a window: watch one window per probe.
    bool sawUnmap(xcb_window_t window)
    {
        while (xcb_generic_event_t* raw = xcb_poll_for_event(m_connection->get())) {
            const XcbReply<xcb_generic_event_t> event(raw);
            // The top bit marks events sent by another client; masking it off lets both kinds
            // match.
            if ((event->response_type & 0x7f) == XCB_UNMAP_NOTIFY &&
                reinterpret_cast<const xcb_unmap_notify_event_t*>(raw)->window == window)
                m_unmapped = true;
        }
        return m_unmapped;
    }

    // Viewable is stricter than mapped: the ancestors must be mapped too, so a window inside an
    // unmapped frame does not count.
    bool isViewable(xcb_window_t window) const
    {
        xcb_connection_t* c = m_connection->get();
        const XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    /// The managed windows from bottom to top, as the window manager stacks them.
    std::vector<xcb_window_t> stacking() const
    {
        const xcb_atom_t property = m_connection->intern("_NET_CLIENT_LIST_STACKING");
        xcb_connection_t* c = m_connection->get();
        const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            c, xcb_get_property(c, 0, m_connection->root(), property, XCB_ATOM_WINDOW, 0, 1024), nullptr));
        if (!reply)
            return {};
        const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
        return {windows, windows + xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_window_t))};
    }

    // The list runs from bottom to top, so a later position means higher. If either window is
    // missing from it the answer is false, which keeps a poll waiting until both are managed.
    bool isAbove(xcb_window_t upper, xcb_window_t lower) const
    {
        const std::vector<xcb_window_t> order = stacking();
        const auto u = std::find(order.begin(), order.end(), upper);
        const auto l = std::find(order.begin(), order.end(), lower);
        return u != order.end() && l != order.end() && u > l;
    }

    /// The window's rectangle on the root window.
    QRect rootGeometry(xcb_window_t window) const
    {
        xcb_connection_t* c = m_connection->get();
        const XcbReply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
        // The geometry reply gives a position relative to the parent, which may be the window
        // manager's frame. Translating the window's own origin to the root gives its true place on
        // the screen.
        const XcbReply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, window, m_connection->root(), 0, 0), nullptr));
        if (!geometry || !origin)
            return {};
        return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    }

private:
    std::unique_ptr<XcbConnection> m_connection;
    bool m_unmapped = false;
};

// Tells monitors apart by exact position and size; null when none matches.
QScreen* screenAt(const QRect& geometry)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry() == geometry)
            return screen;
    }
    return nullptr;
}

// One display's preview with the real X11 services, in a widget application of its own.
class LivePreview {
public:
    // The services are already connected by their member initialisers. If one of them or the
    // display is missing, the controller stays null and ready() is false, so a test must check
    // ready() before it uses controller() or addPreview().
    explicit LivePreview(const DisplayConfig& config)
    {
        if (m_displays) {
            if (VirtualDisplay::Created created = VirtualDisplay::create(config, *m_displays))
                m_display = std::move(created.value());
        }
        if (!m_display || !m_capture || !m_pointer)
            return;
        m_context = std::make_unique<CaptureContext>(CaptureContext{m_scheduler, *m_capture, m_wake});
        m_store = std::make_unique<SettingsStore>(m_folder.filePath(QStringLiteral("settings.json")));
        m_controller =
            std::make_unique<PreviewWindowController>(m_display, *m_context, *m_store, *m_pointer, m_screens);
    }

    bool ready() const { return m_controller != nullptr; }
    PreviewWindowController& controller() const { return *m_controller; }

    /// One more preview of the same display.
    PreviewWindowController& addPreview()
    {
        // Shares the display, context and store with the first preview. The vector holds pointers,
        // so references returned earlier stay valid when it grows.
        return *m_more.emplace_back(std::make_unique<PreviewWindowController>(m_display, *m_context, *m_store,
                                                                              *m_pointer, m_screens));
    }
    /// The hints over the application's own connection; null without one.
    WindowHints* hints() const { return m_hints.get(); }

private:
    // The order of the members matters. The application comes first because Qt's windows need it,
    // and destruction runs backwards: the previews go first, then the store, services and display
    // they use, and the application last.
    test::TestApplication<QApplication> m_app;
    decltype(X11VirtualDisplayService::connect()) m_displays = X11VirtualDisplayService::connect();
    std::shared_ptr<VirtualDisplay> m_display;
    QtScheduler m_scheduler;
    decltype(X11CaptureService::connect()) m_capture = X11CaptureService::connect();
    decltype(X11PointerButtons::connect()) m_pointer = X11PointerButtons::connect();
    test::FakeWakeNotifier m_wake;
    std::unique_ptr<CaptureContext> m_context;
    QTemporaryDir m_folder;
    std::unique_ptr<SettingsStore> m_store;
    QtScreenSource m_screens;
    std::unique_ptr<X11WindowHints> m_hints = X11WindowHints::connect();
    std::unique_ptr<PreviewWindowController> m_controller;
    std::vector<std::unique_ptr<PreviewWindowController>> m_more;
};

} // namespace

// A preview under a real window manager: kept above other windows, and full screen on a monitor.
TEST(PreviewWindowX11, FloatsAboveOthersAndCoversExactlyTheChosenMonitor)
{
    LUMBRA_REQUIRE_X11_SESSION();
    const LivePreview live(DisplayConfig{QUuid::createUuid(), "Watched", 1280, 720, 60, 4, {}, {}, {}, {}});
    ASSERT_TRUE(live.ready());
    // Qt learns of the new monitor from the server.
    ASSERT_TRUE(pollUntil([] { return QGuiApplication::screens().size() >= 2; }));
    PreviewWindowController& controller = live.controller();
    controller.show();

    const WindowProbe probe;
    // Asking for winId() makes Qt create the native window if there is none yet.
    const auto window = static_cast<xcb_window_t>(controller.window().winId());
    EXPECT_TRUE(pollUntil([&] { return probe.hasState(window, "_NET_WM_STATE_ABOVE"); }));

    // An ordinary window brought forward afterwards still stays below the preview.
    QWidget ordinary;
    // Reaches 50 pixels past the preview on each side, so the two overlap and the stacking decides
    // which is seen.
    ordinary.setGeometry(controller.window().geometry().adjusted(-50, -50, 50, 50));
    ordinary.show();
    ordinary.activateWindow();
    const auto other = static_cast<xcb_window_t>(ordinary.winId());
    // Wait for the activation first; before it, the preview could be on top merely because nothing
    // had been raised.
    ASSERT_TRUE(pollUntil([&] { return QApplication::activeWindow() == &ordinary; }));
    EXPECT_TRUE(pollUntil([&] { return probe.isAbove(window, other); })) << "the preview went under";
    ordinary.close();

    // The tests expect the session's physical monitor at the origin with 1920 x 1080 pixels.
    QScreen* physical = screenAt(QRect(0, 0, 1920, 1080));
    ASSERT_TRUE(physical);
    // Where the program put it, once the window manager has placed it there.
    const QRect before = controller.window().geometry();
    ASSERT_TRUE(pollUntil([&] { return probe.rootGeometry(window) == before; }));
    controller.enterFullScreen(physical);
    EXPECT_TRUE(pollUntil([&] { return probe.rootGeometry(window) == QRect(0, 0, 1920, 1080); }))
        << "at " << probe.rootGeometry(window).x() << "," << probe.rootGeometry(window).y() << " "
        << probe.rootGeometry(window).width() << "x" << probe.rootGeometry(window).height();
    // Checked once without polling: full screen must not have cost the window its place above the
    // others.
    EXPECT_TRUE(probe.hasState(window, "_NET_WM_STATE_ABOVE"));

    // Leaving must give back the exact rectangle recorded before, position included.
    controller.exitFullScreen();
    EXPECT_TRUE(pollUntil([&] { return probe.rootGeometry(window) == before; }))
        << "at " << probe.rootGeometry(window).x() << "," << probe.rootGeometry(window).y();
    controller.window().close();
}

// Dragging a preview's corner: the window manager runs the resize, and keeps the display's
// proportions at every step because the window asked it to, not only once the button is up.
TEST(PreviewWindowX11, TheWindowManagerKeepsTheProportionsWhileTheUserResizes)
{
    LUMBRA_REQUIRE_X11_SESSION();
    const LivePreview live(DisplayConfig{QUuid::createUuid(), "Resized", 1600, 900, 60, 5, {}, {}, {}, {}});
    auto hints = X11WindowHints::connect();
    ASSERT_TRUE(live.ready() && hints);
    PreviewWindowController& controller = live.controller();
    // Set before the window is shown, so the hints are there when the window manager takes it.
    controller.window().setWindowHints(hints.get());
    controller.show();
    // 480 x 270 has the display's 16:9 shape, so the drag starts from a proportional frame.
    controller.window().setFrame(QRect(200, 200, 480, 270));

    const WindowProbe probe;
    const auto window = static_cast<xcb_window_t>(controller.window().winId());
    ASSERT_TRUE(pollUntil([&] { return probe.rootGeometry(window) == QRect(200, 200, 480, 270); }));

    // Press on the bottom-right corner and drag only to the right.
    const QPoint corner(200 + 480 - 2, 200 + 270 - 2);
    test::fakePointer(
        {QStringLiteral("mousemove"), QString::number(corner.x()), QString::number(corner.y())});
    // Gives the window manager time to see the pointer at the corner before the button goes down.
    test::runFor(std::chrono::milliseconds(100));
    test::fakePointer({QStringLiteral("mousedown"), QStringLiteral("1")});
    test::runFor(std::chrono::milliseconds(100));
    // Allows two pixels of height for rounding: 540 x 304 is off by 4 and passes, while 540 x 270,
    // a width dragged alone, is off by 540 and fails against the limit of 32.
    const auto proportional = [](const QRect& r) {
        return std::abs(r.height() * 16 - r.width() * 9) <= 16 * 2;
    };
    for (int step = 1; step <= 4; ++step) {
        test::fakePointer({QStringLiteral("mousemove"), QString::number(corner.x() + 60 * step),
                           QString::number(corner.y())});
        const int wanted = 480 + 60 * step;
        // The width must follow the pointer, within 4 pixels: the four steps want 540, 600, 660
        // and 720.
        EXPECT_TRUE(pollUntil([&] { return std::abs(probe.rootGeometry(window).width() - wanted) <= 4; }))
            << "step " << step << ": " << probe.rootGeometry(window).width();
        // Read while the button is still down, so the shape is judged during the resize.
        const QRect during = probe.rootGeometry(window);
        EXPECT_TRUE(proportional(during))
            << "step " << step << ": " << during.width() << "x" << during.height();
    }
    test::fakePointer({QStringLiteral("mouseup"), QStringLiteral("1")});
    // The window needs a moment to notice that the drag has ended; the final shape is judged after
    // that.
    EXPECT_TRUE(pollUntil([&] { return !controller.window().isInUserResize(); }));
    EXPECT_TRUE(proportional(controller.window().geometry()));
    // The last step asked for about 720, so a width above 600 shows that the new size was kept and
    // did not fall back to 480.
    EXPECT_GT(controller.window().geometry().width(), 600);
    controller.window().close();
}

// Full screen through the window manager: the preview covers the monitor and stays above another
// preview that is activated after it; leaving gives back the frame and drops the state.
TEST(PreviewWindowX11, AFullScreenPreviewStaysAboveAnActivatedOne)
{
    LUMBRA_REQUIRE_X11_SESSION();
    // Not const, because addPreview() changes it.
    LivePreview live(DisplayConfig{QUuid::createUuid(), "Covering", 1280, 720, 60, 6, {}, {}, {}, {}});
    ASSERT_TRUE(live.ready() && live.hints());
    ASSERT_TRUE(pollUntil([] { return QGuiApplication::screens().size() >= 2; }));
    PreviewWindowController& covering = live.controller();
    PreviewWindowController& other = live.addPreview();
    // Both previews get the hints before they are first shown.
    covering.setWindowHints(live.hints());
    other.setWindowHints(live.hints());
    covering.show();
    other.show();

    const WindowProbe probe;
    const auto window = static_cast<xcb_window_t>(covering.window().winId());
    const auto otherWindow = static_cast<xcb_window_t>(other.window().winId());
    const QRect before = covering.window().geometry();
    // The window manager must have placed the window first, or the comparison after leaving full
    // screen would have no settled starting point.
    ASSERT_TRUE(pollUntil([&] { return probe.rootGeometry(window) == before; }));
    QScreen* physical = screenAt(QRect(0, 0, 1920, 1080));
    ASSERT_TRUE(physical);
    covering.enterFullScreen(physical);
    // State and geometry are polled apart, since they need not change at the same moment.
    EXPECT_TRUE(pollUntil([&] { return probe.hasState(window, "_NET_WM_STATE_FULLSCREEN"); }));
    EXPECT_TRUE(pollUntil([&] { return probe.rootGeometry(window) == QRect(0, 0, 1920, 1080); }));

    // Showing the second preview again brings it forward and activates it, which is what might put
    // it over the full-screen one.
    other.show();
    ASSERT_TRUE(pollUntil([&] { return QApplication::activeWindow() == &other.window(); }));
    EXPECT_TRUE(pollUntil([&] { return probe.isAbove(window, otherWindow); }))
        << "the other preview covers it";
    // The poll above ends at its first success. This wait catches a restacking that arrives late,
    // and the checks after it repeat the whole full-screen condition.
    test::runFor(200ms);
    EXPECT_TRUE(probe.isAbove(window, otherWindow)) << "covered later";
    EXPECT_TRUE(probe.hasState(window, "_NET_WM_STATE_FULLSCREEN"));
    EXPECT_EQ(probe.rootGeometry(window), QRect(0, 0, 1920, 1080));

    covering.exitFullScreen();
    EXPECT_TRUE(pollUntil([&] { return probe.rootGeometry(window) == before; }))
        << "at " << probe.rootGeometry(window).x() << "," << probe.rootGeometry(window).y() << " "
        << probe.rootGeometry(window).width() << "x" << probe.rootGeometry(window).height();
    EXPECT_FALSE(probe.hasState(window, "_NET_WM_STATE_FULLSCREEN"));
    // Full screen must not change the chosen level: the preview is still one kept on top.
    EXPECT_EQ(covering.level(), StackingLevel::KeptOnTop);
    other.window().close();
    covering.window().close();
}

// Keep on Top asks the window manager: the window keeps its id and stays mapped throughout.
TEST(PreviewWindowX11, KeepOnTopTogglesWithoutANewWindow)
{
    LUMBRA_REQUIRE_X11_SESSION();
    LivePreview live(DisplayConfig{QUuid::createUuid(), "Toggled", 1280, 720, 60, 7, {}, {}, {}, {}});
    ASSERT_TRUE(live.ready() && live.hints());
    PreviewWindowController& controller = live.controller();
    controller.setWindowHints(live.hints());
    controller.show();

    WindowProbe probe;
    const auto window = static_cast<xcb_window_t>(controller.window().winId());
    // The first toggle must start from a window that is known to be above.
    ASSERT_TRUE(pollUntil([&] { return probe.hasState(window, "_NET_WM_STATE_ABOVE"); }));
    // Starts after the first mapping, so what it records can come from the toggles alone.
    probe.watchUnmaps(window);
    // The preview starts above, so the first toggle must clear the state and the second must set
    // it again.
    for (const bool above : {false, true}) {
        controller.toggleFloating();
        EXPECT_TRUE(pollUntil([&] { return probe.hasState(window, "_NET_WM_STATE_ABOVE") == above; }))
            << (above ? "not above" : "still above");
        // Qt may replace the native window when window flags change; a new id would give that
        // away.
        EXPECT_EQ(static_cast<xcb_window_t>(controller.window().winId()), window);
    }
    // Leaves time for a late unmap event to arrive before the queue is read.
    test::runFor(100ms);
    EXPECT_FALSE(probe.sawUnmap(window));
    // The events reveal a short disappearance, and this check covers how the window ends up.
    EXPECT_TRUE(probe.isViewable(window));
    controller.window().close();
}

// Window-manager rules can pick previews out, and the option takes them off the task bar and
// the pager and puts them on every workspace, then back.
TEST(PreviewWindowX11, NamedForRulesAndOnEveryWorkspaceOnRequest)
{
    LUMBRA_REQUIRE_X11_SESSION();
    LivePreview live(DisplayConfig{QUuid::createUuid(), "Named", 1280, 720, 60, 8, {}, {}, {}, {}});
    ASSERT_TRUE(live.ready() && live.hints());
    PreviewWindowController& controller = live.controller();
    controller.setWindowHints(live.hints());
    controller.show();

    const WindowProbe probe;
    const auto window = static_cast<xcb_window_t>(controller.window().winId());
    ASSERT_TRUE(pollUntil([&] { return probe.hasState(window, "_NET_WM_STATE_ABOVE"); }));
    // WM_CLASS holds two strings, each ended by a null byte: 6 + 1 + 6 + 1 = 14. The length is
    // given because the array would otherwise stop at the first null.
    EXPECT_EQ(probe.bytes(window, "WM_CLASS"), QByteArray("lumbra\0Lumbra\0", 14));
    EXPECT_EQ(probe.bytes(window, "WM_WINDOW_ROLE"), QByteArray("preview"));

    // The desktop number 0xFFFFFFFF is the EWMH value for a window on all desktops.
    const auto everywhere = [&] {
        return probe.hasState(window, "_NET_WM_STATE_SKIP_TASKBAR") &&
               probe.hasState(window, "_NET_WM_STATE_SKIP_PAGER") &&
               probe.cardinal(window, "_NET_WM_DESKTOP") == 0xFFFFFFFFu;
    };
    // A missing desktop property does not equal 0, so this also waits until the window manager has
    // assigned the first desktop.
    const auto ordinary = [&] {
        return !probe.hasState(window, "_NET_WM_STATE_SKIP_TASKBAR") &&
               !probe.hasState(window, "_NET_WM_STATE_SKIP_PAGER") &&
               probe.cardinal(window, "_NET_WM_DESKTOP") == 0u;
    };
    // The window manager sets the desktop as it takes the window, on its own time.
    EXPECT_TRUE(pollUntil(ordinary));
    controller.setOnAllWorkspaces(true);
    EXPECT_TRUE(pollUntil(everywhere));
    controller.setOnAllWorkspaces(false);
    EXPECT_TRUE(pollUntil(ordinary));

    // Also for a window shown again with the option on, once the window manager has let it go
    // and dropped its states.
    controller.setOnAllWorkspaces(true);
    ASSERT_TRUE(pollUntil(everywhere));
    controller.window().hide();
    // Waits until the old states are gone. Otherwise the last check could pass on leftovers from
    // before the window was hidden.
    ASSERT_TRUE(pollUntil([&] { return !probe.isViewable(window) && !everywhere(); }));
    controller.window().show();
    EXPECT_TRUE(pollUntil(everywhere));
    controller.window().close();
}
