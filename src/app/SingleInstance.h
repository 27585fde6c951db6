#pragma once

#include "app/InstanceHandOver.h"
#include "platform/InstanceClaim.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QDeadlineTimer>

namespace lumbra {

/// Decides whether this start is the running instance or passes its request to the one that is.
/// The claim (the display server's, or the session bus's) is the judge; the running instance
/// publishes its hand-over endpoint there, so a start finds it whatever its own environment says.
/// Without a claim the hand-over socket alone decides, as it is found from the environment.
///
/// What is held (the claim, the socket) is given up with this object.
class SingleInstance final {
public:
    using Request = InstanceHandOver::Request;
    using Reply = InstanceHandOver::Reply;

    enum class Outcome {
        Run,         ///< this is the running instance now
        HandedOver,  ///< the running instance answered the request
        NotAnswered, ///< an instance runs, but it did not answer the request
        NotRunning,  ///< nothing runs to take the request (pass() only)
        OtherUser,   ///< another user's program holds the claim; see otherUser()
    };

    /// How long a start keeps trying while the running instance has not yet published its
    /// endpoint or not yet answered: it may be starting up itself.
    static constexpr std::chrono::milliseconds startWait{3000};
    /// The pause between two tries.
    static constexpr std::chrono::milliseconds retryPause{100};

    /// \a claim may be null: no arbiter could be reached.
    SingleInstance(std::unique_ptr<InstanceClaim> claim, std::unique_ptr<InstanceHandOver> handOver);
    ~SingleInstance();

    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    /// For a start that shows windows: Run, with requests from then on answered by \a handler, and
    /// \a request is this process's own to carry out; or HandedOver (with the answer in \a reply,
    /// which may be null) or NotAnswered, and this process should end without making anything.
    Outcome start(const Request& request, InstanceHandOver::Handler handler, Reply* reply = nullptr);

    /// For a process that only passes \a request on: HandedOver (with the answer in \a reply, which
    /// may be null), NotAnswered or NotRunning.
    Outcome pass(const Request& request, Reply* reply = nullptr);

    /// After OtherUser: the user id whose program holds the claim.
    std::optional<unsigned> otherUser() const { return m_otherUser; }

private:
    Outcome runAsHolder(InstanceHandOver::Handler handler, const Request& request, Reply* reply);
    Outcome startWithoutClaim(InstanceHandOver::Handler handler, const Request& request, Reply* reply);
    // One try at the holder of the claim: HandedOver, NotAnswered, OtherUser, or nothing when it
    // may be tried again.
    std::optional<Outcome> tryHolder(const InstanceClaim::Standing& standing, const Request& request,
                                     const QDeadlineTimer& deadline, Reply* reply);

    std::unique_ptr<InstanceClaim> m_claim;
    std::unique_ptr<InstanceHandOver> m_handOver;
    std::optional<unsigned> m_otherUser;
};

} // namespace lumbra
