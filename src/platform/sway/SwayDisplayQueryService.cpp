/*
 * Joins what sway lists with what the registry knows: an active output becomes an online display
 * under the registry's number when it has one, and otherwise under a number hashed from its name.
 * Both queries number outputs by the same rule, so an answer of screenNumber() can be matched with
 * onlineDisplays(). No list of outputs is kept between calls.
 */
#include "platform/sway/SwayDisplayQueryService.h"

#include "platform/sway/SwayDisplayRegistry.h"
#include "platform/sway/SwayIpc.h"
#include "platform/sway/SwayOutputList.h"

#include <QCryptographicHash>

namespace lumbra {

SwayDisplayQueryService::SwayDisplayQueryService(std::unique_ptr<SwayIpc> ipc,
                                                 std::shared_ptr<SwayDisplayRegistry> registry)
    : m_ipc(std::move(ipc)), m_registry(std::move(registry))
{}

SwayDisplayQueryService::~SwayDisplayQueryService() = default;

std::uint32_t SwayDisplayQueryService::foreignNumber(const QString& output)
{
    // The first four bytes of the hash, highest first, then the top bit set: bytes 12 34 56 78
    // (hex) give 0x12345678 and then 0x92345678. The registry stops at 0x7fffffff, so the two
    // ranges cannot meet.
    const QByteArray hash = QCryptographicHash::hash(output.toUtf8(), QCryptographicHash::Sha256);
    std::uint32_t number = 0;
    for (int i = 0; i < 4; ++i)
        number = (number << 8) | static_cast<std::uint8_t>(hash[i]);
    return number | (SwayDisplayRegistry::lastOwnNumber + 1);
}

std::optional<std::vector<OnlineDisplay>> SwayDisplayQueryService::onlineDisplays()
{
    const Result<std::vector<SwayOutput>> outputs = SwayOutputList::read(*m_ipc);
    // Nothing means that sway could not be read; an empty list means that no output is active.
    if (!outputs)
        return std::nullopt;
    std::vector<OnlineDisplay> displays;
    for (const SwayOutput& output : outputs.value()) {
        if (!output.active)
            continue;
        OnlineDisplay display;
        display.number = m_registry->numberOf(output.name).value_or(foreignNumber(output.name));
        display.screenName = output.name;
        const OnlineDisplayMode mode{static_cast<std::uint32_t>(output.modeSize.width()),
                                     static_cast<std::uint32_t>(output.modeSize.height()), output.refreshRate,
                                     true};
        display.modes = {mode};
        display.currentMode = mode;
        display.pixelSize = output.modeSize;
        displays.push_back(std::move(display));
    }
    return displays;
}

std::optional<std::uint32_t> SwayDisplayQueryService::screenNumber(const QString& screenName)
{
    if (const std::optional<std::uint32_t> ours = m_registry->numberOf(screenName))
        return ours;
    const Result<std::vector<SwayOutput>> outputs = SwayOutputList::read(*m_ipc);
    if (outputs && SwayOutputList::find(outputs.value(), screenName))
        return foreignNumber(screenName);
    return std::nullopt;
}

} // namespace lumbra
