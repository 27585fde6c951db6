#include "preview/PreviewWindow.h"
#include "preview/TitleOverlayView.h"

#include "EventLoop.h"
#include "FakePointer.h"
#include "LiveManager.h"
#include "TestApplication.h"
#include "X11Session.h"

#include <QApplication>
#include <QMenu>

#include <gtest/gtest.h>

using namespace lumbra;
using test::pollUntil;

namespace {

void movePointer(QPoint to)
{
    test::fakePointer({QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y())});
}

} // namespace

// Keep on Top turned off from the context menu, whose item lies beside the preview: the menu
// holds the pointer as it leaves the preview, so no leave reaches it. The strip still hides
// once the menu is gone, stays hidden through the reset, and follows the pointer afterwards.
TEST(PreviewChromeX11, TheTitleStripHidesWhenThePointerLeftWhileTheMenuHeldIt)
{
    LUMBRA_REQUIRE_X11_SESSION();
    const test::TestApplication<QApplication> app;
    const test::LiveManager live(
        {DisplayConfig{QUuid::createUuid(), "Strip", 1600, 900, 60, 1, {}, {}, {}, {}}});
    ASSERT_TRUE(live.ready());
    ASSERT_TRUE(pollUntil([&] { return live.manager().previewCount() == 1; }));
    PreviewWindowController& controller = *live.previewAt(0);
    const QRect start(300, 300, 480, 270);
    controller.window().setFrame(start);
    ASSERT_TRUE(pollUntil([&] { return controller.window().frame() == start; }));
    const TitleOverlayView& strip = controller.titleOverlay();

    movePointer(start.bottomRight() - QPoint(10, 10));
    ASSERT_TRUE(pollUntil([&] { return strip.opacity() == 1; }));
    test::fakePointer({QStringLiteral("click"), QStringLiteral("3")});
    ASSERT_TRUE(pollUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }));
    const auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    const QPoint item = menu->mapToGlobal(menu->actionGeometry(menu->actions().at(0)).center());
    ASSERT_FALSE(start.contains(item)) << "Keep on Top must lie beside the preview";
    movePointer(item);
    test::fakePointer({QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(pollUntil([&] { return controller.level() == StackingLevel::Normal; }));
    EXPECT_TRUE(pollUntil([&] { return strip.opacity() == 0; })) << "after the menu: " << strip.opacity();

    live.manager().resetAllPreviews();
    ASSERT_TRUE(pollUntil([&] { return controller.window().frame().topLeft() != start.topLeft(); }));
    EXPECT_TRUE(pollUntil([&] { return strip.opacity() == 0; })) << "after the reset: " << strip.opacity();

    movePointer(controller.window().frame().center());
    EXPECT_TRUE(pollUntil([&] { return strip.opacity() == 1; })) << "pointer inside: " << strip.opacity();
    movePointer(item);
    EXPECT_TRUE(pollUntil([&] { return strip.opacity() == 0; })) << "pointer outside: " << strip.opacity();
}
