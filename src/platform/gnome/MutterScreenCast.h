#pragma once

#include "model/Result.h"
#include "platform/gnome/MutterBus.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include <QString>

namespace lumbra {

/// One screen-cast session of org.gnome.Mutter.ScreenCast recording a virtual monitor: the
/// compositor adds the monitor once a consumer of the session's PipeWire node has agreed on a
/// format, and removes it when the session stops, which this object's destruction does.
class MutterScreenCast final {
public:
    using Clock = std::chrono::steady_clock;

    /// The version of the compositor's screen-cast interface; fails when there is none, or when
    /// this process may not ask it (see MutterBus::Failure).
    static Result<int, MutterBus::Failure> version(MutterBus& bus);

    /// Creates a session with one virtual stream, starts it and waits until \a deadline for
    /// the stream's PipeWire node. Fails, in the compositor's words, when any step fails; a
    /// session already made is stopped again.
    static Result<std::unique_ptr<MutterScreenCast>> start(std::shared_ptr<MutterBus> bus,
                                                           Clock::time_point deadline);
    ~MutterScreenCast();

    MutterScreenCast(const MutterScreenCast&) = delete;
    MutterScreenCast& operator=(const MutterScreenCast&) = delete;

    std::uint32_t nodeID() const { return m_nodeID; }
    const QString& sessionPath() const { return m_session; }

private:
    explicit MutterScreenCast(std::shared_ptr<MutterBus> bus);

    const std::shared_ptr<MutterBus> m_bus;
    QString m_session;
    std::uint32_t m_nodeID = 0;
};

} // namespace lumbra
