/*
 * Wires a display manager to fake services over a settings file in a temporary folder, so a test
 * can play one run of the program from start to quit. A test seeds the file, builds the manager
 * with make(), lets the queued restore run and then reads the file back. Each reading helper opens
 * the file afresh, so what it returns is what was written, not what the manager remembers.
 */
#pragma once

#include "manager/DisplayManager.h"

#include "model/DisplayConfigCodec.h"
#include "model/SettingsKeys.h"

#include "FakeDisplayQueryService.h"
#include "FakeVirtualDisplayService.h"
#include "ManualScheduler.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace lumbra::test {

inline DisplayConfig record(const QString& name, std::uint32_t serial, std::int64_t width = 1920)
{
    return DisplayConfig{QUuid::createUuid(), name, width, 1080, 60.0, serial, {}, {}, {}, {}};
}

class DisplayManagerTest : public ::testing::Test {
protected:
    QString settingsPath() const
    {
        return m_settingsPath.isEmpty() ? m_dir.path() + QStringLiteral("/settings.json") : m_settingsPath;
    }

    // Writes a settings file as a previous run would have left it.
    void seed(const nlohmann::json& object) const
    {
        QFile file(settingsPath());
        // A failed ASSERT leaves only this helper; the test that called it goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(object.dump()));
    }

    void seedDisplays(const QByteArray& document) const
    {
        seed({{"savedDisplays.v1", {{"base64", document.toBase64().toStdString()}}}});
    }

    void seedDisplays(const std::vector<DisplayConfig>& configs) const
    {
        seedDisplays(*DisplayConfigCodec::encodeList(configs));
    }

    QByteArray fileBytes() const
    {
        QFile file(settingsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::optional<std::vector<DisplayConfig>> storedDisplays() const
    {
        // The result is nullopt both when the key is missing and when the list cannot be decoded.
        const auto bytes = SettingsStore(settingsPath()).data(SettingsKeys::savedDisplays);
        return bytes ? DisplayConfigCodec::decodeList(*bytes) : std::nullopt;
    }

    DisplayManager& make()
    {
        auto scheduler = std::make_unique<ManualScheduler>();
        auto service = std::make_unique<FakeVirtualDisplayService>();
        auto queries = std::make_unique<FakeDisplayQueryService>();
        m_scheduler = scheduler.get();
        m_service = service->state();
        m_queries = queries->state();
        // On a second call the new manager is built before the old one is destroyed; references
        // from the earlier call then dangle.
        m_manager = std::make_unique<DisplayManager>(
            DisplayManager::Services{.store = std::make_unique<SettingsStore>(settingsPath()),
                                     .scheduler = std::move(scheduler),
                                     .displayService = std::move(service),
                                     .displayQueries = std::move(queries)});
        return *m_manager;
    }

    DisplayManager& makeRestored()
    {
        DisplayManager& manager = make();
        m_scheduler->runPending();
        return manager;
    }

    std::vector<QString> names() const
    {
        std::vector<QString> result;
        for (const auto& d : m_manager->displays())
            result.push_back(d->config().name);
        return result;
    }

    QTemporaryDir m_dir;
    /// Where the store keeps its file; empty: settings.json in m_dir.
    QString m_settingsPath;
    // Owned by the manager, so it dangles once m_manager is reset; the two states below are shared
    // and can still be read then.
    ManualScheduler* m_scheduler = nullptr;
    std::shared_ptr<FakeVirtualDisplayService::State> m_service;
    std::shared_ptr<FakeDisplayQueryService::State> m_queries;
    // Declared last so that it is destroyed first, while m_dir still exists.
    std::unique_ptr<DisplayManager> m_manager;
};

} // namespace lumbra::test
