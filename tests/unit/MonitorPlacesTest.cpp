/*
 * Checks that MonitorPlaces keeps one offset for each key in a JSON file. Each test reads its
 * results through a new instance over the same path, so they come from the file and not from the
 * memory of the instance that wrote them. A missing or unusable entry gives std::nullopt, which
 * keeps it apart from a real offset of (0, 0).
 */
#include "platform/MonitorPlaces.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace lumbra;

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A failed ASSERT leaves only this helper, not the test that called it, and it compiles only
    // in a function returning void.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(MonitorPlaces, APlaceRememberedIsReadAtTheNextStartAndAChangeReplacesIt)
{
    QTemporaryDir folder;
    // The temporary folder has no "state" folder yet, so saving has to create it.
    const QString path = folder.filePath(QStringLiteral("state/places.json"));
    {
        // The block ends this instance before the next one reads the file, as between two runs of
        // the program.
        MonitorPlaces places(path);
        places.remember(QStringLiteral("a"), QPoint(-640, 0));
        places.remember(QStringLiteral("b"), QPoint(1920, 120));
        places.remember(QStringLiteral("a"), QPoint(-640, 480));
    }
    const MonitorPlaces again(path);
    EXPECT_EQ(again.offsetOf(QStringLiteral("a")), QPoint(-640, 480));
    EXPECT_EQ(again.offsetOf(QStringLiteral("b")), QPoint(1920, 120));
    EXPECT_EQ(again.offsetOf(QStringLiteral("c")), std::nullopt);
}

TEST(MonitorPlaces, AFileThatDoesNotHoldPlacesGivesOnlyItsGoodOnes)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        std::optional<QPoint> a;
    };
    // A bad entry is dropped whole, not repaired: 1.5 is not rounded, "1" is not converted, and a
    // missing y does not become 0. 1e12 is beyond the int that a QPoint holds. The last case shows
    // that entries are judged one by one, as a survives beside a bad b.
    const Case cases[] = {
        {"garbled", "{\"a\": {\"x\": 1", std::nullopt},
        {"a list", "[1, 2]", std::nullopt},
        {"text coordinates", R"({"a": {"x": "1", "y": 2}})", std::nullopt},
        {"a fraction", R"({"a": {"x": 1.5, "y": 2}})", std::nullopt},
        {"far beyond any layout", R"({"a": {"x": 1e12, "y": 2}})", std::nullopt},
        {"one coordinate", R"({"a": {"x": 1}})", std::nullopt},
        {"good beside bad", R"({"a": {"x": -5, "y": 7}, "b": {"x": null, "y": 0}})", QPoint(-5, 7)},
    };
    for (const Case& c : cases) {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("places.json"));
        writeFile(path, c.bytes);
        const MonitorPlaces places(path);
        EXPECT_EQ(places.offsetOf(QStringLiteral("a")), c.a) << c.what;
        EXPECT_EQ(places.offsetOf(QStringLiteral("b")), std::nullopt) << c.what;
    }
}

// Two sessions of one user share the file: each instance's write keeps the places the other saved
// since it read the file, and a place it changes itself is its own.
TEST(MonitorPlaces, TwoInstancesOverOneFileKeepEachOthersPlaces)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("places.json"));
    MonitorPlaces first(path);
    MonitorPlaces second(path);
    first.remember(QStringLiteral("a"), QPoint(-640, 0));
    second.remember(QStringLiteral("b"), QPoint(0, 720));
    // When it was made, this instance could not know b, as there was no file yet. Its write has to
    // take b in from the file; writing just its own a and c would lose it.
    first.remember(QStringLiteral("c"), QPoint(1280, 0));
    // By now the file holds a at (-640, 0) from the other instance; the later change wins over the
    // merged value.
    second.remember(QStringLiteral("a"), QPoint(0, -480));

    const MonitorPlaces again(path);
    EXPECT_EQ(again.offsetOf(QStringLiteral("a")), QPoint(0, -480));
    EXPECT_EQ(again.offsetOf(QStringLiteral("b")), QPoint(0, 720));
    EXPECT_EQ(again.offsetOf(QStringLiteral("c")), QPoint(1280, 0));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".lock"))) << "the lock is left behind";
}

TEST(MonitorPlaces, APlaceForgottenIsGoneAtTheNextStart)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("places.json"));
    {
        MonitorPlaces places(path);
        places.remember(QStringLiteral("a"), QPoint(-640, 0));
        places.remember(QStringLiteral("b"), QPoint(10, 20));
        // The file already holds a from remember(), so a write that merges the file's places must
        // leave this one out, or it would come back.
        places.forget(QStringLiteral("a"));
    }
    const MonitorPlaces again(path);
    EXPECT_EQ(again.offsetOf(QStringLiteral("a")), std::nullopt);
    EXPECT_EQ(again.offsetOf(QStringLiteral("b")), QPoint(10, 20));
}
