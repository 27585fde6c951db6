#include "platform/gnome/MutterDisplayConfig.h"

#include "platform/gnome/GioSignalSubscription.h"
#include "platform/gnome/MonitorsConfigRequest.h"
#include "platform/gnome/MutterBus.h"
#include "platform/gnome/MutterStateDecoder.h"

namespace lumbra {

namespace {

constexpr char service[] = "org.gnome.Mutter.DisplayConfig";
constexpr char objectPath[] = "/org/gnome/Mutter/DisplayConfig";
constexpr char interfaceName[] = "org.gnome.Mutter.DisplayConfig";

} // namespace

MutterDisplayConfig::MutterDisplayConfig(std::shared_ptr<MutterBus> bus) : m_bus(std::move(bus)) {}

std::optional<MutterDisplayState> MutterDisplayConfig::currentState(QString* why) const
{
    const GVariantPtr reply = m_bus->call(service, objectPath, interfaceName, "GetCurrentState", nullptr,
                                          MutterStateDecoder::replyType, why);
    if (!reply)
        return std::nullopt;
    return MutterStateDecoder::decode(reply.get());
}

bool MutterDisplayConfig::moveMonitor(const MutterMonitorKey& key, QPoint to, QString* why) const
{
    const std::optional<MutterDisplayState> state = currentState(why);
    if (!state)
        return false;
    GVariant* arguments = MonitorsConfigRequest::moving(*state, key, to);
    if (!arguments) {
        if (why)
            *why = QStringLiteral("the compositor does not lay out monitor %1").arg(key.connector);
        return false;
    }
    return m_bus->call(service, objectPath, interfaceName, "ApplyMonitorsConfig", arguments, "()", why) !=
           nullptr;
}

std::optional<MutterDisplayState> MutterDisplayConfig::waitFor(const Test& test, Clock::time_point deadline,
                                                               std::chrono::milliseconds poll) const
{
    // Subscribed before the first read, so that no change after that read goes unseen.
    const auto watch = m_bus->subscribe(service, objectPath, interfaceName, "MonitorsChanged", {});
    std::optional<MutterDisplayState> accepted;
    m_bus->waitUntil(
        [&] {
            std::optional<MutterDisplayState> state = currentState();
            if (state && test(*state))
                accepted = std::move(state);
            return accepted.has_value();
        },
        deadline, poll);
    return accepted;
}

} // namespace lumbra
