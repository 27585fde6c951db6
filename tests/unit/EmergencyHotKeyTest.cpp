/*
 * Checks that the emergency hot key registers its combination, posts its action to the scheduler
 * instead of running it inside the key event, and lets go of both when destroyed. A fake service
 * stands in for the window system and a manual scheduler holds posted work until runPending. A
 * test therefore presses first, then runs the scheduler, and compares the run count before and
 * after.
 */
#include "manager/EmergencyHotKey.h"

#include "ManualScheduler.h"

#include <gtest/gtest.h>

#include <optional>

namespace lumbra {
namespace {

using test::ManualScheduler;

// One combination on the test's command: press() calls the handler as the window system would,
// from its event handling. refuse() makes the next registration fail, as a combination that
// another client holds does.
class FakeGlobalHotKeyService final : public GlobalHotKeyService {
public:
    struct Held {
        QKeyCombination combination;
        std::function<void()> handler;
    };

    std::unique_ptr<HotKeyRegistration> registerHotKey(QKeyCombination combination,
                                                       std::function<void()> handler) override
    {
        if (m_refuse)
            return nullptr;
        auto registration = std::make_unique<Registration>();
        // The registration holds the only lasting strong reference and the service a weak one, so
        // destroying the registration is what releases the combination.
        registration->held = std::make_shared<Held>(Held{combination, std::move(handler)});
        m_held = registration->held;
        return registration;
    }

    // Has to come before makeHotKey, since the hot key registers while it is being constructed. It
    // stays in force for the life of the fake.
    void refuse() { m_refuse = true; }

    /// The live combination, if any.
    std::shared_ptr<Held> held() const { return m_held.lock(); }

    /// Presses the live combination; false when there is none.
    bool press()
    {
        // The locked pointer keeps the handler alive for the whole call, even if the handler gives
        // up its own registration.
        const auto held = m_held.lock();
        if (!held)
            return false;
        // Raised only around the handler, so an action that runs directly from the press can be
        // told from one the scheduler runs.
        m_inHandler = true;
        held->handler();
        m_inHandler = false;
        return true;
    }

    bool inHandler() const { return m_inHandler; }

private:
    struct Registration final : HotKeyRegistration {
        std::shared_ptr<Held> held;
    };

    bool m_refuse = false;
    bool m_inHandler = false;
    std::weak_ptr<Held> m_held;
};

class EmergencyHotKeyTest : public ::testing::Test {
protected:
    std::unique_ptr<EmergencyHotKey> makeHotKey()
    {
        // The action captures the fixture, so a hot key must not outlive the test that made it.
        return std::make_unique<EmergencyHotKey>(m_service, m_scheduler, EmergencyHotKey::standardCombination,
                                                 [this] {
                                                     // Once set it stays set: a later run outside the
                                                     // handler can't hide an earlier one inside it.
                                                     m_ranInHandler = m_ranInHandler || m_service.inHandler();
                                                     ++m_runs;
                                                 });
    }

    FakeGlobalHotKeyService m_service;
    ManualScheduler m_scheduler;
    int m_runs = 0;
    bool m_ranInHandler = false;
};

TEST_F(EmergencyHotKeyTest, RegistersControlOptionCommandEscape)
{
    const auto hotKey = makeHotKey();
    EXPECT_TRUE(hotKey->isRegistered());
    const auto held = m_service.held();
    ASSERT_TRUE(held);
    EXPECT_EQ(held->combination.key(), Qt::Key_Escape);
    // Qt swaps Control and Meta on macOS; with both in the set, the physical keys are the same
    // either way.
    EXPECT_EQ(held->combination.keyboardModifiers(),
              Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

TEST_F(EmergencyHotKeyTest, EachPressPostsTheActionOnce)
{
    const auto hotKey = makeHotKey();
    ASSERT_TRUE(m_service.press());
    ASSERT_TRUE(m_service.press());
    EXPECT_EQ(m_runs, 0) << "the action ran inside the event handling";
    // Two presses before the scheduler runs stay two actions; they are not merged into one.
    EXPECT_EQ(m_scheduler.pendingCount(), 2u);
    m_scheduler.runPending();
    EXPECT_EQ(m_runs, 2);
    EXPECT_FALSE(m_ranInHandler);
}

TEST_F(EmergencyHotKeyTest, DestructionGivesTheCombinationBackAndDropsPostedActions)
{
    auto hotKey = makeHotKey();
    ASSERT_TRUE(m_service.press());
    // Destroyed with one action still waiting, which must then have no effect when the scheduler
    // runs.
    hotKey.reset();
    EXPECT_FALSE(m_service.held());
    EXPECT_FALSE(m_service.press());
    m_scheduler.runPending();
    EXPECT_EQ(m_runs, 0);
}

// A null registration must not stop construction; the object exists, reports itself unregistered
// and posts nothing.
TEST_F(EmergencyHotKeyTest, RefusedCombinationLeavesAQuietHotKey)
{
    m_service.refuse();
    const auto hotKey = makeHotKey();
    EXPECT_FALSE(hotKey->isRegistered());
    EXPECT_EQ(m_scheduler.pendingCount(), 0u);
}

} // namespace
} // namespace lumbra
