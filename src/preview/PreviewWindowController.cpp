#include "preview/PreviewWindowController.h"

#include "capture/DisplayPreviewView.h"
#include "model/SettingsKeys.h"
#include "model/ShownText.h"
#include "preview/DisplayAspect.h"
#include "preview/FrameText.h"
#include "preview/KeptEdge.h"
#include "preview/PreviewContextMenu.h"
#include "preview/PreviewShortcuts.h"
#include "preview/PreviewWindow.h"
#include "preview/PreviewWindowStates.h"
#include "preview/ScreenFit.h"
#include "preview/TitleOverlayView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>

namespace lumbra {

PreviewWindowController::PreviewWindowController(std::shared_ptr<VirtualDisplay> display,
                                                 CaptureContext& context, SettingsStore& store,
                                                 PointerButtons& pointer, const ScreenSource& screens,
                                                 QObject* parent)
    : QObject(parent), m_display(std::move(display)), m_store(store), m_screens(screens),
      m_window(std::make_unique<PreviewWindow>(pointer, context.scheduler)),
      m_states(std::make_unique<PreviewWindowStates>(*m_window)),
      m_previewView(new DisplayPreviewView(context)), m_titleOverlay(new TitleOverlayView(m_previewView)),
      m_shortcuts(new PreviewShortcuts(*m_window, *m_previewView, this))
{
    const DisplayConfig& config = m_display->config();
    m_contentSize = QSizeF(contentWidth, DisplayAspect::height(config, contentWidth));
    m_title = ShownText::isolatedWhereNeeded(config.name) + QStringLiteral(" \u2014 ") +
              QString::number(config.width) + QChar(0x00D7) + QString::number(config.height);

    // The program runs on while previews are open and closed; only the main window ends it.
    m_window->setAttribute(Qt::WA_QuitOnClose, false);
    m_window->setWindowTitle(m_title);
    m_window->setAspectRatio(QSizeF(static_cast<double>(config.width), static_cast<double>(config.height)));
    m_window->setContent(m_previewView);
    m_window->resize(m_contentSize.toSize());
    setLevel(StackingLevel::KeptOnTop);

    m_titleOverlay->setTitle(m_title);
    m_titleOverlay->setGeometry(0, 0, m_previewView->width(), TitleOverlayView::stripHeight);
    m_previewView->installEventFilter(this);

    wireCallbacks();
    setChromeVisible(false, false);
    placeFirstFrame();
    m_lastFrame = m_window->geometry();

    connect(m_window.get(), &PreviewWindow::frameChanged, this, &PreviewWindowController::frameChanged);
    connect(m_window.get(), &PreviewWindow::userResizeEnded, this, &PreviewWindowController::saveFrame);
    connect(m_window.get(), &PreviewWindow::activated, this, [this] {
        if (onBecameKey)
            onBecameKey(*this);
    });
    connect(m_window.get(), &PreviewWindow::aboutToClose, this, &PreviewWindowController::handleClose);

    m_previewView->lifecycle().start(m_display);
}

PreviewWindowController::~PreviewWindowController()
{
    // Dropped by the owner from inside the window's close: the window still has to finish
    // closing, so it goes on the next turn of the event loop.
    if (m_window && m_window->isClosing())
        m_window.release()->deleteLater();
}

void PreviewWindowController::wireCallbacks()
{
    const QPointer<PreviewWindowController> self(this);
    m_previewView->onHoverChanged = [self](bool inside) {
        if (self)
            self->setChromeVisible(inside && !self->isInFullScreen(), true);
    };
    m_previewView->onEscape = [self] {
        if (self)
            self->exitFullScreen();
    };
    m_previewView->menuProvider = [self]() -> QMenu* { return self ? self->makeContextMenu() : nullptr; };
    m_shortcuts->onMenuRequested = [self](QPoint at) {
        if (QMenu* menu = self ? self->makeContextMenu() : nullptr)
            menu->popup(at);
    };
    m_shortcuts->onFullScreenToggled = [self] {
        if (self)
            self->toggleFullScreen();
    };

    // The title buttons act on the window alone, so they hold the window and not the controller.
    const QPointer<PreviewWindow> window(m_window.get());
    m_titleOverlay->onCloseClicked = [window] {
        if (window)
            window->close();
    };
    m_titleOverlay->onMinimizeClicked = [window] {
        if (window)
            window->showMinimized();
    };
    m_titleOverlay->onZoomClicked = [window] {
        if (!window)
            return;
        if (window->isMaximized())
            window->showNormal();
        else
            window->showMaximized();
    };
}

QString PreviewWindowController::frameKey() const
{
    return SettingsKeys::previewFrame(m_display->config().id);
}

void PreviewWindowController::setLevel(StackingLevel level)
{
    m_level = level;
    // Shown again by the toolkit's flags, the window had no enter or leave for the title strip.
    if (m_states->setAbove(level != StackingLevel::Normal))
        m_previewView->followPointer();
}

void PreviewWindowController::setWindowHints(WindowHints* hints)
{
    m_window->setWindowHints(hints);
    m_states->setHints(hints);
}

void PreviewWindowController::setOnAllWorkspaces(bool all)
{
    m_states->setOnAllWorkspaces(all);
}

void PreviewWindowController::show()
{
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void PreviewWindowController::setChromeVisible(bool visible, bool animated)
{
    m_titleOverlay->setChromeVisible(visible, animated);
}

void PreviewWindowController::placeFirstFrame()
{
    // A frame that is missing, unreadable or too narrow counts as not remembered, and the default
    // place is used.
    if (!placeAtRememberedFrame())
        placeByDefault();
}

bool PreviewWindowController::placeAtRememberedFrame()
{
    const std::optional<QString> text = m_store.text(frameKey());
    if (!text)
        return false;
    const std::optional<QRectF> stored = FrameText::parse(*text);
    if (!stored || stored->width() < minimumRememberedWidth)
        return false;
    // The top-left corner and the width are kept; the height follows the display's proportions.
    // The screens may have changed since: a frame from a larger screen comes wholly inside.
    const QRect frame(static_cast<int>(std::lround(stored->x())), static_cast<int>(std::lround(stored->y())),
                      static_cast<int>(std::lround(stored->width())),
                      DisplayAspect::roundedHeight(m_display->config(), stored->width()));
    m_window->setFrame(ScreenFit::inside(frame, m_screens.availableGeometries()));
    return true;
}

void PreviewWindowController::placeByDefault()
{
    const std::vector<QRect> screens = m_screens.availableGeometries();
    if (screens.empty())
        return;
    // C++'s remainder takes the sign of the dividend: serial 0 gives -1, one step up and right.
    const auto step = (static_cast<std::int64_t>(m_display->config().serial) - 1) % cascadeLength;
    m_window->setFrame(QRect(cascadeCorner(screens.front(), static_cast<int>(step)), m_window->size()));
    m_atDefaultPlace = true;
}

void PreviewWindowController::keepClearOf(const QRect& area)
{
    const std::vector<QRect> screens = m_screens.availableGeometries();
    const QRect frame = m_window->geometry();
    if (!m_atDefaultPlace || screens.empty() || !frame.intersects(area))
        return;
    const QRect& screen = screens.front();
    const auto fits = [&](const QRect& place) { return screen.contains(place) && !place.intersects(area); };
    const auto first = (static_cast<std::int64_t>(m_display->config().serial) - 1) % cascadeLength;
    for (int k = 1; k < cascadeLength; ++k) {
        const QRect place(cascadeCorner(screen, static_cast<int>((first + k) % cascadeLength)), frame.size());
        if (fits(place)) {
            m_window->setFrame(place);
            return;
        }
    }
    // Beside the area, in the largest free strip of the screen (right, left, below, above): as
    // large as the strip allows up to its own size, next to the area and along it from its top or
    // left edge.
    const DisplayConfig& config = m_display->config();
    const auto along = [](int start, int length, int low, int high) {
        return std::max(low, std::min(start, high - length));
    };
    const int rightStart = area.x() + area.width() + besideGap;
    const int belowStart = area.y() + area.height() + besideGap;
    const int strips[4] = {
        screen.x() + screen.width() - rightStart,
        area.x() - besideGap - screen.x(),
        screen.y() + screen.height() - belowStart,
        area.y() - besideGap - screen.y(),
    };
    int bestSide = -1;
    int bestWidth = 0;
    for (int side = 0; side < 4; ++side) {
        const bool across = side < 2; // the strip runs the screen's height
        const int freeWidth = across ? strips[side] : screen.width();
        const int freeHeight = across ? screen.height() : strips[side];
        int width = std::min(frame.width(), freeWidth);
        while (width > 0 && DisplayAspect::roundedHeight(config, width) > freeHeight)
            --width;
        if (width > bestWidth) {
            bestSide = side;
            bestWidth = width;
        }
    }
    if (bestSide < 0 || bestWidth < minimumBesideWidth)
        return;
    const QSize size(bestWidth, DisplayAspect::roundedHeight(config, bestWidth));
    // Several new previews in the same strip step along it as the cascade does.
    const int offset = static_cast<int>((first + cascadeLength) % cascadeLength) * cascadeStep;
    const int y = along(area.y() + offset, size.height(), screen.y(), screen.y() + screen.height());
    const int x = along(area.x() + offset, size.width(), screen.x(), screen.x() + screen.width());
    const QPoint corners[4] = {
        QPoint(rightStart, y),
        QPoint(area.x() - besideGap - size.width(), y),
        QPoint(x, belowStart),
        QPoint(x, area.y() - besideGap - size.height()),
    };
    m_window->setFrame(QRect(corners[bestSide], size));
}

QPoint PreviewWindowController::cascadeCorner(const QRect& area, int step) const
{
    const int offset = step * cascadeStep;
    return QPoint(area.x() + area.width() - static_cast<int>(contentWidth) - placementRightMargin - offset,
                  area.y() + placementTopMargin + offset);
}

void PreviewWindowController::ensureOnScreen()
{
    const QRect frame = m_window->geometry();
    const QRect placed = ScreenFit::rescued(frame, m_screens.availableGeometries());
    if (placed != frame)
        m_window->setFrame(placed);
}

void PreviewWindowController::saveFrame()
{
    // The full-screen frame must not replace the remembered one, and a window that is not visible
    // has no frame worth storing. handleClose therefore saves while the window is still shown.
    if (isInFullScreen() || !m_window->isVisible())
        return;
    m_store.setText(frameKey(), FrameText::format(m_window->geometry()));
}

void PreviewWindowController::enterFullScreen(QScreen* screen)
{
    if (!screen)
        return;
    if (!isInFullScreen()) {
        savedFrame = m_window->geometry();
        savedLevel = m_level;
    }
    fullScreenDisplayID = screenNumber ? screenNumber(screen) : std::nullopt;
    m_previewView->setSuppressBorder(true);
    m_previewView->updateBorder();
    setChromeVisible(false, false);
    m_window->setAllowsUnconstrainedFrame(true);
    setLevel(StackingLevel::FullScreen);
    // The whole screen, panels included.
    if (!m_states->enterFullScreen(*screen))
        m_window->setFrame(screen->geometry());
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    m_previewView->setFocus(Qt::OtherFocusReason);
}

void PreviewWindowController::exitFullScreen()
{
    if (!isInFullScreen())
        return;
    const QRect frame = *savedFrame;
    savedFrame.reset();
    fullScreenDisplayID.reset();
    m_previewView->fitToWindow();
    m_previewView->setSuppressBorder(false);
    m_previewView->updateBorder();
    m_states->leaveFullScreen();
    m_window->setAllowsUnconstrainedFrame(false);
    setLevel(savedLevel);
    m_window->setFrame(frame);
    ensureOnScreen();
    m_previewView->followPointer();
}

QMenu* PreviewWindowController::makeContextMenu()
{
    PreviewContextMenu::State state;
    // In full screen the check mark shows the level the window will return to, as m_level then
    // holds fullScreenLevel.
    state.level = isInFullScreen() ? savedLevel : m_level;
    state.inFullScreen = isInFullScreen();
    state.ownDisplayNumber = m_display->displayID();
    for (QScreen* screen : QGuiApplication::screens()) {
        state.screens.push_back({screen, screenName ? screenName(screen) : screen->name(),
                                 PreviewContextMenu::pixelSizeOf(*screen),
                                 screenNumber ? screenNumber(screen) : std::nullopt});
    }
    state.zoomed = m_previewView->isZoomed();
    state.canZoomIn = m_previewView->canZoomIn();
    state.canZoomOut = m_previewView->canZoomOut();
    state.atActualPixels = m_previewView->zoomScale() == 1.0;
    const QPointer<PreviewWindowController> self(this);
    PreviewContextMenu::Callbacks callbacks;
    callbacks.onToggleFloating = [self] {
        if (self)
            self->toggleFloating();
    };
    // The pointer is only compared with the current screens before use, so one left over from a
    // removed screen is never dereferenced.
    callbacks.onFullScreenOn = [self](QScreen* screen) {
        // The screen may have gone while the menu was open.
        if (self && QGuiApplication::screens().contains(screen))
            self->enterFullScreen(screen);
    };
    callbacks.onExitFullScreen = [self] {
        if (self)
            self->exitFullScreen();
    };
    callbacks.onReconnect = [self] {
        if (self)
            self->reconnect();
    };
    const QPointer<DisplayPreviewView> view(m_previewView);
    callbacks.onZoomIn = [view] {
        if (view)
            view->zoomIn();
    };
    callbacks.onZoomOut = [view] {
        if (view)
            view->zoomOut();
    };
    callbacks.onActualPixels = [view] {
        if (view)
            view->showActualPixels();
    };
    callbacks.onFitToWindow = [view] {
        if (view)
            view->fitToWindow();
    };
    // Later, not now: the previous menu may be the one whose item is running.
    if (m_menu)
        m_menu->deleteLater();
    // Ownership passes from the unique_ptr to the window through the parent set on the next line.
    // The window deletes the menu if no later call has replaced it.
    m_menu = PreviewContextMenu::build(state, callbacks).release();
    // The flags are passed along because setParent with a parent alone clears them, and the menu
    // would become a plain child inside the window instead of a popup.
    m_menu->setParent(m_window.get(), m_menu->windowFlags());
    // While the menu is open it has the pointer, so the view hears nothing of the pointer leaving.
    connect(m_menu, &QMenu::aboutToHide, m_previewView, &DisplayPreviewView::followPointer);
    return m_menu;
}

void PreviewWindowController::toggleFloating()
{
    setLevel(m_level == StackingLevel::KeptOnTop ? StackingLevel::Normal : StackingLevel::KeptOnTop);
}

void PreviewWindowController::toggleFullScreen()
{
    if (isInFullScreen())
        exitFullScreen();
    else
        enterFullScreen(screenOfWindow());
}

QScreen* PreviewWindowController::screenOfWindow() const
{
    const QRect frame = m_window->geometry();
    QScreen* best = nullptr;
    // Starting at -1 lets a screen that shares nothing with the window, area 0, still be chosen
    // when there is no better one. Null comes back only if no screen is left to choose from, and
    // enterFullScreen ignores null.
    qint64 bestArea = -1;
    for (QScreen* screen : QGuiApplication::screens()) {
        // The menu never offers the preview's own display: it would show itself without end.
        if (screenNumber && screenNumber(screen) == m_display->displayID())
            continue;
        const QRect shared = screen->geometry() & frame;
        const qint64 area = shared.isEmpty() ? 0 : qint64(shared.width()) * shared.height();
        // Sharing 300 by 200 with one screen and 100 by 200 with another compares 60000 with 20000
        // and picks the first. On a tie the earlier screen stays.
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return best;
}

void PreviewWindowController::reconnect()
{
    m_previewView->lifecycle().reconnect();
}

void PreviewWindowController::resetToDefaultPlacement(int index)
{
    exitFullScreen();
    m_previewView->fitToWindow();
    const std::vector<QRect> screens = m_screens.availableGeometries();
    if (screens.empty())
        return;
    setLevel(StackingLevel::KeptOnTop);
    m_window->setFrame(QRect(cascadeCorner(screens.front(), index % resetCascadeLength),
                             QSize(static_cast<int>(contentWidth),
                                   DisplayAspect::roundedHeight(m_display->config(), contentWidth))));
    m_window->raise();
    m_previewView->followPointer();
}

bool PreviewWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_previewView && event->type() == QEvent::Resize)
        m_titleOverlay->setGeometry(0, 0, m_previewView->width(), TitleOverlayView::stripHeight);
    // The resize is only observed, and the view still receives the event itself.
    return QObject::eventFilter(watched, event);
}

void PreviewWindowController::frameChanged()
{
    // A change of both position and size arrives as one move and one resize, in either order;
    // both are judged against the frame before the change, the resize first. The window system's
    // frame is read, since the first of the two events may come before the widget has both.
    const QRect frame = m_window->frame();
    // This has to be a copy, because handleResize already moves m_lastFrame on while handleMove
    // still needs the old frame. When the second event of the pair arrives, the frames are equal
    // and nothing is reported twice.
    const QRect previous = m_lastFrame;
    if (frame.size() != previous.size())
        handleResize(frame, previous);
    if (frame.topLeft() != previous.topLeft())
        handleMove(frame, previous);
}

void PreviewWindowController::handleResize(const QRect& frame, const QRect& previous)
{
    m_lastFrame = frame;
    if (!m_window->isInUserResize())
        return;
    // A step that moves both edges alike says nothing, and the anchor stays.
    m_resizeAnchorsRight = KeptEdge::highKept(previous.left(), previous.right(), frame.left(), frame.right())
                               .value_or(m_resizeAnchorsRight);
    m_resizeAnchorsBottom = KeptEdge::highKept(previous.top(), previous.bottom(), frame.top(), frame.bottom())
                                .value_or(m_resizeAnchorsBottom);
    if (onUserResize)
        onUserResize(*this);
}

void PreviewWindowController::handleMove(const QRect& frame, const QRect& previous)
{
    m_lastFrame = frame;
    const int dx = frame.x() - previous.x();
    const int dy = frame.y() - previous.y();
    // Only the window the user drags: the window manager may also shift a window while the button
    // is down, say one that a linked move carried under a panel.
    const bool byUser = m_window->isInUserMove() && frame.size() == previous.size() &&
                        !m_window->isInUserResize() && !isInFullScreen() && (dx != 0 || dy != 0);
    // The callback gets the distance of this step alone, not of the whole drag: from (100, 100) to
    // (95, 103) it is -5 and 3.
    if (byUser && onUserMove)
        onUserMove(*this, dx, dy);
    // Moves of any origin are saved. A resize that leaves the top left corner in place does not
    // come through here; if the user made it, userResizeEnded saves it.
    saveFrame();
}

void PreviewWindowController::handleClose()
{
    // The window can announce a close more than once, but the owner is told only the first time.
    if (m_closed)
        return;
    m_closed = true;
    saveFrame();
    m_previewView->lifecycle().close();
    // The owner may drop this controller from inside the call.
    if (const std::function<void()> callback = onClose)
        callback();
}

} // namespace lumbra
