#include "app/SingleInstance.h"

#include "platform/InstanceClaim.h"

#include "EventLoop.h"

#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace lumbra {
namespace {

using namespace std::chrono_literals;
using Outcome = SingleInstance::Outcome;
using Request = InstanceHandOver::Request;
using Reply = InstanceHandOver::Reply;

// A claim that another process holds, as the arbiter shows it.
class HeldClaim final : public InstanceClaim {
public:
    explicit HeldClaim(Standing standing) : m_standing(std::move(standing)) {}
    Standing claim() override { return m_standing; }
    Standing look() override { return m_standing; }
    bool publish(const QString&) override { return false; }

private:
    Standing m_standing;
};

const QString display = QStringLiteral(":0");

class SingleInstanceTest : public ::testing::Test {
protected:
    // What a start (or a command that only passes its request on) of this user comes to, run in
    // a thread of its own: it blocks, while this thread's loop answers for the running program.
    Outcome startWith(const InstanceClaim::Standing& standing, bool passOnly,
                      std::optional<unsigned>* otherUser = nullptr)
    {
        std::optional<Outcome> outcome;
        const std::unique_ptr<QThread> thread(QThread::create([&] {
            SingleInstance instance(std::make_unique<HeldClaim>(standing),
                                    std::make_unique<InstanceHandOver>(m_dir.path(), display));
            outcome = passOnly ? instance.pass(Request{})
                               : instance.start(Request{}, [](const Request&) { return Reply{}; });
            if (otherUser)
                *otherUser = instance.otherUser();
        }));
        thread->start();
        EXPECT_TRUE(test::pollUntil([&] { return thread->isFinished(); }, SingleInstance::startWait + 2s));
        thread->wait();
        return outcome.value_or(Outcome::Run);
    }

    QTemporaryDir m_dir;
};

// A client that is no instance of the program may hold the claim without publishing anything, or
// have let it go before the running program took it back; the running program still listens at
// this user's endpoint and is found there.
TEST_F(SingleInstanceTest, AClaimHeldWithoutAnEndpointOrFreeFindsTheProgramAtThisUsersEndpoint)
{
    InstanceHandOver running(m_dir.path(), display);
    int requests = 0;
    ASSERT_TRUE(running.listen([&](const Request&) {
        ++requests;
        return Reply{};
    }));
    for (const InstanceClaim::State state : {InstanceClaim::State::HeldByOther, InstanceClaim::State::Free}) {
        for (const bool passOnly : {false, true}) {
            SCOPED_TRACE(::testing::Message() << static_cast<int>(state) << " " << passOnly);
            EXPECT_EQ(startWith({state, {}, {}}, passOnly), Outcome::HandedOver);
        }
    }
    EXPECT_EQ(requests, 4);
}

TEST_F(SingleInstanceTest, AClaimOfAnotherUsersProgramIsToldAsSuch)
{
    for (const bool passOnly : {false, true}) {
        SCOPED_TRACE(passOnly);
        std::optional<unsigned> otherUser;
        EXPECT_EQ(startWith({InstanceClaim::State::HeldByOther, {}, 1234u}, passOnly, &otherUser),
                  Outcome::OtherUser);
        EXPECT_EQ(otherUser, 1234u);
    }
}

} // namespace
} // namespace lumbra
