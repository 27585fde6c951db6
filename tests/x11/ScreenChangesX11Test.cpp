#include "manager/DisplayManager.h"

#include "preview/PreviewWindow.h"

#include "EventLoop.h"
#include "LiveManager.h"
#include "TestApplication.h"
#include "X11Session.h"
#include "XrandrProbe.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <cstdlib>

#include <gtest/gtest.h>

using namespace lumbra;
using test::pollUntil;
using test::XrandrProbe;

namespace {

QScreen* screenAt(const QRect& geometry)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry() == geometry)
            return screen;
    }
    return nullptr;
}

QString describe(const QRect& r)
{
    return QStringLiteral("(%1, %2, %3 × %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

DisplayConfig record(const QString& name, std::uint32_t serial)
{
    return DisplayConfig{QUuid::createUuid(), name, 1280, 720, 60, serial, {}, {}, {}, {}};
}

// A second monitor of the session that is not one of the program's displays, as a plugged-in
// monitor would be; taken away again at the end.
class ExtraMonitor {
public:
    static constexpr const char* name = "PHYS-2";

    explicit ExtraMonitor(QSize framebuffer) : m_framebuffer(framebuffer) {}
    ~ExtraMonitor()
    {
        XrandrProbe::run({QStringLiteral("--delmonitor"), QString::fromLatin1(name)});
        XrandrProbe::run({QStringLiteral("--fb"),
                          QStringLiteral("%1x%2").arg(m_framebuffer.width()).arg(m_framebuffer.height())});
    }

    /// Adds the monitor at \a geometry.
    static bool add(const QRect& geometry) { return XrandrProbe::run(setArguments(geometry)); }

    static bool remove()
    {
        return XrandrProbe::run({QStringLiteral("--delmonitor"), QString::fromLatin1(name)});
    }

private:
    static QStringList setArguments(const QRect& geometry)
    {
        return {QStringLiteral("--setmonitor"), QString::fromLatin1(name),
                QStringLiteral("%1/%2x%3/%4+%5+%6")
                    .arg(geometry.width())
                    .arg(geometry.width() * 509 / 1920)
                    .arg(geometry.height())
                    .arg(geometry.height() * 509 / 1920)
                    .arg(geometry.x())
                    .arg(geometry.y()),
                QStringLiteral("none")};
    }

private:
    QSize m_framebuffer;
};

} // namespace

// Monitors coming and going under a running manager, as Qt reports them from the X server.
TEST(ScreenChangesX11, PreviewsAndTheMainWindowFollowMonitorsThatChangeOrGo)
{
    LUMBRA_REQUIRE_X11_SESSION();
    const test::TestApplication<QApplication> app;

    const std::optional<QSize> framebuffer = XrandrProbe::screenSize();
    ASSERT_TRUE(framebuffer);
    ExtraMonitor extra(*framebuffer);
    const QRect extraFirst(1920, 0, 1366, 768);
    ASSERT_TRUE(XrandrProbe::run({QStringLiteral("--fb"), QStringLiteral("3606x1080")}));
    ASSERT_TRUE(ExtraMonitor::add(extraFirst));
    ASSERT_TRUE(pollUntil([&] { return screenAt(extraFirst) != nullptr; }));

    const test::LiveManager live({record("Stage", 1), record("Wings", 2)});
    ASSERT_TRUE(live.ready());
    DisplayManager& manager = live.manager();
    ASSERT_TRUE(pollUntil([&] { return manager.previewCount() == 2; }));
    PreviewWindowController& stage = *live.previewAt(0);
    PreviewWindowController& wings = *live.previewAt(1);
    QScreen* own = nullptr;
    ASSERT_TRUE(pollUntil([&] {
        for (QScreen* screen : QGuiApplication::screens()) {
            if (manager.screenNumber(screen) == manager.displays()[0]->displayID())
                own = screen;
        }
        return own != nullptr;
    }));

    // One preview covers the extra monitor, the other lies on it; the main window lies on one of
    // the program's own displays.
    const QRect saved = stage.window().geometry();
    stage.enterFullScreen(screenAt(extraFirst));
    ASSERT_TRUE(pollUntil([&] { return stage.window().geometry() == extraFirst; }));
    const QRect onExtra(2300, 300, 480, 270);
    wings.window().setFrame(onExtra);
    QWidget main;
    manager.setMainWindow(&main);
    main.resize(400, 300);
    main.move(own->geometry().topLeft() + QPoint(100, 100));
    main.show();
    ASSERT_TRUE(pollUntil([&] { return wings.window().geometry() == onExtra && main.isVisible(); }));

    // The monitor goes: the full-screen preview comes back to its frame and level, the other one
    // into view, and the main window, which a user cannot reach on a display nobody looks at, is
    // centred on the remaining physical monitor.
    ASSERT_TRUE(ExtraMonitor::remove());
    EXPECT_TRUE(pollUntil([&] { return !stage.isInFullScreen() && stage.window().geometry() == saved; }))
        << describe(stage.window().geometry()).toStdString();
    EXPECT_EQ(stage.level(), StackingLevel::KeptOnTop);
    // Whether the window manager first pulls the other preview to the edge of the remaining
    // monitor (leaving a sliver on it) or not, it ends 40 points inside that monitor's corner.
    const QRect remaining(0, 0, 1920, 1080);
    EXPECT_TRUE(pollUntil([&] { return wings.window().geometry() == QRect(40, 40, 480, 270); }))
        << describe(wings.window().geometry()).toStdString();
    // Centred, give or take what the window manager's frame adds.
    EXPECT_TRUE(pollUntil([&] {
        const QPoint offCentre = main.frameGeometry().center() - remaining.center();
        return std::abs(offCentre.x()) <= 10 && std::abs(offCentre.y()) <= 10;
    })) << describe(main.frameGeometry()).toStdString();
}
