#include "platform/PlatformFactory.h"

#include "platform/DBusWakeNotifier.h"

#ifdef LUMBRA_WITH_X11
#include "platform/x11/X11CaptureService.h"
#include "platform/x11/X11DisplayQueryService.h"
#include "platform/x11/X11GlobalHotKeyService.h"
#include "platform/x11/X11PointerButtons.h"
#include "platform/x11/X11VirtualDisplayService.h"
#include "platform/x11/X11WindowHints.h"
#endif

#include <QCoreApplication>
#include <QGuiApplication>

namespace lumbra {

namespace {

class UnavailableVirtualDisplayService final : public VirtualDisplayService {
public:
    std::unique_ptr<VirtualDisplayHandle> createDisplay(const DisplayDescriptor&) override { return nullptr; }
    DisplayRefusal lastRefusal() const override { return DisplayRefusal::NoServer; }
};

class UnavailableDisplayQueryService final : public DisplayQueryService {
public:
    std::optional<std::vector<OnlineDisplay>> onlineDisplays() override { return std::nullopt; }
    std::optional<std::uint32_t> screenNumber(const QString&) override { return std::nullopt; }
};

// Runs \a task on a later turn of the main loop, as the capture interfaces promise.
void later(std::function<void()> task)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
}

class UnavailableCaptureStream final : public CaptureStream {
public:
    std::optional<CaptureError> addStreamOutput(std::weak_ptr<CaptureStreamOutput>, StreamOutputType) override
    {
        return std::nullopt;
    }
    void startCapture(std::function<void(std::optional<CaptureError>)> completion) override
    {
        later([completion = std::move(completion)] {
            completion(CaptureError{QStringLiteral("No display server to capture")});
        });
    }
    void stopCapture(std::function<void()> completion) override { later(std::move(completion)); }
    void setOutputSize(QSize) override {}
};

class UnavailableCaptureService final : public CaptureService {
public:
    // Nothing forbids capturing; there is just nothing to capture.
    bool preflightAccess() override { return true; }
    void requestAccess() override {}
    QSize displayPixelSize(std::uint32_t) override { return {}; }
    void getShareableContent(std::function<void(std::optional<ShareableContent>)> completion) override
    {
        later([completion = std::move(completion)] { completion(std::nullopt); });
    }
    std::unique_ptr<CaptureStream> makeStream(const ContentFilter&, const StreamConfiguration&,
                                              std::weak_ptr<CaptureStreamDelegate>) override
    {
        return std::make_unique<UnavailableCaptureStream>();
    }
};

class UnavailableGlobalHotKeyService final : public GlobalHotKeyService {
public:
    std::unique_ptr<HotKeyRegistration> registerHotKey(std::uint32_t, std::uint32_t,
                                                       std::function<void()>) override
    {
        return nullptr;
    }
};

// Qt's record of the buttons, which is right except while another client holds the pointer.
class ToolkitPointerButtons final : public PointerButtons {
public:
    bool leftButtonDown() override { return QGuiApplication::mouseButtons() & Qt::LeftButton; }
};

} // namespace

std::unique_ptr<VirtualDisplayService> makeVirtualDisplayService()
{
#ifdef LUMBRA_WITH_X11
    if (auto service = X11VirtualDisplayService::connect())
        return service;
#endif
    return std::make_unique<UnavailableVirtualDisplayService>();
}

std::unique_ptr<DisplayQueryService> makeDisplayQueryService()
{
#ifdef LUMBRA_WITH_X11
    if (auto service = X11DisplayQueryService::connect())
        return service;
#endif
    return std::make_unique<UnavailableDisplayQueryService>();
}

std::unique_ptr<WakeNotifier> makeWakeNotifier()
{
    return std::make_unique<DBusWakeNotifier>(QDBusConnection::systemBus(), QDBusConnection::sessionBus());
}

std::unique_ptr<CaptureService> makeCaptureService()
{
#ifdef LUMBRA_WITH_X11
    if (auto service = X11CaptureService::connect())
        return service;
#endif
    return std::make_unique<UnavailableCaptureService>();
}

std::unique_ptr<GlobalHotKeyService> makeGlobalHotKeyService()
{
#ifdef LUMBRA_WITH_X11
    if (auto service = X11GlobalHotKeyService::connect())
        return service;
#endif
    return std::make_unique<UnavailableGlobalHotKeyService>();
}

std::unique_ptr<PointerButtons> makePointerButtons()
{
#ifdef LUMBRA_WITH_X11
    if (auto buttons = X11PointerButtons::connect())
        return buttons;
#endif
    return std::make_unique<ToolkitPointerButtons>();
}

std::unique_ptr<WindowHints> makeWindowHints()
{
#ifdef LUMBRA_WITH_X11
    if (auto hints = X11WindowHints::connect())
        return hints;
#endif
    return nullptr;
}

} // namespace lumbra
