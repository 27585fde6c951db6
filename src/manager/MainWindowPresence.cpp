#include "manager/MainWindowPresence.h"

#include "preview/PreviewWindow.h"

#include <cmath>
#include <vector>

#include <QApplication>
#include <QGuiApplication>
#include <QWindow>

namespace lumbra {

namespace {

// Less than this of the main window on the screens a user can see counts as lost.
constexpr QSize mainWindowMinimumShown(120, 80);

} // namespace

MainWindowPresence::MainWindowPresence(Scheduler& scheduler, std::function<bool(const QScreen&)> seen)
    : m_scheduler(scheduler), m_seen(std::move(seen))
{}

QWidget* MainWindowPresence::window() const
{
    return m_window ? m_window.data() : firstCandidate();
}

QWidget* MainWindowPresence::firstCandidate()
{
    // In the order the windows were made, which Qt's list of top-level widgets does not keep.
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        for (QWidget* widget : widgets) {
            if (widget->windowHandle() != window)
                continue;
            // Menus, tool tips, panels and previews never serve as the main window.
            const Qt::WindowType type = widget->windowType();
            if ((type == Qt::Window || type == Qt::Dialog) && !qobject_cast<PreviewWindow*>(widget))
                return widget;
        }
    }
    return nullptr;
}

void MainWindowPresence::show()
{
    if (QWidget* main = window()) {
        main->show();
        main->setWindowState((main->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        main->raise();
        main->activateWindow();
    } else if (m_opener) {
        m_opener();
    }
    m_scheduler.post([self = QPointer<MainWindowPresence>(this)] {
        if (self)
            self->ensureOnScreen();
    });
}

std::optional<QRect> MainWindowPresence::shownFrame() const
{
    const QWidget* main = window();
    if (!main || !main->isVisible() || main->isMinimized())
        return std::nullopt;
    return main->frameGeometry();
}

void MainWindowPresence::ensureOnScreenLater(Scheduler::Duration delay)
{
    m_scheduler.postAfter(delay, [self = QPointer<MainWindowPresence>(this)] {
        if (self)
            self->ensureOnScreen();
    });
}

void MainWindowPresence::ensureOnScreen()
{
    QWidget* main = window();
    if (!main)
        return;
    QList<const QScreen*> seen;
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (m_seen(*screen))
            seen.append(screen);
    }
    if (seen.isEmpty())
        return;
    const QRect frame = main->frameGeometry();
    for (const QScreen* screen : seen) {
        const QRect shown = screen->availableGeometry() & frame;
        if (shown.width() >= mainWindowMinimumShown.width() &&
            shown.height() >= mainWindowMinimumShown.height())
            return;
    }
    // Not Qt's primary screen: without a monitor marked primary, that may be one of our displays.
    const QRectF first = seen.front()->availableGeometry();
    main->move(static_cast<int>(std::lround(first.center().x() - frame.width() * 0.5)),
               static_cast<int>(std::lround(first.center().y() - frame.height() * 0.5)));
}

} // namespace lumbra
