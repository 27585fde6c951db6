/*
 * Makes a change to the monitors and screen size of a real X server and checks what remains once
 * the change object goes out of scope, with and without a commit. The fixture opens a connection,
 * builds its wrappers on it and remembers the screen state and the published records. A test makes
 * its change in an inner block, whose end triggers the undo, and then reads the server back.
 * Teardown restores the remembered records and size, which the committed case depends on.
 */
#include "X11Session.h"

#include "platform/x11/FramebufferExtent.h"
#include "platform/x11/MonitorRegistry.h"
#include "platform/x11/RandrScreen.h"
#include "platform/x11/ReversibleChange.h"
#include "platform/x11/ServerGrab.h"
#include "platform/x11/XcbConnection.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumbra {
namespace {

// A change of the real server: what it published and how it grew the screen, undone or kept.
class ReversibleChangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LUMBRA_REQUIRE_X11_SESSION();
        m_connection = XcbConnection::open(nullptr);
        ASSERT_TRUE(m_connection);
        m_randr = RandrScreen::attach(*m_connection);
        m_registry = MonitorRegistry::attach(*m_connection);
        ASSERT_TRUE(m_randr && m_registry);
        m_framebuffer = std::make_unique<FramebufferExtent>(*m_randr);
        m_stateBefore = m_randr->state();
        m_recordsBefore = m_registry->read();
    }

    void TearDown() override
    {
        // Teardown also runs after a SetUp that skipped or failed, when nothing may have been
        // attached yet.
        if (!m_randr)
            return;
        m_registry->write(m_recordsBefore);
        m_randr->setScreenSize(m_stateBefore.screenSize, m_randr->extent());
    }

    MonitorRecord record() const
    {
        MonitorRecord r;
        r.name = QStringLiteral("CHANGE-1");
        r.displayName = QStringLiteral("Change");
        r.atom = m_connection->intern("CHANGE-1");
        r.creator = ProcessIdentity::current();
        r.geometry = beyondTheScreen();
        return r;
    }

    // A place right of everything, so that the screen has to grow for it.
    QRect beyondTheScreen() const
    {
        // The x is one past the last column: on a screen 1920 wide the area covers 1920 to 2559,
        // so the width has to become 2560.
        return QRect(QPoint(m_stateBefore.screenSize.width(), 0), QSize(640, 480));
    }

    ReversibleChange change()
    {
        // State and records are read at this call, so the undo goes back to this moment, not to
        // SetUp.
        return ReversibleChange(*m_randr, *m_registry, *m_framebuffer, m_randr->state(), m_registry->read());
    }

    // Declared in the order they build on each other, so that destruction runs from the
    // framebuffer back to the connection.
    std::unique_ptr<XcbConnection> m_connection;
    std::unique_ptr<RandrScreen> m_randr;
    std::unique_ptr<MonitorRegistry> m_registry;
    std::unique_ptr<FramebufferExtent> m_framebuffer;
    RandrState m_stateBefore;
    std::vector<MonitorRecord> m_recordsBefore;
};

TEST_F(ReversibleChangeTest, AChangeNotCommittedLeavesTheServerAsItFoundIt)
{
    // Outside the inner block, so the undo at that block's end still runs under the grab.
    const ServerGrab grab(*m_connection);
    std::vector<int> undone;
    {
        ReversibleChange c = change();
        c.holdScreenBefore();
        ASSERT_TRUE(c.publish(record()));
        ASSERT_TRUE(c.growFor(beyondTheScreen()));
        c.onUndo([&] { undone.push_back(1); });
        c.onUndo([&] { undone.push_back(2); });
        EXPECT_EQ(m_registry->read().size(), m_recordsBefore.size() + 1);
        EXPECT_NE(m_randr->state().screenSize, m_stateBefore.screenSize);
        EXPECT_FALSE(c.serverDid(false));
        EXPECT_EQ(c.failure(), ReversibleChange::Failure::Server);
    }
    EXPECT_EQ(undone, (std::vector<int>{2, 1})) << "last step first";
    EXPECT_EQ(m_registry->read(), m_recordsBefore);
    EXPECT_EQ(m_randr->state().screenSize, m_stateBefore.screenSize);
    EXPECT_TRUE(m_framebuffer->before().pixels.isEmpty()) << "the screen from before is let go";
}

TEST_F(ReversibleChangeTest, ACommittedChangeKeepsEveryStep)
{
    const ServerGrab grab(*m_connection);
    bool undone = false;
    {
        ReversibleChange c = change();
        c.holdScreenBefore();
        ASSERT_TRUE(c.publish(record()));
        ASSERT_TRUE(c.growFor(beyondTheScreen()));
        c.onUndo([&] { undone = true; });
        c.commit();
    }
    EXPECT_FALSE(undone);
    const std::vector<MonitorRecord> records = m_registry->read();
    ASSERT_EQ(records.size(), m_recordsBefore.size() + 1);
    EXPECT_EQ(records.back().name, QStringLiteral("CHANGE-1"));
    // QRect::right() is x + width - 1, hence the 1 added back.
    EXPECT_EQ(m_randr->state().screenSize.width(), beyondTheScreen().right() + 1);
    EXPECT_EQ(m_framebuffer->before().pixels, m_stateBefore.screenSize);
}

TEST_F(ReversibleChangeTest, AScreenTooSmallFailsForRoomAndChangesNothing)
{
    const ServerGrab grab(*m_connection);
    {
        ReversibleChange c = change();
        ASSERT_TRUE(c.publish(record()));
        // Starts at the largest width the server allows, so it ends 640 pixels beyond it. The
        // record is already published by then, and the undo has to withdraw it.
        const QRect past(QPoint(m_stateBefore.maximumSize.width(), 0), QSize(640, 480));
        EXPECT_FALSE(c.growFor(past));
        EXPECT_EQ(c.failure(), ReversibleChange::Failure::Room);
    }
    EXPECT_EQ(m_registry->read(), m_recordsBefore);
    EXPECT_EQ(m_randr->state().screenSize, m_stateBefore.screenSize);
}

} // namespace
} // namespace lumbra
