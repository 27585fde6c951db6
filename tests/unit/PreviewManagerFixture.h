/*
 * Builds a DisplayManager on fake services for tests that need real preview windows on Qt's
 * screens. A test calls make first: it writes the given configurations to a settings file, hands
 * the services to the manager and runs the queued work, after which the previews can be used. The
 * manager owns the services, while the fixture keeps plain pointers or shared state to steer the
 * fakes. Those pointers are good only as long as m_manager lives.
 */
#pragma once

#include "manager/DisplayManager.h"
#include "model/DisplayConfigCodec.h"
#include "model/SettingsKeys.h"

#include "FakeDisplayQueryService.h"
#include "FakePointerButtons.h"
#include "FakeVirtualDisplayService.h"
#include "FakeWakeNotifier.h"
#include "FakeWindowHints.h"
#include "ManualScheduler.h"
#include "ScriptedCaptureService.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lumbra::test {

/// The screen of the test's desktop named \a name, or null.
inline QScreen* screenNamed(const QString& name)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

// Every call draws a new id, so records with equal names are still different displays. For an
// upright one, pass the size as in record("C", 3, 1080, 1920).
inline DisplayConfig record(const QString& name, std::uint32_t serial, std::int64_t width = 1920,
                            std::int64_t height = 1080)
{
    return DisplayConfig{QUuid::createUuid(), name, width, height, 60.0, serial, {}, {}, {}, {}};
}

/// A manager with every service a preview needs, on Qt's screens, its saved displays restored.
class PreviewManagerFixture : public ::testing::Test {
protected:
    /// With \a hints, the previews' window states go to a fake window manager (m_hints).
    DisplayManager& make(const std::vector<DisplayConfig>& saved, bool hints = false)
    {
        auto windowHints = hints ? std::make_unique<FakeWindowHints>() : nullptr;
        // Taken before the move below empties the unique_ptr; null when hints is false, so only
        // tests that asked for hints may use m_hints.
        m_hints = windowHints.get();
        auto store = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("settings.json")));
        // Must be written before the manager is made, since the displays are restored from this
        // store.
        store->setData(SettingsKeys::savedDisplays, *DisplayConfigCodec::encodeList(saved));
        auto scheduler = std::make_unique<ManualScheduler>();
        m_scheduler = scheduler.get();
        // Takes the scheduler by reference, so it is made while the local pointer still holds it;
        // moving the unique_ptr later does not move the object.
        auto capture = std::make_unique<ScriptedCaptureService>(*scheduler);
        capture->state()->content = [] { return ScriptedCaptureService::contentWith({}); };
        auto queries = std::make_unique<FakeDisplayQueryService>();
        m_queries = queries->state();
        auto pointer = std::make_unique<FakePointerButtons>();
        m_pointer = pointer.get();
        m_manager = std::make_unique<DisplayManager>(DisplayManager::Services{
            .store = std::move(store),
            .scheduler = std::move(scheduler),
            .displayService = std::make_unique<FakeVirtualDisplayService>(),
            .displayQueries = std::move(queries),
            .captureService = std::move(capture),
            .wakeNotifier = std::make_unique<FakeWakeNotifier>(),
            .pointerButtons = std::move(pointer),
            .windowHints = std::move(windowHints),
        });
        m_scheduler->runPending();
        return *m_manager;
    }

    /// The open preview of the display at \a index.
    PreviewWindowController& previewAt(std::size_t index) const
    {
        // Found by configuration id, so the index counts displays in list order, including those
        // whose preview is closed.
        PreviewWindowController* controller =
            m_manager->preview(m_manager->displays().at(index)->config().id);
        EXPECT_TRUE(controller);
        return *controller;
    }

    // Declared before the manager and so destroyed after it: the settings folder outlasts the
    // store that uses it.
    QTemporaryDir m_dir;
    ManualScheduler* m_scheduler = nullptr;
    FakePointerButtons* m_pointer = nullptr;
    FakeWindowHints* m_hints = nullptr;
    std::shared_ptr<FakeDisplayQueryService::State> m_queries;
    std::unique_ptr<DisplayManager> m_manager;
};

} // namespace lumbra::test
