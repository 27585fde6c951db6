/*
 * Builds a ContentView over a DisplayManager whose services, apart from a settings store in a
 * temporary folder, are fakes, so that a test can drive the page and then look at what reached the
 * services. make() has to run first, since it fills the pointers that the helpers and the tests
 * read. Ownership of the services passes to the manager, while the fixture keeps a raw pointer to
 * the scheduler and the shared state of three fakes, to steer and inspect them afterwards.
 */
#pragma once

#include "manager/DisplayManager.h"
#include "model/DisplayConfigCodec.h"
#include "model/SettingsKeys.h"
#include "ui/ContentView.h"
#include "ui/DisplayRow.h"

#include "FakeDisplayQueryService.h"
#include "FakeVirtualDisplayService.h"
#include "FakeWakeNotifier.h"
#include "ManualScheduler.h"
#include "ScriptedCaptureService.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lumbra::test {

// A main window's content over a manager of fakes; no preview windows open (no pointer service).
// Each widget of the page is tested where it sits in it, between its neighbours.
class MainPageTest : public ::testing::Test {
protected:
    ContentView& make(const std::vector<DisplayConfig>& saved = {}, bool permitted = true,
                      std::function<bool(const DisplayDescriptor&)> refuse = nullptr)
    {
        auto store = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("settings.json")));
        store->setData(SettingsKeys::savedDisplays, *DisplayConfigCodec::encodeList(saved));
        auto scheduler = std::make_unique<ManualScheduler>();
        // Taken before the scheduler is moved into the services, which leaves the local pointer
        // null.
        m_scheduler = scheduler.get();
        auto displays = std::make_unique<FakeVirtualDisplayService>();
        m_displays = displays->state();
        // Set before the manager exists, so that a refusal already applies to the saved displays
        // and not just to those added later.
        m_displays->refuse = std::move(refuse);
        auto queries = std::make_unique<FakeDisplayQueryService>();
        m_queries = queries->state();
        auto capture = std::make_unique<ScriptedCaptureService>(*scheduler);
        m_capture = capture->state();
        m_capture->permitted = permitted;
        m_manager = std::make_unique<DisplayManager>(DisplayManager::Services{
            .store = std::move(store),
            .scheduler = std::move(scheduler),
            .displayService = std::move(displays),
            .displayQueries = std::move(queries),
            .captureService = std::move(capture),
            .wakeNotifier = std::make_unique<FakeWakeNotifier>(),
            .backend = m_backend,
        });
        // Runs what is pending on the scheduler before the view is made, so the page starts from
        // the manager's state after that work.
        m_scheduler->runPending();
        m_view = std::make_unique<ContentView>(*m_manager);
        m_view->show();
        return *m_view;
    }

    QLineEdit& nameField() const { return *m_view->findChild<QLineEdit*>(QStringLiteral("name")); }

    void clickAdd() const { m_view->findChild<QPushButton*>(QStringLiteral("add"))->click(); }

    /// The rows as the list shows them, once the replaced ones are gone.
    QList<DisplayRow*> rows() const
    {
        // A row given to deleteLater() stays a child of the view until this event is delivered,
        // and findChildren() would still count it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QList<DisplayRow*> found = m_view->findChildren<DisplayRow*>();
        // findChildren() follows the order of the child objects, which need not be the order on
        // screen.
        std::sort(found.begin(), found.end(), [](DisplayRow* a, DisplayRow* b) { return a->y() < b->y(); });
        return found;
    }

    QStringList menuTexts(QMenu* menu) const
    {
        QStringList texts;
        for (QAction* action : menu->actions())
            texts << (action->isSeparator() ? QStringLiteral("—") : action->text());
        return texts;
    }

    QTemporaryDir m_dir;
    BackendDescription m_backend{QStringLiteral("X11"), {}, {}, false, {}};
    ManualScheduler* m_scheduler = nullptr;
    std::shared_ptr<FakeVirtualDisplayService::State> m_displays;
    std::shared_ptr<FakeDisplayQueryService::State> m_queries;
    std::shared_ptr<ScriptedCaptureService::State> m_capture;
    // Members are destroyed in reverse order: the view goes before the manager it was built on,
    // and the temporary folder outlives both.
    std::unique_ptr<DisplayManager> m_manager;
    std::unique_ptr<ContentView> m_view;
};

// Each call draws a new id, so two records with equal arguments are still different displays.
inline DisplayConfig record(const QString& name, std::int64_t width, std::int64_t height, double rate,
                            std::uint32_t serial)
{
    return DisplayConfig{QUuid::createUuid(), name, width, height, rate, serial, {}, {}, {}, {}};
}

} // namespace lumbra::test
