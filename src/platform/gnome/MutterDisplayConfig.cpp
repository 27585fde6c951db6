/*
 * Reads and changes the compositor's monitor layout with blocking calls on a MutterBus, and
 * watches it for changes. A move sends back a whole layout, which MonitorsConfigRequest builds
 * from a state read earlier. Changes are noticed by the MonitorsChanged signal, delivered through
 * the main loop for watchChanges() and inside the bus's own waits for waitFor() and
 * watchChangesInWaits().
 */
#include "platform/gnome/MutterDisplayConfig.h"

#include "platform/gnome/GioSignalSubscription.h"
#include "platform/gnome/MutterBus.h"
#include "platform/gnome/MutterStateDecoder.h"

namespace lumbra {

namespace {

constexpr char service[] = "org.gnome.Mutter.DisplayConfig";
constexpr char objectPath[] = "/org/gnome/Mutter/DisplayConfig";
constexpr char interfaceName[] = "org.gnome.Mutter.DisplayConfig";

} // namespace

MutterDisplayConfig::MutterDisplayConfig(std::shared_ptr<MutterBus> bus) : m_bus(std::move(bus)) {}

Result<MutterDisplayState> MutterDisplayConfig::readState() const
{
    const Result<GVariantPtr, MutterBus::Failure> reply = m_bus->call(
        service, objectPath, interfaceName, "GetCurrentState", nullptr, MutterStateDecoder::replyType);
    if (!reply)
        return Result<MutterDisplayState>::failed(reply.reason().words);
    std::optional<MutterDisplayState> state = MutterStateDecoder::decode(reply.value().get());
    if (!state)
        return Result<MutterDisplayState>::failed(
            QStringLiteral("the compositor's display state is not in a known form"));
    return Result<MutterDisplayState>::done(std::move(*state));
}

std::optional<MutterDisplayState> MutterDisplayConfig::currentState() const
{
    Result<MutterDisplayState> state = readState();
    if (!state)
        return std::nullopt;
    return std::move(state.value());
}

Result<Done> MutterDisplayConfig::moveMonitor(const MutterMonitorKey& key, QPoint to) const
{
    const Result<MutterDisplayState> state = readState();
    if (!state)
        return Result<Done>::failed(state.reason());
    return moveMonitors(state.value(), {{key, to}});
}

Result<Done> MutterDisplayConfig::moveMonitors(const MutterDisplayState& state,
                                               const std::vector<MonitorsConfigRequest::Move>& moves) const
{
    // The arguments carry the serial of the state, which mutter compares with its current one, so
    // a layout built on an outdated state is refused. call() consumes the tuple, so nothing is
    // released here whatever the answer.
    GVariant* arguments = MonitorsConfigRequest::moving(state, moves);
    if (!arguments)
        return Result<Done>::failed(QStringLiteral("the compositor does not lay out all of these monitors"));
    const Result<GVariantPtr, MutterBus::Failure> reply =
        m_bus->call(service, objectPath, interfaceName, "ApplyMonitorsConfig", arguments, "()");
    if (!reply)
        return Result<Done>::failed(reply.reason().words);
    return Result<Done>::done({});
}

std::unique_ptr<GioSignalSubscription> MutterDisplayConfig::watchChanges(std::function<void()> onChange) const
{
    // The signal's arguments are dropped; a callback that needs the new arrangement has to read
    // the state again.
    return m_bus->subscribeInMainLoop(service, objectPath, interfaceName, "MonitorsChanged",
                                      [onChange = std::move(onChange)](GVariant*) { onChange(); });
}

std::optional<MutterDisplayState> MutterDisplayConfig::waitFor(const Test& test, Clock::time_point deadline,
                                                               std::chrono::milliseconds poll) const
{
    // Subscribed before the first read, so that no change after that read goes unseen.
    const auto watch = m_bus->subscribe(service, objectPath, interfaceName, "MonitorsChanged", {});
    std::optional<MutterDisplayState> accepted;
    // The subscription has no handler, since its signal is wanted just to wake this wait, after
    // which the state is read anew. Each read is a blocking call of its own, so the wait can end
    // later than the deadline by the length of one read.
    m_bus->waitUntil(
        [&] {
            std::optional<MutterDisplayState> state = currentState();
            // A read that fails counts as not accepted and the polling goes on, so a compositor
            // that cannot answer for a moment does not end the wait.
            if (state && test(*state))
                accepted = std::move(state);
            return accepted.has_value();
        },
        deadline, poll);
    return accepted;
}

std::unique_ptr<GioSignalSubscription>
MutterDisplayConfig::watchChangesInWaits(std::function<void()> changed) const
{
    return m_bus->subscribe(service, objectPath, interfaceName, "MonitorsChanged",
                            [changed = std::move(changed)](GVariant*) { changed(); });
}

} // namespace lumbra
