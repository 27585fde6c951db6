#pragma once

#include <optional>

#include <QString>

namespace lumbra {

/// Which of the program's starts on one display is the running instance, as the display server
/// (or the session bus) decides it: whoever holds the claim. The server lets the claim go when its
/// holder's connection ends, so a crashed run leaves nothing behind that a later start would trust.
///
/// The holder publishes where it takes requests (its hand-over endpoint); a start that finds the
/// claim held reads that endpoint from the arbiter rather than from its own environment.
class InstanceClaim {
public:
    enum class State {
        Won,         ///< this object holds the claim, until it is destroyed
        HeldByOther, ///< another process holds it; see Standing::endpoint
        Free,        ///< nobody holds it (only from look())
        Unavailable, ///< the arbiter cannot be asked
    };

    struct Standing {
        State state = State::Unavailable;
        /// With HeldByOther: the holder's endpoint, an absolute path to a local socket of this
        /// user. Empty while the holder has not published one, or when what it published is not
        /// such a path.
        QString endpoint;
        /// With HeldByOther: the user whose program holds the claim, when what it published shows
        /// it to be another user's, whose endpoint this user cannot reach.
        std::optional<unsigned> otherUser = std::nullopt;
    };

    virtual ~InstanceClaim() = default;

    /// Tries to take the claim; of any number of processes trying at once, exactly one wins. Once
    /// won, stays won. May be called again after HeldByOther: the holder may have ended since.
    virtual Standing claim() = 0;

    /// Who holds the claim, without taking it: Won, HeldByOther, Free or Unavailable.
    virtual Standing look() = 0;

    /// While won, tells later starts the absolute path \a endpoint to hand over to. False when not
    /// won, or the arbiter refused it.
    virtual bool publish(const QString& endpoint) = 0;
};

} // namespace lumbra
