#include "manager/DisplayManager.h"

#include "model/DisplayConfigCodec.h"
#include "model/SettingsKeys.h"
#include "platform/PlatformFactory.h"

#include "DisplayManagerFixture.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace lumbra;
using namespace std::chrono_literals;
using lumbra::test::DisplayManagerTest;
using lumbra::test::record;

TEST_F(DisplayManagerTest, EmptyStoreGivesTheDefaultsAndWritesNothing)
{
    DisplayManager& m = makeRestored();
    // Of the switches checked here only linkSizes starts on, so a missing key must not be read as
    // false for all of them.
    EXPECT_TRUE(m.linkSizes());
    EXPECT_EQ(m.tileLayout(), TileLayout::Auto);
    EXPECT_FALSE(m.tileKeepsSize());
    EXPECT_FALSE(m.showBorders());
    EXPECT_TRUE(m.displays().empty());
    EXPECT_FALSE(m.lastError());
    EXPECT_EQ(m.storeKey(), QStringLiteral("savedDisplays.v1"));
    EXPECT_EQ(m_scheduler->pendingCount(), 0u); // no main-window check: nothing was decoded
    EXPECT_FALSE(QFile::exists(settingsPath()));
}

TEST_F(DisplayManagerTest, SwitchesReadFromTheStoreWithoutWriting)
{
    struct Case {
        nlohmann::json stored;
        bool linkSizes;
        TileLayout layout;
        bool keepsSize, borders;
    };
    // A value of the wrong type is not converted but gives the default: the text "false" leaves
    // linkSizes true, and the number 1 leaves tileKeepsSize false. Layout names match by case, so
    // "grid3" is read while "Grid3" falls back to Auto.
    const Case cases[] = {
        {{{"linkSizes", false}}, false, TileLayout::Auto, false, false},
        {{{"linkSizes", "false"}}, true, TileLayout::Auto, false, false}, // not a boolean
        {{{"tileLayout", "grid3"}}, true, TileLayout::Grid3, false, false},
        {{{"tileLayout", "Grid3"}}, true, TileLayout::Auto, false, false},
        {{{"tileLayout", "diagonal"}}, true, TileLayout::Auto, false, false},
        {{{"tileKeepsSize", true}, {"showBorders", true}}, true, TileLayout::Auto, true, true},
        {{{"tileKeepsSize", 1}, {"showBorders", "true"}}, true, TileLayout::Auto, false, false},
    };
    for (const Case& c : cases) {
        // Opening the file for writing truncates it, so no key of the previous case is left when
        // the next manager reads it.
        seed(c.stored);
        const QByteArray before = fileBytes();
        DisplayManager& m = makeRestored();
        EXPECT_EQ(m.linkSizes(), c.linkSizes) << c.stored.dump();
        EXPECT_EQ(m.tileLayout(), c.layout) << c.stored.dump();
        EXPECT_EQ(m.tileKeepsSize(), c.keepsSize) << c.stored.dump();
        EXPECT_EQ(m.showBorders(), c.borders) << c.stored.dump();
        EXPECT_EQ(fileBytes(), before);
    }
}

TEST_F(DisplayManagerTest, EveryAssignmentWritesItsKeyAndAnnouncesIt)
{
    // "Grid3" is not a known layout name, so the manager starts at Auto while the file still holds
    // the odd text. Assigning Auto then changes no value, but it must still signal and replace the
    // text with "auto"; a setter that returned early on an equal value would leave the file as it
    // was.
    seed({{"tileLayout", "Grid3"}});
    DisplayManager& m = makeRestored();
    QSignalSpy layoutSpy(&m, &DisplayManager::tileLayoutChanged);

    m.setTileLayout(TileLayout::Auto); // the value it already has
    m.setLinkSizes(false);
    m.setTileKeepsSize(true);
    m.setShowBorders(true);
    EXPECT_EQ(layoutSpy.count(), 1);

    SettingsStore stored(settingsPath());
    EXPECT_EQ(stored.text(SettingsKeys::tileLayout), QStringLiteral("auto"));
    EXPECT_EQ(stored.boolean(SettingsKeys::linkSizes), false);
    EXPECT_EQ(stored.boolean(SettingsKeys::tileKeepsSize), true);
    EXPECT_EQ(stored.boolean(SettingsKeys::showBorders), true);
}

// The preference reaches the service before anything is created; a change ends every live display
// and makes it again, in its place, as the other kind, and saves nothing new but the switch.
TEST_F(DisplayManagerTest, SpareOutputsPreferenceRecreatesTheLiveDisplays)
{
    const std::vector<DisplayConfig> saved = {record("One", 1), record("Two", 2), record("Three", 3)};
    seedDisplays(saved);
    SettingsStore(settingsPath()).setBool(SettingsKeys::useSpareOutputs, false);
    DisplayManager& m = make();
    EXPECT_FALSE(m.usesSpareOutputs());
    EXPECT_EQ(m_service->spareOutputChoices, std::vector<bool>{false});
    // Set before the queue runs, because the restore is what asks for the displays. One and Three
    // are created; a refused request adds nothing to created.
    m_service->refuse = [](const DisplayDescriptor& d) { return d.name == QStringLiteral("Two"); };
    m_scheduler->runPending();
    ASSERT_EQ(m_service->created.size(), 2u);
    const auto before = storedDisplays();
    QSignalSpy previews(&m, &DisplayManager::previewRequested);

    m.setUsesSpareOutputs(true);
    EXPECT_EQ(m_service->spareOutputChoices, (std::vector<bool>{false, true}));
    EXPECT_TRUE(m_service->live.empty()) << "all end before any is made again";
    m_scheduler->advance(DisplayManager::recreateDelay);
    // created is a running log that keeps its entries when a display ends: One and Three from the
    // restore are entries 0 and 1, and their second making gives entries 2 and 3. live holds just
    // the two that exist now.
    ASSERT_EQ(m_service->created.size(), 4u);
    EXPECT_EQ(m_service->created[2].name, QStringLiteral("One"));
    EXPECT_EQ(m_service->created[3].name, QStringLiteral("Three"));
    EXPECT_EQ(m_service->live.size(), 2u);
    EXPECT_EQ(previews.count(), 2);
    ASSERT_EQ(m.listedDisplays().size(), 3u);
    EXPECT_FALSE(m.listedDisplays()[1].live) << "one that could not be created is not tried again";
    EXPECT_EQ(storedDisplays(), before);
    EXPECT_EQ(SettingsStore(settingsPath()).boolean(SettingsKeys::useSpareOutputs), true);

    m.setUsesSpareOutputs(true); // unchanged: nothing is recreated
    m_scheduler->advance(DisplayManager::recreateDelay);
    EXPECT_EQ(m_service->created.size(), 4u);
}

// A display another program takes away is ended, made again in its place and the user told; a
// loss reported for a display that has gone meanwhile does nothing.
TEST_F(DisplayManagerTest, ADisplayTakenAwayIsMadeAgainAndTheUserTold)
{
    const std::vector<DisplayConfig> saved = {record("One", 1), record("Two", 2)};
    seedDisplays(saved);
    DisplayManager& m = makeRestored();
    ASSERT_EQ(m_service->created.size(), 2u);
    const std::uint32_t lost = m.displays()[0]->displayID();
    // A copy of the callback, taken while the display exists, so that it can be called once more
    // after that display has ended. The lookup goes by the display's ID, which is why the ID is
    // read first.
    const std::function<void()> report = m_service->onLost.at(lost);
    QSignalSpy previews(&m, &DisplayManager::previewRequested);

    report();
    EXPECT_EQ(std::count(m_service->live.begin(), m_service->live.end(), lost), 0) << "ended at once";
    ASSERT_EQ(m.restoreNotices().size(), 1);
    EXPECT_TRUE(m.restoreNotices()[0].contains(QStringLiteral("“One”")));
    m_scheduler->advance(DisplayManager::recreateDelay);
    ASSERT_EQ(m_service->created.size(), 3u);
    EXPECT_EQ(m_service->created[2].name, QStringLiteral("One"));
    EXPECT_EQ(names(), (std::vector<QString>{"One", "Two"})) << "in its place";
    // The display made again asks for its preview anew; Two was not touched and asks for none.
    EXPECT_EQ(previews.count(), 1);

    report(); // the old display's late report
    m_scheduler->advance(DisplayManager::recreateDelay);
    EXPECT_EQ(m_service->created.size(), 3u);
    EXPECT_EQ(m.restoreNotices().size(), 1);
}

// An output removed on another client's explicit request (sway's unplug) was meant to go: the display
// stays listed, not live, with why, is not made again unasked, and Retry makes it.
TEST_F(DisplayManagerTest, ADisplayWhoseOutputWasRemovedStaysListedUntilRetried)
{
    seedDisplays({record("One", 1), record("Two", 2)});
    DisplayManager& m = makeRestored();
    ASSERT_EQ(m_service->created.size(), 2u);
    m_service->lossReason = DisplayLoss::Removed;
    const QUuid id = m.listedDisplays()[0].config.id;
    m_service->onLost.at(m.displays()[0]->displayID())();

    EXPECT_EQ(m.listedDisplays()[0].live, nullptr);
    EXPECT_EQ(m.listedDisplays()[0].problem,
              QStringLiteral("Another program removed its output. Retry makes it again."));
    EXPECT_TRUE(m.restoreNotices().isEmpty());
    m_scheduler->advance(DisplayManager::recreateDelay + DisplayManager::lostRetryLongest);
    EXPECT_EQ(m_service->created.size(), 2u) << "not made again unasked";
    ASSERT_EQ(m.listedDisplays().size(), 2u) << "still listed, in its place";
    EXPECT_EQ(m.listedDisplays()[0].config.id, id);

    m.retryDisplay(id);
    ASSERT_EQ(m_service->created.size(), 3u);
    EXPECT_EQ(m_service->created[2].name, QStringLiteral("One"));
    EXPECT_NE(m.listedDisplays()[0].live, nullptr);
}

// A display whose picture stream ended is not live at once, its row says why, and it is made
// again as soon as the server takes it, tried ever less often meanwhile and without a notice.
TEST_F(DisplayManagerTest, ADisplayWhoseStreamEndedIsTriedAgainUntilItIsMade)
{
    seedDisplays({record("One", 1), record("Two", 2)});
    DisplayManager& m = makeRestored();
    m_scheduler->advance(*m_scheduler->nextDelay()); // the check of the main window
    ASSERT_EQ(m_scheduler->pendingCount(), 0u);
    m_service->lossReason = DisplayLoss::StreamEnded;
    const std::uint32_t lost = m.displays()[0]->displayID();
    QSignalSpy previews(&m, &DisplayManager::previewRequested);

    m_service->onLost.at(lost)();
    ASSERT_EQ(m.listedDisplays().size(), 2u);
    EXPECT_FALSE(m.listedDisplays()[0].live);
    EXPECT_EQ(m.listedDisplays()[0].problem,
              QStringLiteral("Its picture stream ended. Lumbra is making it again."));
    EXPECT_EQ(m.displays().size(), 1u);

    // The server refuses for a while: each wait is twice the last, up to the longest.
    m_service->refuse = [](const DisplayDescriptor& d) { return d.name == QStringLiteral("One"); };
    m_service->refusal = DisplayRefusal::NoStream;
    const std::vector<Scheduler::Duration> waits = {
        DisplayManager::recreateDelay, 1000ms, 2000ms, 4000ms, 8000ms, 10000ms, 10000ms};
    for (const Scheduler::Duration wait : waits) {
        EXPECT_EQ(m_scheduler->nextDelay(), wait);
        m_scheduler->advance(wait);
    }
    EXPECT_EQ(
        m.listedDisplays()[0].problem,
        QStringLiteral("The picture stream that keeps it alive could not be set up. Lumbra keeps trying to "
                       "make it again."));
    EXPECT_FALSE(m.lastError());
    EXPECT_TRUE(m.restoreNotices().isEmpty());
    EXPECT_EQ(previews.count(), 0);

    m_service->refuse = nullptr;
    m_scheduler->advance(DisplayManager::lostRetryLongest);
    ASSERT_TRUE(m.listedDisplays()[0].live);
    EXPECT_TRUE(m.listedDisplays()[0].problem.isEmpty());
    EXPECT_EQ(names(), (std::vector<QString>{"One", "Two"})) << "in its place";
    EXPECT_EQ(previews.count(), 1);
    m_scheduler->advance(DisplayManager::lostRetryLongest);
    EXPECT_EQ(m_service->created.size(), 3u) << "no try once it is live";
}

// The tries end with the display: removed, or made live by the user's Retry and lost again, in
// which case only the new loss's tries run.
TEST_F(DisplayManagerTest, TriesToRemakeALostDisplayEndWithItsRemovalOrANewerLoss)
{
    seedDisplays({record("One", 1), record("Two", 2)});
    DisplayManager& m = makeRestored();
    m_service->lossReason = DisplayLoss::StreamEnded;
    int tries = 0;
    bool refusing = true;
    m_service->refuse = [&](const DisplayDescriptor& d) {
        if (d.name != QStringLiteral("One"))
            return false;
        ++tries;
        return refusing;
    };
    m_service->onLost.at(m.displays()[0]->displayID())();
    m_scheduler->advance(DisplayManager::recreateDelay + 1000ms); // two refused tries; the next in 2 s
    ASSERT_EQ(tries, 2);

    refusing = false;
    m.retryDisplay(m.listedDisplays()[0].config.id);
    ASSERT_TRUE(m.listedDisplays()[0].live);
    refusing = true;
    tries = 0;
    m_service->onLost.at(m.listedDisplays()[0].live->displayID())();
    // The new loss tries after 0.4 s and 1 s more; the old chain's try, due meanwhile, is not made.
    m_scheduler->advance(DisplayManager::recreateDelay + 1000ms + 1200ms);
    EXPECT_EQ(tries, 2);

    const QUuid one = m.listedDisplays()[0].config.id;
    m.removeDisplay(one);
    m_scheduler->advance(DisplayManager::undoPeriod + DisplayManager::lostRetryLongest * 3);
    EXPECT_EQ(tries, 2) << "no try for a removed display";
}

// A service may serve the event loop while it makes a display. What is asked meanwhile neither makes
// a second display nor adds or removes an entry under the one being made; a removal follows after.
TEST_F(DisplayManagerTest, RequestsServedWhileADisplayIsMadeWaitForIt)
{
    seedDisplays({record("One", 1), record("Two", 2)});
    DisplayManager& m = makeRestored();
    const QUuid two = m.listedDisplays()[1].config.id;
    m_service->lossReason = DisplayLoss::StreamEnded;
    m_service->onLost.at(m.listedDisplays()[1].live->displayID())();
    bool served = false;
    m_service->whileCreating = [&] {
        if (std::exchange(served, true))
            return;
        m.addNewDisplay(QStringLiteral("Three"), 1280, 720, 60);
        m.removeDisplay(two);
        EXPECT_EQ(m.listedDisplays().size(), 2u) << "an entry went under the creation";
    };

    m_scheduler->advance(DisplayManager::recreateDelay); // Two is made again
    ASSERT_TRUE(served);
    EXPECT_EQ(m.lastError(),
              QStringLiteral("Failed to create virtual display “\u2068Three\u2069”. Lumbra is making "
                             "another display. Try again in a moment."));
    ASSERT_EQ(m.listedDisplays().size(), 2u);
    EXPECT_TRUE(m.listedDisplays()[1].live);
    m_scheduler->advance(DisplayManager::whileCreatingRetry);
    EXPECT_EQ(names(), (std::vector<QString>{"One"})) << "the removal asked for meanwhile is done";
    EXPECT_EQ(m_service->created.size(), 3u);
}

TEST_F(DisplayManagerTest, RestoreRunsOnTheNextTurnInStoredOrder)
{
    // The serials are deliberately out of step with the list order: sorting by serial would give
    // Two, Three, One, so the comparison below fails unless the stored order is kept.
    const std::vector<DisplayConfig> saved = {record("One", 4), record("Two", 1), record("Three", 2)};
    seedDisplays(saved);
    DisplayManager& m = make();
    QSignalSpy previews(&m, &DisplayManager::previewRequested);
    EXPECT_TRUE(m.displays().empty()); // not yet: the restore waits for the queue

    m_scheduler->runPending();
    ASSERT_EQ(m.displays().size(), 3u);
    for (std::size_t i = 0; i < saved.size(); ++i)
        EXPECT_EQ(m.displays()[i]->config(), saved[i]); // id, serial and the rest as stored
    EXPECT_EQ(previews.count(), 3);
    EXPECT_EQ(m_scheduler->nextDelay(), std::optional<Scheduler::Duration>(1000ms)); // main-window check
}

// A saved display the server refuses now stays in the list, with the reason, and is saved as it
// was; Retry makes it live when the server takes it.
TEST_F(DisplayManagerTest, RefusedDisplayDuringRestoreStaysListedIsSavedAsItWasAndCanBeRetried)
{
    // The width 100000 is far above the 8192 that addNewDisplay clamps to. Finding it unchanged in
    // the list and in the file shows that neither the restore nor a later save adjusts a stored
    // size.
    const std::vector<DisplayConfig> saved = {record("One", 1), record("Two", 2, 100000), record("Three", 3)};
    seedDisplays(saved);
    const QByteArray before = fileBytes();
    DisplayManager& m = make();
    m_service->refuse = [](const DisplayDescriptor& d) { return d.name == QStringLiteral("Two"); };
    QSignalSpy previews(&m, &DisplayManager::previewRequested);
    m_scheduler->runPending();

    EXPECT_EQ(names(), (std::vector<QString>{"One", "Three"}));
    EXPECT_EQ(previews.count(), 2);
    // The name stands between the Unicode isolates U+2068 and U+2069, which keep a name written
    // right to left from reordering the sentence around it. They are part of the text, so the
    // comparison needs them.
    EXPECT_EQ(m.lastError(), QStringLiteral("Failed to create virtual display “\u2068Two\u2069”. The screen "
                                            "has no room left for it and cannot grow."));
    EXPECT_EQ(fileBytes(), before); // the restore does not save
    ASSERT_EQ(m.listedDisplays().size(), 3u);
    EXPECT_EQ(m.listedDisplays()[1].config, saved[1]);
    EXPECT_FALSE(m.listedDisplays()[1].live);
    EXPECT_EQ(m.listedDisplays()[1].problem,
              QStringLiteral("The screen has no room left for it and cannot grow."));
    // Serials 1, 2 and 3 are all taken, since the refused Two counts as well. Looking at the live
    // displays alone would find 2 free and hand it out twice.
    EXPECT_EQ(m.nextSerial(), 4u); // its serial stays its own

    m.addNewDisplay(QStringLiteral("Four"), 1280, 720, 60);
    // The add saves the full list, not just the live displays: the refused Two keeps its place
    // between One and Three, and the new display goes to the end. displays() holds live ones only,
    // so its last element is Four.
    std::vector<DisplayConfig> expected = saved;
    expected.push_back(m.displays().back()->config());
    EXPECT_EQ(storedDisplays(), expected);

    // The server's limit, when it tells it, is named.
    m_service->largestScreen = QSize(8192, 4320);
    // A display that is not live has no object to pass, so it is named by its id. The record keeps
    // its place in the list whether the retry works or not.
    m.retryDisplay(saved[1].id);
    EXPECT_EQ(m.listedDisplays()[1].problem,
              QStringLiteral("The screen has no room left for it and cannot grow past 8192 × 4320."));

    // Every retry asks the service again and replaces the reason, so the text follows the latest
    // refusal and not the one met during the restore.
    m_service->refusal = DisplayRefusal::UnsupportedSize;
    m.retryDisplay(saved[1].id);
    EXPECT_EQ(m.listedDisplays()[1].problem,
              QStringLiteral("The display server cannot hold a display of this size."));
    m_service->refuse = nullptr;
    m.retryDisplay(saved[1].id);
    EXPECT_EQ(names(), (std::vector<QString>{"One", "Two", "Three", "Four"}));
    EXPECT_TRUE(m.listedDisplays()[1].problem.isEmpty());
    EXPECT_FALSE(m.lastError());
    // Two previews came from the restore, one from adding Four and one from the retry that worked;
    // the two refused retries asked for none.
    EXPECT_EQ(previews.count(), 4);
    EXPECT_EQ(storedDisplays(), expected);
}

// On a desktop that cannot get displays every saved one stays listed with the reason and is saved
// exactly as it was; after the first refusal no other is tried.
TEST_F(DisplayManagerTest, OnAnUnsupportedDesktopSavedDisplaysStayAsTheyWere)
{
    // record() leaves the vendor, product and physical size empty, so one display gets them filled
    // in here. Otherwise a save that dropped these fields would go unnoticed.
    DisplayConfig copied = record("Copied", 2);
    copied.vendorID = 0x10AC;
    copied.productID = 0xA0C4;
    copied.widthMM = 600;
    copied.heightMM = 340;
    const std::vector<DisplayConfig> saved = {record("One", 1), copied, record("Three", 3)};
    seedDisplays(saved);
    const QByteArray before = fileBytes();
    DisplayManager& m = make();
    int attempts = 0;
    m_service->refusal = DisplayRefusal::UnsupportedDesktop;
    // The hook is called once for each display the service is asked to create, so counting its
    // calls counts the attempts, including those that fail.
    m_service->refuse = [&](const DisplayDescriptor&) {
        ++attempts;
        return true;
    };
    m_scheduler->runPending();

    // With this refusal the restore stops asking after One, yet Copied and Three below still carry
    // the same reason. A refusal for lack of room is different: there the restore goes on to the
    // next display.
    EXPECT_EQ(attempts, 1);
    EXPECT_TRUE(m.displays().empty());
    ASSERT_EQ(m.listedDisplays().size(), 3u);
    for (std::size_t i = 0; i < saved.size(); ++i) {
        EXPECT_EQ(m.listedDisplays()[i].config, saved[i]);
        EXPECT_EQ(m.listedDisplays()[i].problem,
                  QStringLiteral("This desktop cannot get virtual displays yet."));
    }
    EXPECT_EQ(fileBytes(), before);
    // A refused add saves the list, which still holds every saved display as it was.
    m.addNewDisplay(QStringLiteral("Four"), 1280, 720, 60);
    EXPECT_EQ(storedDisplays(), saved);
}

TEST_F(DisplayManagerTest, RemovingADisplayRemovesItsRecordAndFrameLiveOrNot)
{
    const std::vector<DisplayConfig> saved = {record("One", 1), record("Two", 2), record("Three", 3)};
    const DisplayConfig unlisted = record("Removed long ago", 9);
    // The three frames cover three cases: One will be live, Two will be refused but stays listed,
    // and the last id belongs to no saved record. The first two go with their displays' removal,
    // the last already during the restore.
    seed({{"savedDisplays.v1", {{"base64", DisplayConfigCodec::encodeList(saved)->toBase64().toStdString()}}},
          {SettingsKeys::previewFrame(saved[0].id).toStdString(), "{{0, 0}, {480, 270}}"},
          {SettingsKeys::previewFrame(saved[1].id).toStdString(), "{{0, 0}, {480, 270}}"},
          {SettingsKeys::previewFrame(unlisted.id).toStdString(), "{{0, 0}, {480, 270}}"}});
    DisplayManager& m = make();
    m_service->refuse = [](const DisplayDescriptor& d) { return d.name == QStringLiteral("Two"); };
    m_scheduler->runPending();
    // Frames that belong to no saved display go at start.
    EXPECT_FALSE(SettingsStore(settingsPath()).contains(SettingsKeys::previewFrame(unlisted.id)));

    m.removeDisplay(saved[1].id); // not live
    // displays() skips the refused Two, so index 0 is One. This call takes the live object where
    // the one above takes an id; both have to clear the record and the frame, which leaves Three
    // alone in the file.
    m.removeDisplay(*m.displays()[0]);
    EXPECT_EQ(storedDisplays(), (std::vector<DisplayConfig>{saved[2]}));
    SettingsStore stored(settingsPath());
    EXPECT_FALSE(stored.contains(SettingsKeys::previewFrame(saved[0].id)));
    EXPECT_FALSE(stored.contains(SettingsKeys::previewFrame(saved[1].id)));
}

// The file only ever holds what the list holds: a removal is saved at once, and so is its undo.
TEST_F(DisplayManagerTest, ARemovalUndoneComesBackAsItWasWithItsFrame)
{
    const std::vector<DisplayConfig> saved = {record("One", 1), record("Two", 2, 2560), record("Three", 3)};
    const std::string frame = "{{10, 20}, {480, 270}}";
    seed({{"savedDisplays.v1", {{"base64", DisplayConfigCodec::encodeList(saved)->toBase64().toStdString()}}},
          {SettingsKeys::previewFrame(saved[1].id).toStdString(), frame}});
    DisplayManager& m = makeRestored();
    QSignalSpy offers(&m, &DisplayManager::undoableRemovalChanged);

    // The file loses the record and the frame at once, so whatever the undo brings back has to
    // come from the manager's memory. The width of 2560 sets Two apart from the other records.
    m.removeDisplay(saved[1].id);
    EXPECT_EQ(storedDisplays(), (std::vector<DisplayConfig>{saved[0], saved[2]}));
    EXPECT_FALSE(SettingsStore(settingsPath()).contains(SettingsKeys::previewFrame(saved[1].id)));
    EXPECT_EQ(m.undoableRemoval(), saved[1]);
    EXPECT_EQ(offers.count(), 1);

    // At once after the removal it waits, as an edit's recreation does.
    m.undoRemoval();
    EXPECT_FALSE(m.undoableRemoval());
    // The offer is withdrawn straight away, but the display is neither listed nor made until
    // recreateDelay has passed. It then returns to index 1, between its old neighbours, and is
    // saved together with its frame.
    EXPECT_EQ(m.listedDisplays().size(), 2u);
    m_scheduler->advance(DisplayManager::recreateDelay);
    ASSERT_EQ(m.displays().size(), 3u);
    EXPECT_EQ(m.displays()[1]->config(), saved[1]);
    EXPECT_EQ(storedDisplays(), saved);
    EXPECT_EQ(SettingsStore(settingsPath()).text(SettingsKeys::previewFrame(saved[1].id)),
              QString::fromStdString(frame));
}

TEST_F(DisplayManagerTest, OnlyTheLastRemovalCanBeUndoneAndOnlyForAWhile)
{
    const std::vector<DisplayConfig> saved = {record("One", 1), record("Two", 2), record("Three", 3)};
    seedDisplays(saved);
    DisplayManager& m = makeRestored();
    QSignalSpy offers(&m, &DisplayManager::undoableRemovalChanged);

    m.removeDisplay(saved[0].id);
    // This half and the half after the second removal add up to one full undoPeriod since One was
    // removed. A timer still running from that first removal would withdraw the offer for Two just
    // before the undo.
    m_scheduler->advance(DisplayManager::undoPeriod / 2);
    m.removeDisplay(saved[1].id);
    EXPECT_EQ(m.undoableRemoval(), saved[1]);
    // The second removal's time counts from the second removal.
    m_scheduler->advance(DisplayManager::undoPeriod / 2);
    m.undoRemoval();
    // Two is back without another advance: enough time has passed since its removal that the undo
    // no longer has to wait.
    EXPECT_EQ(names(), (std::vector<QString>{"Two", "Three"}));
    EXPECT_EQ(storedDisplays(), (std::vector<DisplayConfig>{saved[1], saved[2]}));

    m.removeDisplay(saved[2].id);
    // Counted after the removal has made its own offer, so the one signal expected below is the
    // offer running out.
    const int before = offers.count();
    m_scheduler->advance(DisplayManager::undoPeriod);
    EXPECT_FALSE(m.undoableRemoval());
    EXPECT_EQ(offers.count(), before + 1);
    // With the offer gone this does nothing, and Three stays removed.
    m.undoRemoval();
    EXPECT_EQ(names(), (std::vector<QString>{"Two"}));

    // Quitting while a removal could still be undone keeps it removed.
    m.removeDisplay(saved[1].id);
    m_manager.reset();
    EXPECT_EQ(storedDisplays(), std::vector<DisplayConfig>{});
}

// Two sessions with one config folder: each instance saves only its own additions, edits and
// removals into the list the file holds, so neither drops what the other saved. Neither makes the
// other's displays live; a later start lists them all.
TEST_F(DisplayManagerTest, TwoInstancesOverOneFileKeepEachOthersDisplaysAndSettings)
{
    DisplayManager& a = makeRestored();
    auto schedulerB = std::make_unique<test::ManualScheduler>();
    test::ManualScheduler& clockB = *schedulerB;
    DisplayManager b(
        DisplayManager::Services{.store = std::make_unique<SettingsStore>(settingsPath()),
                                 .scheduler = std::move(schedulerB),
                                 .displayService = std::make_unique<test::FakeVirtualDisplayService>()});
    clockB.runPending();
    const auto storedNames = [this] {
        std::vector<QString> result;
        for (const DisplayConfig& config : storedDisplays().value_or(std::vector<DisplayConfig>{}))
            result.push_back(config.name);
        return result;
    };
    const auto liveNames = [](const DisplayManager& m) {
        std::vector<QString> result;
        for (const auto& d : m.displays())
            result.push_back(d->config().name);
        return result;
    };

    for (int i = 1; i <= 3; ++i) {
        a.addNewDisplay(QStringLiteral("A%1").arg(i), 1920, 1080, 60);
        b.addNewDisplay(QStringLiteral("B%1").arg(i), 1280, 720, 60);
    }
    EXPECT_EQ(storedNames(), (std::vector<QString>{"A1", "B1", "A2", "B2", "A3", "B3"}));
    EXPECT_EQ(liveNames(a), (std::vector<QString>{"A1", "A2", "A3"}));
    EXPECT_EQ(liveNames(b), (std::vector<QString>{"B1", "B2", "B3"}));

    const QUuid a1 = a.displays()[0]->config().id;
    a.store().setText(SettingsKeys::previewFrame(a1), QStringLiteral("{{0, 0}, {480, 270}}"));
    a.removeDisplay(a.displays()[1]->config().id);
    b.updateDisplay(b.displays()[0]->config(), QStringLiteral("B1 wide"), 2560, 1440, 60);
    clockB.advance(DisplayManager::recreateDelay);
    b.removeDisplay(b.displays()[1]->config().id);
    EXPECT_EQ(storedNames(), (std::vector<QString>{"A1", "B1 wide", "A3", "B3"}));
    EXPECT_EQ(storedDisplays()->at(1).width, 2560);

    // The removal undone comes back before the display that followed it in its own list.
    a.undoRemoval();
    m_scheduler->advance(DisplayManager::recreateDelay);
    EXPECT_EQ(storedNames(), (std::vector<QString>{"A1", "B1 wide", "A2", "A3", "B3"}));

    a.setShowBorders(true);
    b.setLinkSizes(false);
    const SettingsStore stored(settingsPath());
    EXPECT_EQ(stored.boolean(SettingsKeys::showBorders), true);
    EXPECT_EQ(stored.boolean(SettingsKeys::linkSizes), false);
    EXPECT_TRUE(stored.contains(SettingsKeys::previewFrame(a1)));
}

TEST_F(DisplayManagerTest, StoredEmptyArrayStillSchedulesTheMainWindowCheck)
{
    seedDisplays(QByteArray("[]"));
    DisplayManager& m = makeRestored();
    EXPECT_TRUE(m.displays().empty());
    // An empty list that was decoded differs from a missing key: the check is scheduled here,
    // while a store without the key schedules nothing. It runs once, after a second, and does not
    // schedule itself again.
    EXPECT_EQ(m_scheduler->pendingCount(), 1u);
    m_scheduler->advance(1000ms);
    EXPECT_EQ(m_scheduler->pendingCount(), 0u);
}

TEST_F(DisplayManagerTest, NextSerialIsTheLowestFreeOne)
{
    // Each case pairs the serials in use with the one expected next. A gap is filled first, so 1,
    // 2, 4 gives 3 and not 5, and a lone 2 gives 1. The order does not matter: 3, 1, 2 gives 4.
    const std::vector<std::pair<std::vector<std::uint32_t>, std::uint32_t>> cases = {
        {{}, 1}, {{1, 2, 4}, 3}, {{2}, 1}, {{3, 1, 2}, 4}};
    for (const auto& [serials, expected] : cases) {
        std::vector<DisplayConfig> saved;
        for (std::uint32_t s : serials)
            saved.push_back(record(QStringLiteral("D%1").arg(s), s));
        seedDisplays(saved);
        DisplayManager& m = makeRestored();
        EXPECT_EQ(m.nextSerial(), expected);
        // The default name carries the same number, so it changes with the next free serial.
        EXPECT_EQ(m.defaultDisplayName(), QStringLiteral("Virtual_LCD_(%1)").arg(expected));
    }
}

TEST_F(DisplayManagerTest, AddTrimsTheNameClampsTheSizeAndSaves)
{
    struct Case {
        QString typed;
        std::int64_t w, h;
        QString name;
        std::int64_t wantW, wantH;
    };
    // A name of blanks trims to nothing and gets the default name, numbered 2 because the first
    // row took serial 1. Sizes are held between 320 × 240 and 8192 × 8192: 100 × 100 is raised and
    // 9000 × 9000 lowered. Tabs, the ideographic space and the no-break space are trimmed, but
    // line breaks are kept, unlike with QString::trimmed().
    const Case cases[] = {
        {QStringLiteral("  Studio\t"), 1920, 1080, QStringLiteral("Studio"), 1920, 1080},
        {QStringLiteral("   "), 100, 100, QStringLiteral("Virtual_LCD_(2)"), 320, 240},
        {QStringLiteral("\u3000Wide\u00a0"), 9000, 9000, QStringLiteral("Wide"), 8192, 8192},
        {QStringLiteral("\nTwo lines\n"), 320, 240, QStringLiteral("\nTwo lines\n"), 320, 240},
    };
    DisplayManager& m = makeRestored();
    for (const Case& c : cases)
        m.addNewDisplay(c.typed, c.w, c.h, 59.94);

    const auto stored = storedDisplays();
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const DisplayConfig& c = (*stored)[i];
        EXPECT_EQ(c, m.displays()[i]->config());
        EXPECT_EQ(c.name, cases[i].name);
        EXPECT_EQ(c.width, cases[i].wantW);
        EXPECT_EQ(c.height, cases[i].wantH);
        // Nothing is removed between the adds, so the lowest free serial simply counts up from 1.
        EXPECT_EQ(c.serial, i + 1);
        EXPECT_EQ(c.refreshRate, 59.94);
        EXPECT_FALSE(c.vendorID || c.productID || c.widthMM || c.heightMM);
    }
}

TEST_F(DisplayManagerTest, RefusedAddReportsTheNameSavesTheUnchangedListAndTheNextAddClearsTheError)
{
    DisplayManager& m = makeRestored();
    // One display is added first so that the saved list has something to keep when the next add is
    // refused.
    m.addNewDisplay(QStringLiteral("Kept"), 1920, 1080, 60);
    m_service->refuse = [](const DisplayDescriptor&) { return true; };
    m.addNewDisplay(QStringLiteral("Studio"), 1920, 1080, 60);
    EXPECT_EQ(m.lastError(), QStringLiteral("Failed to create virtual display “\u2068Studio\u2069”. The "
                                            "screen has no room left for it and cannot grow."));
    ASSERT_TRUE(storedDisplays());
    EXPECT_EQ(storedDisplays()->size(), 1u);

    m_service->refuse = nullptr;
    m.addNewDisplay(QStringLiteral("Next"), 1920, 1080, 60);
    EXPECT_FALSE(m.lastError());
    EXPECT_EQ(names(), (std::vector<QString>{"Kept", "Next"}));
}

TEST_F(DisplayManagerTest, ReleasingTheManagerEndsEveryDisplay)
{
    seedDisplays({record("One", 1), record("Two", 2)});
    makeRestored();
    EXPECT_EQ(m_service->live.size(), 2u);
    m_manager.reset();
    // The fake's state is shared with the fixture, so it can still be read after the manager and
    // its service are gone.
    EXPECT_TRUE(m_service->live.empty());
}

TEST(DisplayManagerShared, OneInstanceMadeOnce)
{
    QTemporaryDir config;
    // Has to come before the first makeShared call, so that settings placed by this variable land
    // in the temporary folder and not in the user's own.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    PlatformFactory none(Backend::None); // no display server: every display would be refused
    PlatformFactory other(Backend::Unsupported);
    DisplayManager& first = DisplayManager::makeShared(none);
    // The second factory asks for another backend, but an instance already exists and is returned
    // as it is.
    EXPECT_EQ(&first, &DisplayManager::makeShared(other));
    EXPECT_EQ(&first, &DisplayManager::shared());
    EXPECT_TRUE(first.displays().empty());
    // The shared instance would otherwise outlive the temporary folder and both factories, which
    // go at the end of this test.
    DisplayManager::releaseShared();
}
