/*
 * Drives the display manager through edits, removals and copies of real monitors, with a fake
 * display service, a scheduler moved by hand and a store that can be read back. An edit of a live
 * display ends it, waits 400 ms and creates it again; the tests look at the list, the store and
 * the signals before, during and after that delay. The service can be told to refuse displays,
 * which shows what survives a failed edit or copy.
 */
#include "DisplayManagerFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace lumbra;
using namespace std::chrono_literals;
using lumbra::test::DisplayManagerTest;
using lumbra::test::record;

namespace {

/// Writes down, in order, what the manager asks of the previews and when its list changes.
class CallLog {
public:
    // The slots run inside the emission, so the log keeps the true order across the four signals.
    // The count in "displays N" is read at that moment, which means the manager must have changed
    // its list before it announces the change. It counts displays(), which leaves out those that
    // are not live.
    explicit CallLog(DisplayManager& m)
    {
        QObject::connect(&m, &DisplayManager::fullScreenExitRequested,
                         [this] { calls.push_back("exitFullScreen"); });
        QObject::connect(&m, &DisplayManager::previewCloseRequested,
                         [this](QUuid id) { calls.push_back("close " + id.toString().toStdString()); });
        QObject::connect(&m, &DisplayManager::previewRequested,
                         [this](QUuid id) { calls.push_back("open " + id.toString().toStdString()); });
        QObject::connect(&m, &DisplayManager::displaysChanged,
                         [this, &m] { calls.push_back("displays " + std::to_string(m.displays().size())); });
    }
    std::vector<std::string> calls;
};

// Must give the same text as the log does for an id, since the tests join it to "close " and "open
// ".
std::string idOf(const DisplayConfig& c)
{
    return c.id.toString().toStdString();
}

// The blanks around the name are deliberate: they show whether a copied name is trimmed. Only size
// and millimetres vary between the tests.
MonitorProfile profile(std::int64_t width, std::int64_t height, double widthMM, double heightMM)
{
    return {9, QStringLiteral("  DELL U2720Q "), 0x10AC, 0x40F4, width, height, 59.951, widthMM, heightMM};
}

class DisplayEditingTest : public DisplayManagerTest {
protected:
    // The records are stored first and then restored, so m_saved is both what the file holds and
    // what runs. "Two" is 320 wide, the smallest width allowed, which the clamping case relies on.
    DisplayManager& withThree()
    {
        m_saved = {record("One", 1), record("Two", 2, 320), record("Three", 3)};
        seedDisplays(m_saved);
        DisplayManager& m = makeRestored();
        // Also leaves the scheduler empty, so that a later pendingCount of 0 speaks of the edit
        // alone.
        m_scheduler->advance(1000ms); // past the main-window check of the restore
        return m;
    }
    std::vector<DisplayConfig> m_saved;
};

} // namespace

TEST_F(DisplayEditingTest, UnchangedEditClearsTheErrorAndLeavesTheDisplayRunning)
{
    DisplayManager& m = withThree();
    const DisplayConfig two = m_saved[1];
    struct Case {
        QString name;
        std::int64_t width;
    };
    // The same values, a blank name that keeps the old one, and a width that clamps back to 320.
    const Case cases[] = {{"Two", 320}, {"  \t", 320}, {"Two", 150}};
    for (const Case& c : cases) {
        m.setLastError(QStringLiteral("earlier"));
        const QByteArray before = fileBytes();
        // Holding the pointer tells a display left alone from one made again with equal values.
        const std::shared_ptr<VirtualDisplay> running = m.displays()[1];
        CallLog log(m);
        m.updateDisplay(two, c.name, c.width, 1080, 60.0);
        EXPECT_FALSE(m.lastError());
        EXPECT_EQ(m.displays()[1], running);
        EXPECT_TRUE(log.calls.empty());
        // No re-creation is waiting either, and the file below has not been touched.
        EXPECT_EQ(m_scheduler->pendingCount(), 0u);
        EXPECT_EQ(fileBytes(), before);
    }
}

TEST_F(DisplayEditingTest, NewRateRecreatesTheDisplayAtItsPlaceAfterTheDelay)
{
    DisplayManager& m = withThree();
    const DisplayConfig two = m_saved[1];
    CallLog log(m);

    // The blanks around the name are cut off, so the rate is the only change and the expected
    // record below keeps the old name.
    m.updateDisplay(two, QStringLiteral(" Two "), 320, 1080, 59.94);
    // The previews are dealt with before the display leaves the list, so none is left showing a
    // display that has ended.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"exitFullScreen", "close " + idOf(two), "displays 2"}));
    EXPECT_EQ(m_service->live.size(), 2u);   // the old display has ended
    EXPECT_EQ(storedDisplays()->size(), 3u); // the store waits for the re-creation

    // One millisecond short of the delay nothing has come back; the next one completes the 400.
    m_scheduler->advance(399ms);
    EXPECT_EQ(m.displays().size(), 2u);
    m_scheduler->advance(1ms);
    ASSERT_EQ(m.displays().size(), 3u);
    DisplayConfig expected = two;
    expected.refreshRate = 59.94;
    EXPECT_EQ(m.displays()[1]->config(), expected); // same id, serial and name
    EXPECT_EQ(m_service->created.back().serialNum, two.serial);
    EXPECT_EQ(log.calls.back(), "open " + idOf(two));
    // The list is announced before the preview is asked for, so whoever opens the preview can
    // already find the display.
    EXPECT_EQ(log.calls[log.calls.size() - 2], "displays 3");
    EXPECT_EQ(storedDisplays()->at(1), expected);
}

TEST_F(DisplayEditingTest, RefusedEditBringsTheDisplayBackAsItWasAndSavesNothingNew)
{
    DisplayManager& m = withThree();
    // Refuses by name, so the attempt with the new values fails and the one with the old values
    // goes through.
    m_service->refuse = [](const DisplayDescriptor& d) { return d.name == QStringLiteral("Renamed"); };
    m.updateDisplay(m_saved[0], QStringLiteral("Renamed"), 1920, 1080, 60);
    m_scheduler->advance(400ms);

    EXPECT_EQ(names(), (std::vector<QString>{"One", "Two", "Three"}));
    EXPECT_EQ(m.displays()[0]->config(), m_saved[0]);
    EXPECT_TRUE(m.preview(m_saved[0].id) || !m.captureContext()); // opened again where previews can open
    // The name stands between U+2068 and U+2069, which isolate its writing direction from the
    // sentence around it.
    EXPECT_EQ(m.lastError(), QStringLiteral("Failed to create virtual display “\u2068Renamed\u2069”. The "
                                            "screen has no room left for it and cannot grow."));
    EXPECT_EQ(storedDisplays(), m_saved);

    // When even the old values are refused now, the display stays listed with them and the reason.
    m_service->refuse = [](const DisplayDescriptor&) { return true; };
    m.updateDisplay(m_saved[1], QStringLiteral("Two"), 1280, 720, 60);
    m_scheduler->advance(400ms);
    ASSERT_EQ(m.listedDisplays().size(), 3u);
    const DisplayManager::ListedDisplay& kept = m.listedDisplays()[1];
    EXPECT_EQ(kept.config, m_saved[1]);
    EXPECT_FALSE(kept.live);
    // The entry carries the reason only; the sentence that names the display belongs to lastError.
    EXPECT_EQ(kept.problem, QStringLiteral("The screen has no room left for it and cannot grow."));
    EXPECT_EQ(storedDisplays(), m_saved);
}

TEST_F(DisplayEditingTest, AnUnavailableDisplayTakesNewValuesOnlyWhenTheyGiveADisplay)
{
    m_saved = {record("One", 1), record("Huge", 2, 8192)};
    seedDisplays(m_saved);
    DisplayManager& m = make();
    // Set before the pending work runs, because that is when the stored displays are created.
    // Widths of 8192 and 7680 are over this limit, 2560 is not.
    m_service->refuse = [](const DisplayDescriptor& d) { return d.maxPixelsWide > 4096; };
    m_scheduler->runPending();
    ASSERT_FALSE(m.listedDisplays()[1].live);

    // No time is advanced here: with no live display to end, there is nothing to wait for and the
    // answer comes at once.
    m.updateDisplay(m_saved[1], QStringLiteral("Huge"), 7680, 1080, 60); // refused too: nothing changes
    EXPECT_EQ(m.listedDisplays()[1].config, m_saved[1]);
    EXPECT_FALSE(m.listedDisplays()[1].live);
    EXPECT_EQ(m.lastError(), QStringLiteral("Failed to create virtual display “\u2068Huge\u2069”. The screen "
                                            "has no room left for it and cannot grow."));

    m.updateDisplay(m_saved[1], QStringLiteral("Smaller"), 2560, 1080, 60); // at once, without the delay
    ASSERT_TRUE(m.listedDisplays()[1].live);
    EXPECT_EQ(m.listedDisplays()[1].config.name, QStringLiteral("Smaller"));
    // The id survives the change, so the entry is the same display with new values, not another
    // one in its place.
    EXPECT_EQ(m.listedDisplays()[1].config.id, m_saved[1].id);
    EXPECT_FALSE(m.lastError());
    const auto stored = storedDisplays();
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)[1], m.listedDisplays()[1].config);
}

// While an edit makes its display again, the display stays listed in its place with the values it
// applies, and a save meanwhile writes the old ones: they are the saved ones until the new are live.
TEST_F(DisplayEditingTest, AnEditedDisplayStaysListedUntilItIsMadeAgain)
{
    m_saved = {record("Only", 1)};
    seedDisplays(m_saved);
    DisplayManager& m = makeRestored();
    // Counts listed displays rather than live ones: the edited display is not live during the
    // delay but must remain in this count.
    std::vector<std::size_t> listedSizes;
    QObject::connect(&m, &DisplayManager::displaysChanged,
                     [&] { listedSizes.push_back(m.listedDisplays().size()); });

    m.updateDisplay(m_saved[0], QStringLiteral("Renamed"), 1280, 720, 60);
    ASSERT_EQ(m.listedDisplays().size(), 1u);
    const DisplayManager::ListedDisplay& entry = m.listedDisplays()[0];
    EXPECT_FALSE(entry.live);
    // The entry keeps the saved values in config, while the requested ones wait in applying until
    // the display is live.
    EXPECT_EQ(entry.config, m_saved[0]);
    ASSERT_TRUE(entry.applying);
    EXPECT_EQ(entry.applying->name, QStringLiteral("Renamed"));
    m.retryDisplay(m_saved[0].id); // not one that failed: it is on its way
    EXPECT_TRUE(m_service->live.empty());
    // Adding a display writes the whole list in the middle of the delay. The new one gets serial
    // 2, because the edited display still holds serial 1 though it is not live.
    m.addNewDisplay(QStringLiteral("Other"), 1920, 1080, 60); // saves the list
    EXPECT_EQ(storedDisplays()->at(0), m_saved[0]);
    EXPECT_EQ(m.listedDisplays()[1].config.serial, 2u) << "the edited one keeps its serial";

    m_scheduler->advance(DisplayManager::recreateDelay);
    // One signal each for the edit, the addition and the re-creation. The edited display is
    // counted in all three, so the first size is 1 and not 0.
    EXPECT_EQ(listedSizes, (std::vector<std::size_t>{1, 2, 2})) << "never an empty list";
    EXPECT_FALSE(m.listedDisplays()[0].applying);
    EXPECT_EQ(names(), (std::vector<QString>{"Renamed", "Other"}));
    EXPECT_EQ(storedDisplays()->at(0), m.listedDisplays()[0].config);
    EXPECT_EQ(storedDisplays()->at(0).width, 1280);
}

TEST_F(DisplayEditingTest, ListChangesDuringTheDelay)
{
    DisplayManager& m = withThree();
    // Others removed meanwhile leave it in its place, and a second edit meanwhile is the one made.
    m.updateDisplay(m_saved[2], QStringLiteral("Three"), 1280, 720, 60);
    // Replaces the values of the edit still waiting, without adding a second re-creation.
    m.updateDisplay(m_saved[2], QStringLiteral("Third"), 1280, 720, 60);
    // Removing both displays in front moves the edited one from the third place to the first, so a
    // position remembered from the start of the edit would no longer fit.
    m.removeDisplay(m_saved[0].id);
    m.removeDisplay(m_saved[1].id);
    m_scheduler->advance(400ms);
    EXPECT_EQ(names(), (std::vector<QString>{"Third"}));
    // Three displays from the restore and one from the two edits together: 3 + 1 = 4.
    EXPECT_EQ(m_service->created.size(), 4u) << "made once";
    EXPECT_EQ(storedDisplays()->size(), 1u);

    // One removed meanwhile is not made again.
    m.updateDisplay(m_saved[2], QStringLiteral("Gone"), 1920, 1080, 60);
    // The removal has to win over the waiting edit: when the delay ends nothing is created, so the
    // count stays at 4 and the stored list is empty.
    m.removeDisplay(m_saved[2].id);
    m_scheduler->advance(400ms);
    EXPECT_TRUE(m.listedDisplays().empty());
    EXPECT_EQ(m_service->created.size(), 4u);
    EXPECT_EQ(storedDisplays()->size(), 0u);
}

TEST_F(DisplayEditingTest, UnknownIdChangesNothing)
{
    DisplayManager& m = withThree();
    m.setLastError(QStringLiteral("earlier"));
    const QByteArray before = fileBytes();
    // Unlike an edit that changes nothing on a known display, one for an unknown id leaves even
    // the earlier error standing.
    m.updateDisplay(record("Stranger", 9), QStringLiteral("X"), 1920, 1080, 30);
    EXPECT_EQ(m.lastError(), QStringLiteral("earlier"));
    EXPECT_EQ(m.displays().size(), 3u);
    EXPECT_EQ(m_scheduler->pendingCount(), 0u);
    EXPECT_EQ(fileBytes(), before);
}

TEST_F(DisplayEditingTest, RemoveClosesThePreviewAndSavesWithoutChangingTheError)
{
    DisplayManager& m = withThree();
    m.setLastError(QStringLiteral("earlier"));
    CallLog log(m);
    m.removeDisplay(*m.displays()[1]);
    // The same three steps as at the start of an edit, but here the list is saved at once and
    // nothing is scheduled.
    EXPECT_EQ(log.calls,
              (std::vector<std::string>{"exitFullScreen", "close " + idOf(m_saved[1]), "displays 2"}));
    EXPECT_EQ(names(), (std::vector<QString>{"One", "Three"}));
    EXPECT_EQ(m_service->live.size(), 2u);
    EXPECT_EQ(*storedDisplays(), (std::vector<DisplayConfig>{m_saved[0], m_saved[2]}));
    EXPECT_EQ(m.lastError(), QStringLiteral("earlier"));
}

TEST_F(DisplayEditingTest, CopyTakesTheMonitorsIdentity)
{
    DisplayManager& m = withThree();
    // Leaves serials 1 and 3 in use, so the first copy fills the gap with 2 and the following ones
    // get 4, 5 and 6.
    m.removeDisplay(*m.displays()[1]); // serial 2 is free again
    struct Case {
        MonitorProfile monitor;
        std::int64_t width, height;
        double descriptorWidthMM, descriptorHeightMM;
    };
    // Sizes are clamped before millimetres are worked out: 100 x 100 becomes 320 x 240, and 320 *
    // 0.254 = 81.28. A size the monitor does give is passed on as it is, even where the width was
    // cut from 10240 to 8192.
    const Case cases[] = {
        {profile(2560, 1440, 600, 340), 2560, 1440, 600, 340},
        {profile(1920, 1080, 0, 0), 1920, 1080, 487.68, 274.32}, // no size: 0.254 mm a pixel
        {profile(10240, 4320, 1200, 500), 8192, 4320, 1200, 500},
        {profile(100, 100, 0, 0), 320, 240, 81.28, 60.96},
    };
    std::uint32_t serial = 2;
    for (const Case& c : cases) {
        m.setLastError(QStringLiteral("earlier"));
        m.copyFromMonitor(c.monitor);
        EXPECT_FALSE(m.lastError());
        const DisplayConfig& made = m.displays().back()->config();
        EXPECT_EQ(made.name, c.monitor.name); // as the monitor gives it: not trimmed
        EXPECT_EQ(made.width, c.width);
        EXPECT_EQ(made.height, c.height);
        EXPECT_EQ(made.refreshRate, 59.951);
        EXPECT_EQ(made.serial, serial);
        serial = serial == 2 ? 4 : serial + 1;
        EXPECT_EQ(made.vendorID, 0x10ACu);
        EXPECT_EQ(made.productID, 0x40F4u);
        // The record keeps the 0 that the monitor reported; the computed size goes to the
        // descriptor only, as checked below.
        EXPECT_EQ(made.widthMM, c.monitor.widthMM); // present also when 0
        EXPECT_EQ(made.heightMM, c.monitor.heightMM);
        EXPECT_EQ(storedDisplays()->back(), made);

        const DisplayDescriptor& d = m_service->created.back();
        EXPECT_EQ(d.vendorID, 0x10ACu);
        EXPECT_EQ(d.productID, 0x40F4u);
        EXPECT_DOUBLE_EQ(d.widthMM, c.descriptorWidthMM);
        EXPECT_DOUBLE_EQ(d.heightMM, c.descriptorHeightMM);
    }
}

TEST_F(DisplayEditingTest, RefusedCopySavesTheUnchangedList)
{
    DisplayManager& m = withThree();
    m_service->refuse = [](const DisplayDescriptor&) { return true; };
    // A refused copy leaves no record behind, while a refused edit of an existing display keeps
    // its entry.
    m.copyFromMonitor(profile(2560, 1440, 600, 340));
    EXPECT_EQ(m.lastError(), QStringLiteral("Failed to create virtual display “\u2068  DELL U2720Q \u2069”. "
                                            "The screen has no room left for it and cannot grow."));
    EXPECT_EQ(*storedDisplays(), m_saved);
}

TEST_F(DisplayEditingTest, ConnectedMonitorsLeaveOutOwnDisplays)
{
    DisplayManager& m = withThree();
    std::vector<OnlineDisplay> online(3);
    online[0].number = 5;
    online[0].screenName = QStringLiteral("PHYS-1");
    // Own displays are recognised by their number, so the second entry must drop out although it
    // is online like the others.
    online[1].number = m.displays()[0]->displayID();
    online[2].number = 6; // another process's display
    m_queries->online = online;
    const std::vector<MonitorProfile> listed = m.connectedMonitors();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].name, QStringLiteral("PHYS-1"));
    // This one has no screen name, so its name is made from its number.
    EXPECT_EQ(listed[1].name, QStringLiteral("Display 6"));

    // No value, as opposed to an empty list, stands for a failed query; callers see an empty list
    // in both cases.
    m_queries->online.reset(); // the query failed
    EXPECT_TRUE(m.connectedMonitors().empty());
}
