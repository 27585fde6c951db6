/*
 * Covers three parts of the sway support: reading the reply to GetOutputs, telling whether sway or
 * the user placed an output, and the file that records which outputs were made by whom. The
 * records matter after a crash: takeStale hands back the outputs that an ended run left in a
 * compositor and drops their records in the same step. The file tests use a temporary folder and
 * real process identities, since staleness depends on whether a process still runs.
 */
#include "platform/sway/SwayOutputList.h"
#include "platform/sway/SwayOutputRecords.h"
#include "platform/sway/SwayPlacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

#include <gtest/gtest.h>

namespace lumbra {
namespace {

// The mode size and refresh rate keep their defaults, so this suits the placement tests, which go
// by rect and active.
SwayOutput output(const char* name, QRect rect, bool active = true)
{
    SwayOutput o;
    o.name = QString::fromLatin1(name);
    o.rect = rect;
    o.active = active;
    return o;
}

TEST(SwayOutputList, ReadsWhatGetOutputsGivesAndLeavesOutNamelessEntries)
{
    // Three entries go in and two come out, as the middle one has no name. The refresh rate is in
    // millihertz, so 59940 becomes 59.94. The x of 1e12 does not fit an int and is read as 0,
    // while its output stays in the list.
    const QByteArray reply = R"([
        {"name": "HEADLESS-1", "active": true, "rect": {"x": 0, "y": 0, "width": 1280, "height": 720},
         "current_mode": {"width": 1280, "height": 720, "refresh": 59940}, "scale": 1.0,
         "make": "Unknown", "model": "Unknown", "serial": "Unknown"},
        {"active": true},
        {"name": "HEADLESS-2", "active": false, "rect": {"x": 1e12, "y": 0, "width": 0, "height": 0}}
    ])";
    const std::optional<std::vector<SwayOutput>> outputs =
        SwayOutputList::fromReply(QJsonDocument::fromJson(reply));
    ASSERT_TRUE(outputs.has_value());
    ASSERT_EQ(outputs->size(), 2u);
    EXPECT_EQ((*outputs)[0].rect, QRect(0, 0, 1280, 720));
    EXPECT_EQ((*outputs)[0].modeSize, QSize(1280, 720));
    EXPECT_DOUBLE_EQ((*outputs)[0].refreshRate, 59.94);
    EXPECT_FALSE((*outputs)[1].active);
    EXPECT_EQ((*outputs)[1].rect.x(), 0) << "a coordinate beyond any layout is not believed";
    // An object where the list should be gives nullopt, which keeps an unreadable reply apart from
    // a list without outputs.
    EXPECT_EQ(SwayOutputList::fromReply(QJsonDocument::fromJson(R"({"name": "x"})")), std::nullopt);
}

// Sway lays an output nobody placed flush right of the one before it; only another place is the user's.
TEST(SwayPlacement, AnOutputFlushRightOfAnotherAndLevelWithItIsWhereSwayPutIt)
{
    const SwayOutput main = output("DP-1", QRect(0, 0, 1920, 1080));
    const struct {
        const char* what;
        std::vector<SwayOutput> outputs;
        // True when the left edge equals x + width of an active output and the tops are level. In
        // the row of three, HEADLESS-3 ends at 1920 + 800 = 2720, where HEADLESS-2 begins.
        // QRect::right() would give 2719, one less. An output alone at the origin counts as sway's
        // place too.
        bool swaysPlace;
    } cases[] = {
        {"right of the monitor", {main, output("HEADLESS-2", QRect(1920, 0, 1280, 720))}, true},
        {"right of another of ours, in a row",
         {main, output("HEADLESS-3", QRect(1920, 0, 800, 600)),
          output("HEADLESS-2", QRect(2720, 0, 1280, 720))},
         true},
        {"left of the monitor", {main, output("HEADLESS-2", QRect(-1280, 0, 1280, 720))}, false},
        {"below it", {main, output("HEADLESS-2", QRect(0, 1080, 1280, 720))}, false},
        {"right of it but lower", {main, output("HEADLESS-2", QRect(1920, 200, 1280, 720))}, false},
        {"right of one that is off",
         {output("DP-1", QRect(0, 0, 1920, 1080), false), output("HEADLESS-2", QRect(1920, 0, 1280, 720))},
         false},
        {"alone at the origin", {output("HEADLESS-2", QRect(0, 0, 1280, 720))}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SwayPlacement::isWhereSwayPutIt(c.outputs, QStringLiteral("HEADLESS-2")), c.swaysPlace)
            << c.what;
}

class SwayOutputRecordsTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    // The lumbra folder does not exist yet, so the first add has to create it.
    const QString path = folder.filePath(QStringLiteral("lumbra/sway-outputs.json"));
    // The test's own process, which surely runs; it serves both as compositor and as creator.
    const ProcessIdentity self = ProcessIdentity::current();
    // A pid the kernel never gives, so its process surely does not run.
    const ProcessIdentity crashed{(1 << 22) + 7, 12345, ProcessIdentity::hostName()};
    const std::uint32_t uid = static_cast<std::uint32_t>(::getuid());
};

// The sweep's rule: only outputs of this compositor, made by this user's runs that no longer run.
TEST_F(SwayOutputRecordsTest, TheStaleAreTheOutputsThisCompositorHoldsForThisUsersRunsThatEnded)
{
    // The parent process stands in for a second compositor because it is another one that is
    // running. Were it an ended one, its record would be dropped like that of HEADLESS-6.
    const ProcessIdentity otherCompositor{::getppid(), ProcessIdentity::startTimeOf(::getppid()).value_or(0),
                                          ProcessIdentity::hostName()};
    SwayOutputRecords records(path);
    // The fields are output, compositor, creator and uid. Each record after this one differs from
    // it in a single field besides the name, so each shows one reason not to be returned.
    ASSERT_TRUE(records.add({QStringLiteral("HEADLESS-2"), self, crashed, uid}));
    ASSERT_TRUE(records.add({QStringLiteral("HEADLESS-3"), self, self, uid}));
    ASSERT_TRUE(records.add({QStringLiteral("HEADLESS-4"), self, crashed, uid + 1}));
    ASSERT_TRUE(records.add({QStringLiteral("HEADLESS-5"), otherCompositor, crashed, uid}));
    ASSERT_TRUE(records.add({QStringLiteral("HEADLESS-6"), crashed, crashed, uid}));

    // HEADLESS-6 is not returned although its record goes: its compositor has ended, so there is
    // no output left to unplug.
    const std::vector<SwayOutputRecord> stale = records.takeStale(self, uid);
    ASSERT_EQ(stale.size(), 1u);
    EXPECT_EQ(stale[0].output, QStringLiteral("HEADLESS-2"));
    // What stays: the running one's, another user's, another compositor's; the ended compositor's go.
    std::vector<QString> left;
    // A second object on the same path shows what the file holds, not what records may remember.
    for (const SwayOutputRecord& r : SwayOutputRecords(path).read())
        left.push_back(r.output);
    EXPECT_EQ(left, (std::vector<QString>{QStringLiteral("HEADLESS-3"), QStringLiteral("HEADLESS-4"),
                                          QStringLiteral("HEADLESS-5")}));
    // Taking is final: HEADLESS-2 was removed from the file by the first call and is not offered
    // again.
    EXPECT_TRUE(records.takeStale(self, uid).empty());
}

TEST_F(SwayOutputRecordsTest, ARecordTakenBackGoesAndTheLastTakesTheFileWithIt)
{
    SwayOutputRecords records(path);
    records.add({QStringLiteral("HEADLESS-2"), self, self, uid});
    records.add({QStringLiteral("HEADLESS-3"), self, self, uid});
    // A record is found by output name and compositor together, since two compositors can use the
    // same name.
    records.remove(QStringLiteral("HEADLESS-2"), self);
    ASSERT_EQ(records.read().size(), 1u);
    records.remove(QStringLiteral("HEADLESS-3"), self);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(SwayOutputRecordsTest, AFileThatIsNotOursHoldsNoRecordsAndIsReplacedAtTheNextChange)
{
    const SwayOutputRecord good{QStringLiteral("HEADLESS-2"), self, self, uid};
    const QByteArray valid = SwayOutputRecords::encode({good});
    EXPECT_EQ(SwayOutputRecords::decode(valid), std::vector<SwayOutputRecord>{good});
    const struct {
        const char* what;
        // Most rows are valid JSON with one wrong value, and one bad record leaves nothing to
        // return. Fractions must not be rounded into a pid or uid. The last row puts 70 * 1024 =
        // 71680 spaces before valid content; JSON allows them, so only a limit on length can
        // refuse it.
        QByteArray bytes;
    } cases[] = {
        {"garbled", valid.left(valid.size() / 2)},
        {"a list", "[1, 2]"},
        {"a record without its creator", R"({"swayOutputs": [{"output": "HEADLESS-2", "uid": 0,
            "compositor": {"pid": 1, "startTime": "5", "host": "h"}}]})"},
        {"a pid below 1", R"({"swayOutputs": [{"output": "HEADLESS-2", "uid": 0,
            "compositor": {"pid": 0, "startTime": "5", "host": "h"}, "creator": {"pid": 2, "startTime": "5", "host": "h"}}]})"},
        {"a fraction of a pid", R"({"swayOutputs": [{"output": "HEADLESS-2", "uid": 0,
            "compositor": {"pid": 0.5, "startTime": "5", "host": "h"}, "creator": {"pid": 2, "startTime": "5", "host": "h"}}]})"},
        {"a fraction of a uid", R"({"swayOutputs": [{"output": "HEADLESS-2", "uid": 1000.5,
            "compositor": {"pid": 1, "startTime": "5", "host": "h"}, "creator": {"pid": 2, "startTime": "5", "host": "h"}}]})"},
        {"too long", QByteArray(70 * 1024, ' ') + valid},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(SwayOutputRecords::decode(c.bytes).empty()) << c.what;

    // Written past SwayOutputRecords, so the folder has to be made by hand: QFile does not create
    // it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not json");
    file.close();
    SwayOutputRecords records(path);
    EXPECT_TRUE(records.read().empty());
    // The add succeeds on top of the unreadable content, and the file then holds the new record
    // alone.
    ASSERT_TRUE(records.add(good));
    EXPECT_EQ(records.read(), std::vector<SwayOutputRecord>{good});
}

} // namespace
} // namespace lumbra
