/*
 * Turns a snapshot of a preview's state into a QMenu whose actions call the given callbacks. The
 * snapshot decides which items exist, which are enabled and whether the check mark is set, and
 * nothing is read from it after building, so a changed state needs a new menu. Each connection
 * holds its own copy of its callback, so the caller's Callbacks object may go once the menu is
 * built. Screen sizes shown in the submenu are expected in device pixels, which the pixelSizeOf
 * overloads compute.
 */
#include "preview/PreviewContextMenu.h"

#include "capture/PreviewZoomKeys.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMenu>
#include <QScreen>
#include <QVariant>

namespace lumbra {

namespace {

// The action is the connection's context, so the callback goes away with the menu.
void connectTriggered(QAction* action, const std::function<void()>& callback)
{
    // Calling an empty std::function throws, so without a callback the item stays unconnected; its
    // enabled state is not touched.
    if (!callback)
        return;
    QObject::connect(action, &QAction::triggered, action, [callback] { callback(); });
}

// A screen named "R&D" of 1920 by 1080 pixels becomes "R&&D (1920×1080)", which the menu shows
// with a single ampersand.
QString screenTitle(const PreviewContextMenu::Screen& screen)
{
    // QMenu reads '&' as a mnemonic marker; doubled, it shows as itself.
    QString name = screen.name;
    name.replace(QLatin1Char('&'), QLatin1String("&&"));
    // The multi-argument arg() fills all places in one pass, so a "%2" inside the screen's name is
    // left alone.
    return QStringLiteral("%1 (%2%3%4)")
        .arg(name, QString::number(screen.pixelSize.width()), QChar(0x00D7),
             QString::number(screen.pixelSize.height()));
}

void addScreens(QMenu& submenu, const PreviewContextMenu::State& state,
                const std::function<void(QScreen*)>& onFullScreenOn)
{
    for (const PreviewContextMenu::Screen& screen : state.screens) {
        // An empty optional never equals a number, so a screen without a display number is offered
        // even when ownDisplayNumber is 0.
        if (screen.displayNumber == state.ownDisplayNumber)
            continue;
        QAction* item = submenu.addAction(screenTitle(screen));
        item->setData(QVariant::fromValue(screen.screen));
        if (onFullScreenOn) {
            // The pointer is copied because the loop's reference points into the caller's state,
            // which may be gone when the item is triggered.
            QScreen* target = screen.screen;
            QObject::connect(item, &QAction::triggered, item,
                             [onFullScreenOn, target] { onFullScreenOn(target); });
        }
    }
}

void addZoomItems(QMenu& menu, const PreviewContextMenu::State& state,
                  const PreviewContextMenu::Callbacks& callbacks)
{
    using Command = PreviewZoomKeys::Command;
    const auto add = [&menu](const QString& text, Command command, bool enabled,
                             const std::function<void()>& callback) {
        QAction* item = menu.addAction(text);
        // Shown only: the view takes these keys itself, Ctrl+0 only while zoomed.
        item->setShortcut(PreviewZoomKeys::shortcut(command));
        item->setShortcutVisibleInContextMenu(true);
        item->setEnabled(enabled);
        connectTriggered(item, callback);
    };
    add(QCoreApplication::translate("PreviewWindowController", "Zoom In"), Command::ZoomIn, state.canZoomIn,
        callbacks.onZoomIn);
    add(QCoreApplication::translate("PreviewWindowController", "Zoom Out"), Command::ZoomOut,
        state.canZoomOut, callbacks.onZoomOut);
    add(QCoreApplication::translate("PreviewWindowController", "Actual Pixels"), Command::ActualPixels,
        !state.atActualPixels, callbacks.onActualPixels);
    add(QCoreApplication::translate("PreviewWindowController", "Fit to Window"), Command::FitToWindow,
        state.zoomed, callbacks.onFitToWindow);
}

} // namespace

std::unique_ptr<QMenu> PreviewContextMenu::build(const State& state, const Callbacks& callbacks)
{
    auto menu = std::make_unique<QMenu>();

    QAction* keepOnTop =
        menu->addAction(QCoreApplication::translate("PreviewWindowController", "Keep on Top"));
    keepOnTop->setCheckable(true);
    // setChecked() does not emit triggered, so setting the initial mark cannot run the toggle
    // callback.
    keepOnTop->setChecked(state.level == StackingLevel::KeptOnTop);
    // In full screen the window is at the full-screen level; toggling waits until it is left.
    keepOnTop->setEnabled(!state.inFullScreen);
    connectTriggered(keepOnTop, callbacks.onToggleFloating);

    menu->addSeparator();

    if (state.inFullScreen) {
        QAction* exitFullScreen =
            menu->addAction(QCoreApplication::translate("PreviewWindowController", "Exit Full Screen"));
        exitFullScreen->setShortcut(QKeySequence(Qt::Key_Escape));
        // Some platforms hide shortcuts in context menus by default; this one is worth showing.
        exitFullScreen->setShortcutVisibleInContextMenu(true);
        connectTriggered(exitFullScreen, callbacks.onExitFullScreen);
    }

    QMenu* screens = menu->addMenu(QCoreApplication::translate("PreviewWindowController", "Full Screen On"));
    addScreens(*screens, state, callbacks.onFullScreenOn);
    // Must follow addScreens(): when the preview's own screen is the only one, the submenu is
    // empty and its entry is greyed out.
    screens->menuAction()->setEnabled(!screens->isEmpty());

    menu->addSeparator();

    addZoomItems(*menu, state, callbacks);

    menu->addSeparator();

    QAction* reconnect =
        menu->addAction(QCoreApplication::translate("PreviewWindowController", "Reconnect Preview"));
    connectTriggered(reconnect, callbacks.onReconnect);

    return menu;
}

QSize PreviewContextMenu::pixelSizeOf(const QScreen& screen)
{
    // QScreen reports its geometry in device-independent pixels, hence the scaling by the ratio.
    return pixelSizeOf(screen.geometry().size(), screen.devicePixelRatio());
}

// For example, 1707 by 960 at a ratio of 1.5 is 2560.5 by 1440, which gives 2560 by 1440.
QSize PreviewContextMenu::pixelSizeOf(QSizeF logicalSize, qreal devicePixelRatio)
{
    // The conversion to int drops the fraction, as the size is shown in whole pixels.
    return QSize(static_cast<int>(logicalSize.width() * devicePixelRatio),
                 static_cast<int>(logicalSize.height() * devicePixelRatio));
}

} // namespace lumbra
