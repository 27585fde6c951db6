#include "manager/DisplayManager.h"

#include "capture/DisplayPreviewView.h"
#include "display/MonitorProfiles.h"
#include "manager/EscapeKeyMonitor.h"
#include "manager/ScreenChangeWatch.h"
#include "manager/TileGeometry.h"
#include "model/DisplayConfigCodec.h"
#include "model/SettingsKeys.h"
#include "platform/PlatformFactory.h"
#include "platform/QtScheduler.h"
#include "preview/PreviewWindow.h"
#include "preview/QtScreenSource.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWindow>

namespace lumbra {

namespace {

// The one instance of the running program; see shared().
std::unique_ptr<DisplayManager>& sharedStorage()
{
    static std::unique_ptr<DisplayManager> instance;
    return instance;
}

bool isTrimmedCharacter(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

constexpr std::chrono::milliseconds mainWindowCheckDelay{1000};
// Less than this of the main window on the screens a user can see counts as lost.
constexpr QSize mainWindowMinimumShown(120, 80);

} // namespace

DisplayManager& DisplayManager::shared()
{
    // Function-local static initialisation is thread-safe and happens once.
    static const bool made = [] {
        sharedStorage() = std::make_unique<DisplayManager>(Services{
            std::make_unique<SettingsStore>(SettingsStore::defaultFilePath()),
            std::make_unique<QtScheduler>(),
            makeVirtualDisplayService(),
            makeDisplayQueryService(),
            makeCaptureService(),
            makeWakeNotifier(),
            makeGlobalHotKeyService(),
            makePointerButtons(),
            nullptr,
            makeWindowHints(),
        });
        return true;
    }();
    (void)made;
    Q_ASSERT_X(sharedStorage(), "DisplayManager::shared", "used after releaseShared()");
    return *sharedStorage();
}

void DisplayManager::releaseShared()
{
    sharedStorage().reset();
}

DisplayManager::DisplayManager(Services services, QObject* parent)
    : QObject(parent), m_store(std::move(services.store)), m_scheduler(std::move(services.scheduler)),
      m_displayService(std::move(services.displayService)),
      m_displayQueries(std::move(services.displayQueries)),
      m_captureService(std::move(services.captureService)), m_wakeNotifier(std::move(services.wakeNotifier)),
      m_hotKeyService(std::move(services.hotKeyService)),
      m_pointerButtons(std::move(services.pointerButtons)), m_screens(std::move(services.screens)),
      m_windowHints(std::move(services.windowHints)), m_storeKey(SettingsKeys::savedDisplays)
{
    readSwitches();
    if (!m_screens)
        m_screens = std::make_unique<QtScreenSource>();
    if (m_captureService && m_wakeNotifier)
        m_captureContext = std::make_unique<CaptureContext>(
            CaptureContext{*m_scheduler, *m_captureService, *m_wakeNotifier});
    // Held weakly: a press queued before the manager goes does nothing.
    if (m_hotKeyService) {
        m_hotKey = std::make_unique<EmergencyHotKey>(
            *m_hotKeyService, *m_scheduler, EmergencyHotKey::standardKeyCode,
            EmergencyHotKey::standardModifiers, [self = QPointer<DisplayManager>(this)] {
                if (self)
                    self->resetAllPreviews();
            });
    }
    const QPointer<DisplayManager> self(this);
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        m_escapeKeys = std::make_unique<EscapeKeyMonitor>([self] { return self && self->handleEscapeKey(); });
        m_screenChanges = std::make_unique<ScreenChangeWatch>(*m_scheduler, [self] {
            if (self)
                self->handleScreenParametersChanged();
        });
    }
    m_scheduler->post([self] {
        if (self)
            self->restoreSavedDisplays();
    });
}

DisplayManager::~DisplayManager() = default;

void DisplayManager::readSwitches()
{
    // Initial values only: reading never writes the store.
    m_linkSizes = m_store->boolean(SettingsKeys::linkSizes).value_or(true);
    m_tileLayout = tileLayoutFromRawName(m_store->text(SettingsKeys::tileLayout).value_or(QString()))
                       .value_or(TileLayout::Auto);
    m_tileKeepsSize = m_store->boolean(SettingsKeys::tileKeepsSize).value_or(false);
    m_showBorders = m_store->boolean(SettingsKeys::showBorders).value_or(false);
}

void DisplayManager::setLastError(std::optional<QString> error)
{
    m_lastError = std::move(error);
    emit lastErrorChanged();
}

// Each switch writes its stored copy on every assignment, also of the value it already has.
void DisplayManager::setLinkSizes(bool value)
{
    m_linkSizes = value;
    m_store->setBool(SettingsKeys::linkSizes, value);
    emit linkSizesChanged(value);
}

void DisplayManager::setTileLayout(TileLayout layout)
{
    m_tileLayout = layout;
    m_store->setText(SettingsKeys::tileLayout, rawName(layout));
    emit tileLayoutChanged(layout);
}

void DisplayManager::setTileKeepsSize(bool value)
{
    m_tileKeepsSize = value;
    m_store->setBool(SettingsKeys::tileKeepsSize, value);
    emit tileKeepsSizeChanged(value);
}

void DisplayManager::setShowBorders(bool value)
{
    m_showBorders = value;
    m_store->setBool(SettingsKeys::showBorders, value);
    for (const auto& [id, controller] : m_previews) {
        controller->previewView().setBorderVisible(value);
        controller->previewView().updateBorder();
    }
    emit showBordersChanged(value);
}

std::uint32_t DisplayManager::nextSerial() const
{
    for (std::uint32_t n = 1;; ++n) {
        const bool taken = std::any_of(m_displays.begin(), m_displays.end(),
                                       [n](const auto& display) { return display->config().serial == n; });
        if (!taken)
            return n;
    }
}

QString DisplayManager::defaultDisplayName() const
{
    return QStringLiteral("Virtual_LCD_(%1)").arg(nextSerial());
}

QString DisplayManager::failureMessage(const QString& name)
{
    return QCoreApplication::translate("DisplayManager", "Failed to create virtual display “%1”.").arg(name);
}

QString DisplayManager::trimmedName(const QString& name)
{
    qsizetype begin = 0;
    qsizetype end = name.size();
    while (begin < end && isTrimmedCharacter(name.at(begin)))
        ++begin;
    while (end > begin && isTrimmedCharacter(name.at(end - 1)))
        --end;
    return name.mid(begin, end - begin);
}

std::int64_t DisplayManager::clampedWidth(std::int64_t width)
{
    return std::clamp(width, minimumWidth, maximumWidth);
}

std::int64_t DisplayManager::clampedHeight(std::int64_t height)
{
    return std::clamp(height, minimumHeight, maximumHeight);
}

void DisplayManager::addDisplay(const DisplayConfig& config)
{
    std::shared_ptr<VirtualDisplay> display = VirtualDisplay::create(config, *m_displayService);
    if (!display) {
        setLastError(failureMessage(config.name));
        return;
    }
    m_displays.push_back(display);
    emit displaysChanged();
    openPreview(display);
}

void DisplayManager::addNewDisplay(const QString& typedName, std::int64_t width, std::int64_t height,
                                   double refreshRate)
{
    setLastError(std::nullopt);
    const std::uint32_t serial = nextSerial();
    QString name = trimmedName(typedName);
    if (name.isEmpty())
        name = QStringLiteral("Virtual_LCD_(%1)").arg(serial);

    DisplayConfig config;
    config.id = QUuid::createUuid();
    config.name = name;
    config.width = clampedWidth(width);
    config.height = clampedHeight(height);
    config.refreshRate = refreshRate;
    config.serial = serial;
    addDisplay(config);
    saveDisplays();
}

void DisplayManager::restoreSavedDisplays()
{
    const std::optional<QByteArray> document = m_store->data(m_storeKey);
    if (!document)
        return;
    const std::optional<std::vector<DisplayConfig>> configs = DisplayConfigCodec::decodeList(*document);
    if (!configs)
        return;
    for (const DisplayConfig& config : *configs)
        addDisplay(config);
    m_scheduler->postAfter(mainWindowCheckDelay, [self = QPointer<DisplayManager>(this)] {
        if (self)
            self->ensureMainWindowOnScreen();
    });
}

void DisplayManager::saveDisplays()
{
    std::vector<DisplayConfig> configs;
    configs.reserve(m_displays.size());
    for (const auto& display : m_displays)
        configs.push_back(display->config());
    const std::optional<QByteArray> document = DisplayConfigCodec::encodeList(configs);
    if (!document)
        return;

    if (m_store->contains(m_storeKey)) {
        const std::optional<QByteArray> previous = m_store->data(m_storeKey);
        const bool readable = previous && DisplayConfigCodec::decodeList(*previous);
        // Without a safe copy of the unreadable list, keep it rather than replace it.
        if (!readable && m_store->keepAside(m_storeKey).isEmpty())
            return;
    }
    m_store->setData(m_storeKey, *document);
}

void DisplayManager::updateDisplay(const DisplayConfig& config, const QString& name, std::int64_t width,
                                   std::int64_t height, double refreshRate)
{
    const auto found = std::find_if(m_displays.begin(), m_displays.end(),
                                    [&](const auto& display) { return display->config().id == config.id; });
    if (found == m_displays.end())
        return;
    setLastError(std::nullopt);

    const DisplayConfig current = (*found)->config();
    DisplayConfig next = current;
    if (const QString trimmed = trimmedName(name); !trimmed.isEmpty())
        next.name = trimmed;
    next.width = clampedWidth(width);
    next.height = clampedHeight(height);
    next.refreshRate = refreshRate;
    if (next == current)
        return;

    exitAllFullScreen();
    closePreviewQuietly(current.id);
    const auto index = static_cast<std::size_t>(found - m_displays.begin());
    m_displays.erase(found);
    emit displaysChanged();

    m_scheduler->postAfter(recreateDelay, [self = QPointer<DisplayManager>(this), next, index] {
        if (self)
            self->recreateDisplay(next, index);
    });
}

void DisplayManager::recreateDisplay(const DisplayConfig& config, std::size_t index)
{
    std::shared_ptr<VirtualDisplay> display = VirtualDisplay::create(config, *m_displayService);
    if (display) {
        // Its old place, unless the list has shrunk meanwhile.
        const std::size_t at = std::min(index, m_displays.size());
        m_displays.insert(m_displays.begin() + static_cast<std::ptrdiff_t>(at), display);
        emit displaysChanged();
        openPreview(display);
    } else {
        setLastError(failureMessage(config.name));
    }
    saveDisplays();
}

void DisplayManager::removeDisplay(const VirtualDisplay& display)
{
    // Copied first: the list may hold the last reference to the display passed in.
    const QUuid id = display.config().id;
    exitAllFullScreen();
    closePreviewQuietly(id);
    const auto removed =
        std::erase_if(m_displays, [&](const auto& candidate) { return candidate->config().id == id; });
    if (removed > 0)
        emit displaysChanged();
    saveDisplays();
}

void DisplayManager::copyFromMonitor(const MonitorProfile& profile)
{
    setLastError(std::nullopt);
    DisplayConfig config;
    config.id = QUuid::createUuid();
    config.name = profile.name;
    config.width = clampedWidth(profile.width);
    config.height = clampedHeight(profile.height);
    config.refreshRate = profile.refreshRate;
    config.serial = nextSerial();
    config.vendorID = profile.vendorID;
    config.productID = profile.productID;
    config.widthMM = profile.widthMM;
    config.heightMM = profile.heightMM;
    addDisplay(config);
    saveDisplays();
}

std::vector<MonitorProfile> DisplayManager::connectedMonitors() const
{
    if (!m_displayQueries)
        return {};
    const std::optional<std::vector<OnlineDisplay>> online = m_displayQueries->onlineDisplays();
    if (!online)
        return {};
    std::set<std::uint32_t> ownNumbers;
    for (const auto& display : m_displays)
        ownNumbers.insert(display->displayID());
    return MonitorProfiles::connectedMonitors(*online, ownNumbers);
}

QString DisplayManager::screenName(const QScreen* screen) const
{
    const std::optional<std::uint32_t> number = screenNumber(screen);
    if (number && m_displayQueries) {
        if (const auto online = m_displayQueries->onlineDisplays()) {
            for (const OnlineDisplay& display : *online) {
                if (display.number == *number && !display.screenName.isEmpty())
                    return display.screenName;
            }
        }
    }
    return screen->name();
}

std::optional<std::uint32_t> DisplayManager::screenNumber(const QScreen* screen) const
{
    if (!screen || !m_displayQueries)
        return std::nullopt;
    return m_displayQueries->screenNumber(screen->name());
}

void DisplayManager::openPreview(const std::shared_ptr<VirtualDisplay>& display)
{
    const QUuid id = display->config().id;
    emit previewRequested(id);
    if (PreviewWindowController* open = preview(id)) {
        open->show();
        return;
    }
    // Without capture services or a widget application (as in tests of the logic) no window opens.
    if (!m_captureContext || !m_pointerButtons || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    auto controller = std::make_unique<PreviewWindowController>(display, *m_captureContext, *m_store,
                                                                *m_pointerButtons, *m_screens);
    const QPointer<DisplayManager> self(this);
    controller->onClose = [self, id] {
        if (self)
            self->previewClosed(id);
    };
    controller->onUserResize = [self](PreviewWindowController& c) {
        if (self)
            self->propagateResize(c);
    };
    controller->onUserMove = [self](PreviewWindowController& c, double dx, double dy) {
        if (self)
            self->propagateMove(c, dx, dy);
    };
    controller->onBecameKey = [self](PreviewWindowController& c) {
        if (self)
            self->noteActivePreview(c);
    };
    controller->screenNumber = [self](const QScreen* screen) -> std::optional<std::uint32_t> {
        return self ? self->screenNumber(screen) : std::nullopt;
    };
    controller->screenName = [self](const QScreen* screen) {
        return self ? self->screenName(screen) : screen->name();
    };
    controller->window().setWindowHints(m_windowHints.get());
    for (const QPointer<QAction>& action : m_previewWindowActions) {
        if (action)
            controller->window().addAction(action);
    }
    controller->previewView().setBorderVisible(m_showBorders);
    controller->previewView().updateBorder();
    PreviewWindowController& shown = *controller;
    m_previews.emplace(id, std::move(controller));
    shown.show();
}

void DisplayManager::resetAllPreviews()
{
    // Positions count every display, also those without an open preview.
    for (std::size_t i = 0; i < m_displays.size(); ++i) {
        if (PreviewWindowController* controller = preview(m_displays[i]->config().id))
            controller->resetToDefaultPlacement(static_cast<int>(i));
    }
    showMainWindow();
}

PreviewWindowController* DisplayManager::preview(const QUuid& id) const
{
    const auto it = m_previews.find(id);
    return it == m_previews.end() ? nullptr : it->second.get();
}

void DisplayManager::previewClosed(const QUuid& id)
{
    m_previews.erase(id);
}

void DisplayManager::noteActivePreview(const PreviewWindowController& controller)
{
    m_lastActivePreviewID = controller.display()->config().id;
}

void DisplayManager::showMainWindow()
{
    if (QWidget* window = findMainWindow()) {
        window->show();
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        window->raise();
        window->activateWindow();
    } else if (m_openMainWindow) {
        m_openMainWindow();
    }
    m_scheduler->post([self = QPointer<DisplayManager>(this)] {
        if (self)
            self->ensureMainWindowOnScreen();
    });
}

QWidget* DisplayManager::findMainWindow()
{
    // In the order the windows were made, which Qt's list of top-level widgets does not keep.
    std::vector<QWidget*> windows;
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        for (QWidget* widget : widgets) {
            if (widget->windowHandle() == window)
                windows.push_back(widget);
        }
    }
    QWidget* first = nullptr;
    for (QWidget* widget : windows) {
        // Menus, tool tips, panels and previews never serve as the main window.
        const Qt::WindowType type = widget->windowType();
        if (type != Qt::Window && type != Qt::Dialog)
            continue;
        if (qobject_cast<PreviewWindow*>(widget))
            continue;
        if (widget->objectName().startsWith(QLatin1String("main")))
            return widget;
        if (!first)
            first = widget;
    }
    return first;
}

void DisplayManager::exitAllFullScreen()
{
    for (const auto& [id, controller] : m_previews)
        controller->exitFullScreen();
    emit fullScreenExitRequested();
}

void DisplayManager::closePreviewQuietly(const QUuid& id)
{
    emit previewCloseRequested(id);
    const auto it = m_previews.find(id);
    if (it == m_previews.end())
        return;
    std::unique_ptr<PreviewWindowController> controller = std::move(it->second);
    m_previews.erase(it);
    // Without onClose the registry is not told again; the window still stores its frame and ends
    // its capture as it closes.
    controller->onClose = nullptr;
    controller->window().close();
}

void DisplayManager::setPreviewWindowActions(const QList<QAction*>& actions)
{
    for (const QPointer<QAction>& old : m_previewWindowActions) {
        for (const auto& [id, controller] : m_previews) {
            if (old)
                controller->window().removeAction(old);
        }
    }
    m_previewWindowActions.clear();
    for (QAction* action : actions)
        m_previewWindowActions.append(action);
    for (const auto& [id, controller] : m_previews)
        controller->window().addActions(actions);
}

std::vector<QPointer<PreviewWindowController>> DisplayManager::openPreviews() const
{
    std::vector<QPointer<PreviewWindowController>> open;
    open.reserve(m_previews.size());
    for (const auto& [id, controller] : m_previews)
        open.emplace_back(controller.get());
    return open;
}

void DisplayManager::ensureMainWindowOnScreen()
{
    QWidget* main = findMainWindow();
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (!main || screens.isEmpty())
        return;
    std::set<std::uint32_t> own;
    for (const auto& display : m_displays)
        own.insert(display->displayID());
    const QRect frame = main->frameGeometry();
    for (const QScreen* screen : screens) {
        const std::optional<std::uint32_t> number = screenNumber(screen);
        if (number && own.contains(*number))
            continue;
        const QRect shown = screen->availableGeometry() & frame;
        if (shown.width() >= mainWindowMinimumShown.width() &&
            shown.height() >= mainWindowMinimumShown.height())
            return;
    }
    const QRectF first = screens.front()->availableGeometry();
    main->move(static_cast<int>(std::lround(first.center().x() - frame.width() * 0.5)),
               static_cast<int>(std::lround(first.center().y() - frame.height() * 0.5)));
}

void DisplayManager::tilePreviews(std::optional<TileLayout> layout)
{
    if (layout)
        setTileLayout(*layout);
    if (m_displays.empty())
        return;
    const std::vector<QRect> screens = m_screens->availableGeometries();
    if (screens.empty())
        return;
    // A copy: opening a preview must not disturb the walk.
    const std::vector<std::shared_ptr<VirtualDisplay>> displays = m_displays;
    for (const auto& display : displays)
        openPreview(display);
    std::vector<PreviewWindowController*> tiled;
    std::vector<double> ratios;
    for (const auto& display : m_displays) {
        if (PreviewWindowController* controller = preview(display->config().id)) {
            tiled.push_back(controller);
            ratios.push_back(static_cast<double>(display->config().height) / display->config().width);
        }
    }
    if (tiled.empty())
        return;
    const QRectF area = TileGeometry::tilingArea(screens.front());
    if (m_tileKeepsSize) {
        tileKeepingSizes(tiled, area);
        return;
    }
    const std::vector<QRect> frames = TileGeometry::fittedFrames(m_tileLayout, ratios, area);
    m_isPropagatingResize = true;
    for (std::size_t j = 0; j < tiled.size(); ++j) {
        tiled[j]->exitFullScreen();
        tiled[j]->window().setFrame(frames[j]);
        tiled[j]->window().raise();
    }
    m_isPropagatingResize = false;
}

void DisplayManager::tileKeepingSizes(const std::vector<PreviewWindowController*>& controllers,
                                      const QRectF& area)
{
    if (controllers.empty())
        return;
    for (PreviewWindowController* controller : controllers)
        controller->exitFullScreen();
    std::vector<QSize> sizes;
    std::size_t anchor = controllers.size();
    for (std::size_t j = 0; j < controllers.size(); ++j) {
        sizes.push_back(controllers[j]->window().geometry().size());
        if (anchor == controllers.size() && m_lastActivePreviewID &&
            controllers[j]->display()->config().id == *m_lastActivePreviewID)
            anchor = j;
    }
    if (anchor == controllers.size())
        anchor = 0;
    const int columns = TileGeometry::keptSizeColumns(m_tileLayout, sizes, area.width());
    const std::vector<QPoint> corners =
        TileGeometry::keptSizeCorners(sizes, columns, anchor, controllers[anchor]->window().geometry());
    for (std::size_t j = 0; j < controllers.size(); ++j) {
        PreviewWindow& window = controllers[j]->window();
        window.setAllowsUnconstrainedFrame(true);
        window.setFrame(QRect(corners[j], sizes[j]));
        window.raise();
        window.setAllowsUnconstrainedFrame(false);
    }
}

void DisplayManager::propagateResize(PreviewWindowController& source)
{
    if (!m_linkSizes || m_isPropagatingResize)
        return;
    const int width = source.window().geometry().width();
    m_isPropagatingResize = true;
    for (const QPointer<PreviewWindowController>& other : openPreviews()) {
        if (!other || other == &source || other->isInFullScreen())
            continue;
        const QRect frame = other->window().geometry();
        const DisplayConfig& config = other->display()->config();
        const int height =
            static_cast<int>(std::lround(static_cast<double>(config.height) / config.width * width));
        const int x = source.resizeAnchorsRight() ? frame.x() + frame.width() - width : frame.x();
        const int y = source.resizeAnchorsBottom() ? frame.y() + frame.height() - height : frame.y();
        other->window().setFrame(QRect(x, y, width, height));
    }
    m_isPropagatingResize = false;
}

void DisplayManager::propagateMove(PreviewWindowController& source, double dx, double dy)
{
    if (!m_linkSizes || m_isPropagatingResize)
        return;
    const QPoint delta(static_cast<int>(std::lround(dx)), static_cast<int>(std::lround(dy)));
    m_isPropagatingResize = true;
    for (const QPointer<PreviewWindowController>& other : openPreviews()) {
        if (!other || other == &source || other->isInFullScreen())
            continue;
        PreviewWindow& window = other->window();
        window.setAllowsUnconstrainedFrame(true);
        window.setFrame(window.geometry().translated(delta));
        window.setAllowsUnconstrainedFrame(false);
    }
    m_isPropagatingResize = false;
}

void DisplayManager::handleScreenParametersChanged()
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (const QPointer<PreviewWindowController>& controller : openPreviews()) {
        if (!controller)
            continue;
        if (!controller->isInFullScreen()) {
            controller->ensureOnScreen();
            continue;
        }
        const QScreen* covered = nullptr;
        if (controller->fullScreenDisplayID) {
            for (const QScreen* screen : screens) {
                if (screenNumber(screen) == controller->fullScreenDisplayID) {
                    covered = screen;
                    break;
                }
            }
        }
        if (covered)
            controller->window().setFrame(covered->geometry());
        else
            controller->exitFullScreen();
    }
    ensureMainWindowOnScreen();
}

bool DisplayManager::handleEscapeKey()
{
    const std::vector<QPointer<PreviewWindowController>> open = openPreviews();
    const bool anyInFullScreen = std::any_of(open.begin(), open.end(), [](const auto& controller) {
        return controller && controller->isInFullScreen();
    });
    if (!anyInFullScreen)
        return false;
    for (const QPointer<PreviewWindowController>& controller : open) {
        if (controller)
            controller->exitFullScreen();
    }
    return true;
}

} // namespace lumbra
