// Where a display was put is remembered as the compositor's layout changes, with the program's event
// loop running as it does in the program: a crash or a lost session after a move keeps the place.
#include "CompositorProbe.h"
#include "CreatedDisplay.h"
#include "EventLoop.h"
#include "GnomeSession.h"

#include "platform/gnome/GnomeDisplayRegistry.h"
#include "platform/gnome/GnomeVirtualDisplayService.h"
#include "platform/gnome/MutterBus.h"
#include "platform/gnome/MutterDisplayConfig.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace lumbra {
namespace {

using namespace std::chrono_literals;
using test::CompositorProbe;

DisplayDescriptor descriptor(const char* name, std::uint32_t serial)
{
    DisplayDescriptor d;
    d.name = QString::fromLatin1(name);
    d.maxPixelsWide = 640;
    d.maxPixelsHigh = 480;
    d.serialNum = serial;
    return d;
}

QJsonObject placesIn(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// The file's inode: a write replaces the file, so an unchanged one means nothing was written.
ino_t inodeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

TEST(GnomeMonitorPlaces, AMoveIsRememberedWhileTheDisplayLivesAndOnlyAMove)
{
    LUMBRA_REQUIRE_GNOME_SESSION();
    const std::unique_ptr<CompositorProbe> probe = CompositorProbe::open();
    ASSERT_TRUE(probe);
    const std::optional<MutterDisplayState> initial = probe->state();
    ASSERT_TRUE(initial);
    ASSERT_FALSE(initial->logicalMonitors.empty());
    const MutterLogicalMonitor builtIn = initial->logicalMonitors.front();
    const std::optional<QRect> builtInArea = initial->geometryOf(builtIn);
    ASSERT_TRUE(builtInArea);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString placesFile = folder.filePath(QStringLiteral("places.json"));
    auto registry = std::make_shared<GnomeDisplayRegistry>();
    auto service = GnomeVirtualDisplayService::connect(registry, placesFile);
    ASSERT_TRUE(service);

    auto display = madeHandle(service->createDisplay(descriptor("Moved", 3)));
    ASSERT_TRUE(display);
    const auto addedOne = [&](const MutterDisplayState& s) {
        return CompositorProbe::added(*initial, s).size() == 1;
    };
    std::optional<MutterDisplayState> made = probe->waitFor(addedOne);
    ASSERT_TRUE(made && addedOne(*made));
    const MutterMonitorKey ours = CompositorProbe::added(*initial, *made)[0].key;
    // The changes of its making are heard: the place the compositor gave it is no choice of the user's.
    test::runFor(1s);
    EXPECT_FALSE(QFile::exists(placesFile)) << QJsonDocument(placesIn(placesFile)).toJson().toStdString();

    // Below the built-in monitor, as the desktop's settings would put it.
    Result<std::shared_ptr<MutterBus>> bus = MutterBus::open();
    ASSERT_TRUE(bus) << bus.reason().toStdString();
    const QPoint below(builtIn.x, builtIn.y + builtInArea->height());
    const Result<Done> moved = MutterDisplayConfig(bus.value()).moveMonitor(ours, below);
    ASSERT_TRUE(moved) << moved.reason().toStdString();
    const QJsonObject expected{{QStringLiteral("x"), 0}, {QStringLiteral("y"), builtInArea->height()}};
    const auto holdsOnly = [&](const QJsonObject& place) {
        const QJsonObject places = placesIn(placesFile);
        return places.size() == 1 && places.begin().value().toObject() == place;
    };
    EXPECT_TRUE(test::pollUntil([&] { return holdsOnly(expected); }, 5s))
        << QJsonDocument(placesIn(placesFile)).toJson().toStdString();

    // A second display comes: the compositor lays every monitor out afresh, ours at its first place
    // again, which is no move of the user's. Ours goes back below, nothing is written, and the
    // newcomer's first place is not taken for a choice either.
    const ino_t written = inodeOf(placesFile);
    ASSERT_NE(written, ino_t(0));
    auto other = madeHandle(service->createDisplay(descriptor("Beside", 4)));
    ASSERT_TRUE(other);
    ASSERT_TRUE(probe->waitFor(
        [&](const MutterDisplayState& s) { return CompositorProbe::added(*initial, s).size() == 2; }));
    const auto oursBelow = [&] {
        const std::optional<MutterDisplayState> now = probe->state();
        const MutterLogicalMonitor* logical = now ? now->logicalMonitorOf(ours) : nullptr;
        const MutterLogicalMonitor* first = now ? now->logicalMonitorOf(builtIn.monitors.at(0)) : nullptr;
        return logical && first && QPoint(logical->x - first->x, logical->y - first->y) == below;
    };
    EXPECT_TRUE(test::pollUntil(oursBelow, 5s));
    test::runFor(1s);
    EXPECT_TRUE(oursBelow());
    EXPECT_EQ(inodeOf(placesFile), written);
    EXPECT_TRUE(holdsOnly(expected)) << QJsonDocument(placesIn(placesFile)).toJson().toStdString();

    other.reset();
    display.reset();
    service.reset();
    EXPECT_TRUE(probe->waitFor([&](const MutterDisplayState& s) {
        return CompositorProbe::keys(s) == CompositorProbe::keys(*initial);
    })) << "a monitor was left behind";
}

// As at the program's end: its loop is over, so a move made after the last reading of the layout was
// never heard; the display's release reads the layout again and keeps the move.
TEST(GnomeMonitorPlaces, AMoveTheEndedLoopDidNotHearIsRememberedAsTheDisplayGoes)
{
    LUMBRA_REQUIRE_GNOME_SESSION();
    const std::unique_ptr<CompositorProbe> probe = CompositorProbe::open();
    ASSERT_TRUE(probe);
    const std::optional<MutterDisplayState> initial = probe->state();
    ASSERT_TRUE(initial);
    ASSERT_FALSE(initial->logicalMonitors.empty());
    const MutterLogicalMonitor builtIn = initial->logicalMonitors.front();
    const std::optional<QRect> builtInArea = initial->geometryOf(builtIn);
    ASSERT_TRUE(builtInArea);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString placesFile = folder.filePath(QStringLiteral("places.json"));
    auto service = GnomeVirtualDisplayService::connect(std::make_shared<GnomeDisplayRegistry>(), placesFile);
    ASSERT_TRUE(service);

    auto display = madeHandle(service->createDisplay(descriptor("Moved", 5)));
    ASSERT_TRUE(display);
    const std::optional<MutterDisplayState> made = probe->waitFor(
        [&](const MutterDisplayState& s) { return CompositorProbe::added(*initial, s).size() == 1; });
    ASSERT_TRUE(made && CompositorProbe::added(*initial, *made).size() == 1);
    const MutterMonitorKey ours = CompositorProbe::added(*initial, *made)[0].key;
    ASSERT_TRUE(display->geometry()); // the layout as read before the move

    Result<std::shared_ptr<MutterBus>> bus = MutterBus::open();
    ASSERT_TRUE(bus) << bus.reason().toStdString();
    const QPoint below(builtIn.x, builtIn.y + builtInArea->height());
    const Result<Done> moved = MutterDisplayConfig(bus.value()).moveMonitor(ours, below);
    ASSERT_TRUE(moved) << moved.reason().toStdString();
    ASSERT_TRUE(probe->waitFor([&](const MutterDisplayState& s) {
        const MutterLogicalMonitor* logical = s.logicalMonitorOf(ours);
        const MutterLogicalMonitor* first = s.logicalMonitorOf(builtIn.monitors.at(0));
        return logical && first && QPoint(logical->x - first->x, logical->y - first->y) == below;
    }));

    display.reset();
    const QJsonObject places = placesIn(placesFile);
    ASSERT_EQ(places.size(), 1) << QJsonDocument(places).toJson().toStdString();
    EXPECT_EQ(places.begin().value().toObject(),
              (QJsonObject{{QStringLiteral("x"), 0}, {QStringLiteral("y"), builtInArea->height()}}))
        << QJsonDocument(places).toJson().toStdString();

    service.reset();
    EXPECT_TRUE(probe->waitFor([&](const MutterDisplayState& s) {
        return CompositorProbe::keys(s) == CompositorProbe::keys(*initial);
    })) << "a monitor was left behind";
}

} // namespace
} // namespace lumbra
