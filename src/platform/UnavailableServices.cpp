#include "platform/UnavailableServices.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace lumbra {

namespace {

class UnavailableVirtualDisplayService final : public VirtualDisplayService {
public:
    explicit UnavailableVirtualDisplayService(DisplayRefusal reason) : m_reason(reason) {}
    std::unique_ptr<VirtualDisplayHandle> createDisplay(const DisplayDescriptor&) override { return nullptr; }
    DisplayRefusal lastRefusal() const override { return m_reason; }

private:
    const DisplayRefusal m_reason;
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
    std::unique_ptr<HotKeyRegistration> registerHotKey(QKeyCombination, std::function<void()>) override
    {
        return nullptr;
    }
};

class ToolkitPointerButtons final : public PointerButtons {
public:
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
