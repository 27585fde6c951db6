/*
 * Owns the controllers of the open previews in a map keyed by display id and passes settings and
 * events between them and the rest of the program. open() makes a controller, wires its callbacks
 * and gives it the current switches before it is shown; the setters store a switch and also apply
 * it to the previews already open. User resizes and moves reach the linked previews through the
 * callbacks set in wire(). A preview leaves the map through closed(), when its window reports
 * back, or through closeQuietly(), which silences that report first.
 */
#include "manager/PreviewRegistry.h"

#include "capture/DisplayPreviewView.h"
#include "manager/ScreenLookup.h"
#include "preview/PreviewWindow.h"

#include <algorithm>

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

namespace lumbra {

PreviewRegistry::PreviewRegistry(Needs needs, QObject* parent)
    : QObject(parent), m_needs(needs), m_linked([this] { return openPreviews(); })
{}

PreviewRegistry::~PreviewRegistry() = default;

void PreviewRegistry::open(const std::shared_ptr<VirtualDisplay>& display)
{
    const QUuid id = display->config().id;
    // Sent for every request, also when the preview is already open or no window can be made.
    emit previewRequested(id);
    if (PreviewWindowController* open = find(id)) {
        open->show();
        return;
    }
    // Without capture services or a widget application (as in tests of the logic) no window opens.
    if (!m_needs.capture || !m_needs.pointer || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    auto controller = std::make_unique<PreviewWindowController>(display, *m_needs.capture, m_needs.store,
                                                                *m_needs.pointer, m_needs.screens);
    // The callbacks are in place before the window is shown, so nothing that happens while it is
    // showing is missed.
    wire(*controller, id);
    controller->setWindowHints(m_needs.hints);
    if (m_onAllWorkspaces)
        controller->setOnAllWorkspaces(true);
    for (const QPointer<QAction>& action : m_actions) {
        if (action)
            controller->window().addAction(action);
    }
    controller->previewView().setBorderVisible(m_bordersShown);
    controller->previewView().updateBorder();
    if (const std::optional<QRect> keptFree = m_needs.keptFree ? m_needs.keptFree() : std::nullopt)
        controller->keepClearOf(*keptFree);
    // The reference is taken before the move, which leaves the local pointer null. The map holds
    // the controller before show(), so find() already knows the preview while it appears.
    PreviewWindowController& shown = *controller;
    m_previews.emplace(id, std::move(controller));
    shown.show();
}

void PreviewRegistry::wire(PreviewWindowController& controller, const QUuid& id)
{
    // A user's resize or move goes straight to the linked previews, never through the manager.
    const QPointer<PreviewRegistry> self(this);
    controller.onClose = [self, id] {
        if (self)
            self->closed(id);
    };
    controller.onUserResize = [self](PreviewWindowController& c) {
        if (self)
            self->m_linked.resized(c);
    };
    // The connection hangs on the window and the registry, not on the controller, so the
    // controller is tracked by a guarded pointer of its own.
    const QPointer<PreviewWindowController> resized = &controller;
    connect(&controller.window(), &PreviewWindow::userResizeEnded, this, [self, resized] {
        if (self && resized)
            self->m_linked.resizeEnded(*resized);
    });
    controller.onUserMove = [self](PreviewWindowController& c, double dx, double dy) {
        if (self)
            self->m_linked.moved(c, dx, dy);
    };
    controller.onBecameKey = [self](PreviewWindowController& c) {
        if (self)
            self->m_lastActiveID = c.display()->config().id;
    };
    // Points at the lookup itself, not at a member of the registry. It must outlive the registry,
    // so it may be used for as long as self is set; after that the callbacks fall back to no
    // number and to Qt's own screen name.
    const ScreenLookup* lookup = &m_needs.screenLookup;
    controller.screenNumber = [self, lookup](const QScreen* screen) -> std::optional<std::uint32_t> {
        return self ? lookup->number(screen) : std::nullopt;
    };
    controller.screenName = [self, lookup](const QScreen* screen) {
        return self ? lookup->name(screen) : screen->name();
    };
}

PreviewWindowController* PreviewRegistry::find(const QUuid& id) const
{
    const auto it = m_previews.find(id);
    return it == m_previews.end() ? nullptr : it->second.get();
}

void PreviewRegistry::closed(const QUuid& id)
{
    // Erasing the entry destroys the controller, so a plain pointer got from find() must not be
    // used afterwards. An unknown id changes nothing.
    m_previews.erase(id);
}

void PreviewRegistry::closeQuietly(const QUuid& id)
{
    emit previewCloseRequested(id);
    const auto it = m_previews.find(id);
    if (it == m_previews.end())
        return;
    // The controller is taken out of the map before its window closes: find() no longer gives it
    // during the close, and the local owner keeps it alive until the function returns.
    std::unique_ptr<PreviewWindowController> controller = std::move(it->second);
    m_previews.erase(it);
    // Without onClose the registry is not told again; the window still stores its frame and ends
    // its capture as it closes.
    controller->onClose = nullptr;
    controller->window().close();
}

void PreviewRegistry::exitAllFullScreen()
{
    for (const auto& [id, controller] : m_previews)
        controller->exitFullScreen();
    emit fullScreenExitRequested();
}

std::vector<QPointer<PreviewWindowController>> PreviewRegistry::openPreviews() const
{
    // A snapshot of guarded pointers: a preview that closes during a walk turns null in the list
    // instead of breaking the iteration, so callers check each entry before using it.
    std::vector<QPointer<PreviewWindowController>> open;
    open.reserve(m_previews.size());
    for (const auto& [id, controller] : m_previews)
        open.emplace_back(controller.get());
    return open;
}

void PreviewRegistry::setActions(const QList<QAction*>& actions)
{
    // The old actions come off the windows before the list is cleared, since the list is the only
    // record of what was added. An action deleted in the meantime reads as null and is skipped.
    for (const QPointer<QAction>& old : m_actions) {
        for (const auto& [id, controller] : m_previews) {
            if (old)
                controller->window().removeAction(old);
        }
    }
    m_actions.clear();
    for (QAction* action : actions)
        m_actions.append(action);
    for (const auto& [id, controller] : m_previews)
        controller->window().addActions(actions);
}

void PreviewRegistry::setBordersShown(bool shown)
{
    // Remembered for previews opened later; open() reads it.
    m_bordersShown = shown;
    for (const auto& [id, controller] : m_previews) {
        controller->previewView().setBorderVisible(shown);
        controller->previewView().updateBorder();
    }
}

void PreviewRegistry::setOnAllWorkspaces(bool all)
{
    m_onAllWorkspaces = all;
    for (const auto& [id, controller] : m_previews)
        controller->setOnAllWorkspaces(all);
}

void PreviewRegistry::resetPlaces(const std::vector<std::shared_ptr<VirtualDisplay>>& displays)
{
    // Positions count every display, also those without an open preview.
    for (std::size_t i = 0; i < displays.size(); ++i) {
        // With three displays of which the second has no open preview, the third still gets place
        // 2, not 1.
        if (PreviewWindowController* controller = find(displays[i]->config().id))
            controller->resetToDefaultPlacement(static_cast<int>(i));
    }
}

bool PreviewRegistry::leaveFullScreenOnEscape()
{
    const std::vector<QPointer<PreviewWindowController>> open = openPreviews();
    const bool anyInFullScreen = std::any_of(open.begin(), open.end(), [](const auto& controller) {
        return controller && controller->isInFullScreen();
    });
    // False lets the key press go on to the window that has the focus.
    if (!anyInFullScreen)
        return false;
    for (const QPointer<PreviewWindowController>& controller : open) {
        if (controller)
            controller->exitFullScreen();
    }
    return true;
}

void PreviewRegistry::followScreens()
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
        // Screens are matched by number, not by pointer. Without a stored number nothing can
        // match, so covered stays null and the preview leaves full screen.
        if (controller->fullScreenDisplayID) {
            for (const QScreen* screen : screens) {
                if (m_needs.screenLookup.number(screen) == controller->fullScreenDisplayID) {
                    covered = screen;
                    break;
                }
            }
        }
        // The frame is set again even when the screen is still there, because its position or
        // resolution may have changed: a screen going from 1920 × 1080 to 2560 × 1440 needs the
        // larger frame.
        if (covered)
            controller->window().setFrame(covered->geometry());
        else
            controller->exitFullScreen();
    }
}

} // namespace lumbra
