#include "platform/PlatformFactory.h"

#include "model/LogCategories.h"
#include "platform/DBusInstanceClaim.h"
#include "platform/DBusWakeNotifier.h"
#include "platform/LazyWakeNotifier.h"
// The interface only: the backend itself is in its module.
#include "platform/gnome/GnomeBackend.h"

#ifdef LUMBRA_WITH_X11
#include "platform/x11/X11Services.h"
#endif

#ifdef LUMBRA_WITH_GNOME
#include "platform/GnomeModuleLoader.h"
#endif

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QKeySequence>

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
    std::optional<CaptureError> addFrameListener(std::weak_ptr<FrameListener>, MediaKind) override
    {
        return std::nullopt;
    }
    void start(std::function<void(std::optional<CaptureError>)> completion) override
    {
        later([completion = std::move(completion)] {
            completion(CaptureError{QStringLiteral("No display server to capture")});
        });
    }
    void stop(std::function<void()> completion) override { later(std::move(completion)); }
    void setOutputSize(QSize) override {}
};

class UnavailableCaptureService final : public CaptureService {
public:
    // Nothing forbids capturing; there is just nothing to capture.
    bool preflightAccess() override { return true; }
    void requestAccess() override {}
    QSize displayPixelSize(std::uint32_t) override { return {}; }
    void listCapturableContent(std::function<void(std::optional<CapturableContent>)> completion) override
    {
        later([completion = std::move(completion)] { completion(std::nullopt); });
    }
    std::unique_ptr<CaptureStream> makeStream(const CaptureTarget&, const StreamSettings&,
                                              std::weak_ptr<StreamStopListener>) override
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

// Qt's record of the buttons, which is right except while another client holds the pointer.
class ToolkitPointerButtons final : public PointerButtons {
public:
    bool leftButtonDown() override { return QGuiApplication::mouseButtons() & Qt::LeftButton; }
};

// The combination as a GTK accelerator; empty for a key that has no name here.
QString accelerator(QKeyCombination combination)
{
    if (combination.key() != Qt::Key_Escape)
        return {};
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    QString text;
    if (modifiers & Qt::ControlModifier)
        text += QStringLiteral("<Control>");
    if (modifiers & Qt::ShiftModifier)
        text += QStringLiteral("<Shift>");
    if (modifiers & Qt::AltModifier)
        text += QStringLiteral("<Alt>");
    if (modifiers & Qt::MetaModifier)
        text += QStringLiteral("<Super>");
    return text + QStringLiteral("Escape");
}

// The combination as the main window writes keys: "Ctrl+Alt+Super+Esc".
QString keysText(QKeyCombination combination)
{
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    QStringList keys;
    if (modifiers & Qt::ControlModifier)
        keys << QStringLiteral("Ctrl");
    if (modifiers & Qt::ShiftModifier)
        keys << QStringLiteral("Shift");
    if (modifiers & Qt::AltModifier)
        keys << QStringLiteral("Alt");
    if (modifiers & Qt::MetaModifier)
        keys << QStringLiteral("Super");
    return (keys << QKeySequence(combination.key()).toString(QKeySequence::PortableText)).join(u'+');
}

} // namespace

PlatformFactory::PlatformFactory(Backend backend, QString desktopName, const QString& gnomeModule)
    : m_backend(backend), m_desktopName(std::move(desktopName))
{
#ifdef LUMBRA_WITH_GNOME
    if (m_backend == Backend::Gnome) {
        QString problem;
        m_gnome = GnomeModuleLoader::load(
            gnomeModule.isEmpty() ? GnomeModuleLoader::installedPath() : gnomeModule, &problem);
        if (!m_gnome)
            qCWarning(lcGnome).noquote() << "The GNOME backend cannot be loaded:" << problem;
    }
#else
    Q_UNUSED(gnomeModule);
#endif
}

PlatformFactory::~PlatformFactory() = default;

BackendDescription PlatformFactory::description() const
{
    BackendDescription description;
    description.resetShortcut = m_resetShortcut;
    switch (m_backend) {
    case Backend::X11:
        description.name = tr("X11");
        description.placement = tr("Lumbra places its displays to the right of your monitors.");
        break;
    case Backend::Gnome:
        description.name = tr("GNOME (Wayland)");
#ifdef LUMBRA_WITH_GNOME
        if (!m_gnome) {
            description.limits = tr(
                "Lumbra's GNOME support cannot be loaded (see the log), so no virtual displays can be made.");
        } else if (m_gnome->hasScreenCast()) {
            description.limits =
                tr("GNOME names the displays itself and ignores their vendor, product, serial, "
                   "size and colours.");
            description.ignoresIdentity = true;
            description.placement = tr("GNOME puts new displays to the right of your monitors; its display "
                                       "settings can move them.");
        } else {
            description.limits =
                tr("GNOME's screen cast cannot be reached, so no virtual displays can be made.");
        }
#else
        description.limits =
            tr("This build of Lumbra has no GNOME support, so no virtual displays can be made.");
#endif
        break;
    case Backend::Unsupported:
        description.limits =
            m_desktopName.isEmpty()
                ? tr("This Wayland desktop cannot get virtual displays yet. Lumbra makes them on GNOME and "
                     "on X11.")
                : tr("%1 on Wayland cannot get virtual displays yet. Lumbra makes them on GNOME and on X11.")
                      .arg(m_desktopName);
        break;
    case Backend::None:
        description.limits = tr("No display server can be reached, so no virtual displays can be made.");
        break;
    }
    return description;
}

void PlatformFactory::registerResetShortcut(QKeyCombination combination, const QString& program,
                                            const QStringList& arguments)
{
    // Elsewhere the key grab hears the combination in every app, or there is nothing to reset.
    if (m_backend != Backend::Gnome)
        return;
    const QString binding = accelerator(combination);
    if (binding.isEmpty())
        return;
    const QString keys = keysText(combination);
    const QString onlyInOwnWindows = tr("%1 works only in Lumbra's windows:").arg(keys);
#ifdef LUMBRA_WITH_GNOME
    if (!m_gnome) {
        m_resetShortcut = onlyInOwnWindows + u' ' + tr("Lumbra's GNOME support cannot be loaded.");
        return;
    }
    const MediaKeysShortcut::Result result = m_gnome->ensureShortcut(
        {QStringLiteral("lumbra-reset-previews"), tr("Reset Lumbra previews"), QString(), binding}, program,
        arguments);
    switch (result.outcome) {
    case MediaKeysShortcut::Outcome::Added:
    case MediaKeysShortcut::Outcome::Updated:
    case MediaKeysShortcut::Outcome::Unchanged:
        m_resetShortcut = tr("%1 works from any app as a GNOME shortcut.").arg(keys);
        break;
    case MediaKeysShortcut::Outcome::Taken:
        m_resetShortcut = onlyInOwnWindows + u' ' + tr("GNOME's “%1” has it.").arg(result.holder);
        break;
    case MediaKeysShortcut::Outcome::NoSchema:
        m_resetShortcut = onlyInOwnWindows + u' ' + tr("GNOME's shortcut settings are missing.");
        break;
    case MediaKeysShortcut::Outcome::NotSaved:
        m_resetShortcut = onlyInOwnWindows + u' ' + tr("GNOME's shortcuts could not be changed.");
        break;
    }
#else
    Q_UNUSED(program);
    Q_UNUSED(arguments);
    m_resetShortcut = onlyInOwnWindows + u' ' + tr("This build of Lumbra has no GNOME support.");
#endif
}

std::unique_ptr<VirtualDisplayService> PlatformFactory::makeVirtualDisplayService()
{
    switch (m_backend) {
    case Backend::X11:
#ifdef LUMBRA_WITH_X11
        if (auto service = X11Services::connectVirtualDisplays())
            return service;
#endif
        break;
    case Backend::Gnome:
#ifdef LUMBRA_WITH_GNOME
        // The session may well be there; what is missing is said as it is.
        if (!m_gnome)
            return std::make_unique<UnavailableVirtualDisplayService>(DisplayRefusal::BackendNotLoaded);
        if (auto service = m_gnome->makeVirtualDisplayService())
            return service;
        return std::make_unique<UnavailableVirtualDisplayService>(DisplayRefusal::ServiceUnreachable);
#else
        return std::make_unique<UnavailableVirtualDisplayService>(DisplayRefusal::UnsupportedDesktop);
#endif
    case Backend::Unsupported:
        // Never RandR monitors in its XWayland: no one but the program itself would see them.
        return std::make_unique<UnavailableVirtualDisplayService>(DisplayRefusal::UnsupportedDesktop);
    case Backend::None:
        break;
    }
    return std::make_unique<UnavailableVirtualDisplayService>(DisplayRefusal::NoServer);
}

std::unique_ptr<DisplayQueryService> PlatformFactory::makeDisplayQueryService()
{
    switch (m_backend) {
    case Backend::X11:
#ifdef LUMBRA_WITH_X11
        if (auto service = X11Services::connectDisplayQueries())
            return service;
#endif
        break;
    case Backend::Gnome:
#ifdef LUMBRA_WITH_GNOME
        if (m_gnome) {
            if (auto service = m_gnome->makeDisplayQueryService())
                return service;
        }
#endif
        break;
    case Backend::Unsupported:
    case Backend::None:
        break;
    }
    return std::make_unique<UnavailableDisplayQueryService>();
}

std::unique_ptr<CaptureService> PlatformFactory::makeCaptureService()
{
    switch (m_backend) {
    case Backend::X11:
#ifdef LUMBRA_WITH_X11
        if (auto service = X11Services::connectCapture())
            return service;
#endif
        break;
    case Backend::Gnome:
#ifdef LUMBRA_WITH_GNOME
        if (m_gnome) {
            if (auto service = m_gnome->makeCaptureService())
                return service;
        }
#endif
        break;
    case Backend::Unsupported:
    case Backend::None:
        break;
    }
    return std::make_unique<UnavailableCaptureService>();
}

std::unique_ptr<WakeNotifier> PlatformFactory::makeWakeNotifier()
{
    return std::make_unique<LazyWakeNotifier>([] {
        return std::make_unique<DBusWakeNotifier>(QDBusConnection::systemBus(),
                                                  QDBusConnection::sessionBus());
    });
}

std::unique_ptr<GlobalHotKeyService> PlatformFactory::makeGlobalHotKeyService()
{
#ifdef LUMBRA_WITH_X11
    if (auto service = X11Services::connectGlobalHotKeys())
        return service;
#endif
    return std::make_unique<UnavailableGlobalHotKeyService>();
}

std::unique_ptr<PointerButtons> PlatformFactory::makePointerButtons()
{
#ifdef LUMBRA_WITH_X11
    if (auto buttons = X11Services::connectPointerButtons())
        return buttons;
#endif
    return std::make_unique<ToolkitPointerButtons>();
}

std::unique_ptr<WindowHints> PlatformFactory::makeWindowHints()
{
#ifdef LUMBRA_WITH_X11
    if (auto hints = X11Services::connectWindowHints())
        return hints;
#endif
    return nullptr;
}

std::unique_ptr<InstanceClaim> PlatformFactory::makeInstanceClaim()
{
#ifdef LUMBRA_WITH_X11
    // The X server first wherever there is one, XWayland included: it is per display, as the
    // program's displays are, while one session bus may serve several displays.
    if (auto claim = X11Services::connectInstanceClaim())
        return claim;
#endif
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected())
        return std::make_unique<DBusInstanceClaim>(std::move(bus));
    return nullptr;
}

std::shared_ptr<void> PlatformFactory::holdXDisplay()
{
#ifdef LUMBRA_WITH_X11
    return X11Services::holdDisplay();
#else
    // Cannot tell: Qt's own try decides.
    return std::make_shared<int>(0);
#endif
}

} // namespace lumbra
