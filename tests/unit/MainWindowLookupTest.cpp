#include "manager/DisplayManager.h"
#include "manager/MainWindowPresence.h"
#include "preview/PreviewWindow.h"

#include "FakePointerButtons.h"
#include "ManualScheduler.h"

#include <memory>

#include <QWidget>

#include <gtest/gtest.h>

using namespace lumbra;

namespace {

// The caller must keep the result: destroying the widget closes the window.
std::unique_ptr<QWidget> window(const QString& name, Qt::WindowType type = Qt::Window)
{
    auto widget = std::make_unique<QWidget>(nullptr, type);
    widget->setObjectName(name);
    widget->show();
    return widget;
}

} // namespace

TEST(MainWindowLookup, PrefersTheRegisteredWindowThenTheFirstThatCanBeOne)
{
    test::FakePointerButtons pointer;
    test::ManualScheduler scheduler;
    PreviewWindow preview(pointer, scheduler);
    preview.setObjectName(QStringLiteral("main-preview")); // a preview never serves, whatever its name
    preview.show();
    auto panel = window(QStringLiteral("panel"), Qt::Tool);
    EXPECT_EQ(DisplayManager::findMainWindow(), nullptr);

    auto settings = window(QStringLiteral("settings"));
    EXPECT_EQ(DisplayManager::findMainWindow(), settings.get());
    auto other = window(QStringLiteral("other"));
    EXPECT_EQ(DisplayManager::findMainWindow(), settings.get()); // the first made

    // A name no longer makes the main window: the window registers as it.
    MainWindowPresence presence(scheduler, [](const QScreen&) { return true; });
    auto main = window(QStringLiteral("main-1"));
    EXPECT_EQ(presence.window(), settings.get());
    presence.setWindow(main.get());
    EXPECT_EQ(presence.window(), main.get());
    main.reset();
    EXPECT_EQ(presence.window(), settings.get()); // gone, so the first that can be one again
}
