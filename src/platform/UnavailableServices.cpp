#include "platform/UnavailableServices.h"

#include "platform/UnavailableCaptureService.h"

#include <QGuiApplication>

namespace lumbra {

namespace {

class UnavailableVirtualDisplayService final : public VirtualDisplayService {
public:
    explicit UnavailableVirtualDisplayService(DisplayRefusal reason) : m_reason(reason) {}
    Created createDisplay(const DisplayDescriptor&) override { return Created::failed(m_reason); }

private:
    const DisplayRefusal m_reason;
};

class UnavailableDisplayQueryService final : public DisplayQueryService {
public:
    // nullopt rather than an empty list: the displays are unknown, which is not the same as none
    // being online.
    std::optional<std::vector<OnlineDisplay>> onlineDisplays() override { return std::nullopt; }
    std::optional<std::uint32_t> screenNumber(const QString&) override { return std::nullopt; }
};

class UnavailableGlobalHotKeyService final : public GlobalHotKeyService {
public:
    std::unique_ptr<HotKeyRegistration> registerHotKey(QKeyCombination, std::function<void()>) override
    {
        // The handler is dropped and no registration exists, so callers must be ready for null.
        return nullptr;
    }
};

class ToolkitPointerButtons final : public PointerButtons {
public:
    // Reads the button state Qt keeps from the events it has handled, without asking the display
    // server.
    bool leftButtonDown() override { return QGuiApplication::mouseButtons() & Qt::LeftButton; }
};

} // namespace

std::unique_ptr<VirtualDisplayService> UnavailableServices::virtualDisplays(DisplayRefusal reason)
{
    return std::make_unique<UnavailableVirtualDisplayService>(reason);
}

std::unique_ptr<DisplayQueryService> UnavailableServices::displayQueries()
{
    return std::make_unique<UnavailableDisplayQueryService>();
}

std::unique_ptr<CaptureService> UnavailableServices::capture()
{
    // Uses the default CaptureAccess; a backend with a refusal of its own to report has to
    // construct the service itself.
    return std::make_unique<UnavailableCaptureService>();
}

std::unique_ptr<GlobalHotKeyService> UnavailableServices::globalHotKeys()
{
    return std::make_unique<UnavailableGlobalHotKeyService>();
}

std::unique_ptr<PointerButtons> UnavailableServices::toolkitPointerButtons()
{
    return std::make_unique<ToolkitPointerButtons>();
}

} // namespace lumbra
