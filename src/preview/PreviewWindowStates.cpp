#include "preview/PreviewWindowStates.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace lumbra {

PreviewWindowStates::PreviewWindowStates(QWidget& window, QObject* parent) : QObject(parent), m_window(window)
{
    m_window.installEventFilter(this);
}

PreviewWindowStates::~PreviewWindowStates()
{
    // A window closed in full screen is not kept on top any longer.
    if (m_coversScreen && m_hints && m_window.windowHandle())
        m_hints->keepOnTop(*m_window.windowHandle(), false);
}

void PreviewWindowStates::setHints(WindowHints* hints)
{
    m_hints = hints;
    applyAll();
}

bool PreviewWindowStates::managerHandles(WindowHints::State state) const
{
    return m_hints && m_hints->supports(state);
}

bool PreviewWindowStates::setAbove(bool above)
{
    m_above = above;
    return applyAbove();
}

bool PreviewWindowStates::applyAbove()
{
    if (managerHandles(WindowHints::State::Above)) {
        // Only the flag's first setting, made before a manager was known, is undone here; while the
        // window is hidden that costs nothing.
        if (m_window.windowFlags().testFlag(Qt::WindowStaysOnTopHint) && !m_window.isVisible())
            m_window.setWindowFlag(Qt::WindowStaysOnTopHint, false);
        if (QWindow* handle = m_window.windowHandle())
            m_hints->setState(*handle, WindowHints::State::Above, m_above);
        return false;
    }
    if (m_window.windowFlags().testFlag(Qt::WindowStaysOnTopHint) == m_above)
        return false;
    // Changing the flags of a shown top-level hides it; it comes back where it was.
    const bool wasVisible = m_window.isVisible();
    m_window.setWindowFlag(Qt::WindowStaysOnTopHint, m_above);
    if (wasVisible)
        m_window.show();
    return wasVisible;
}

bool PreviewWindowStates::enterFullScreen(QScreen& screen)
{
    m_coversScreen = true;
    if (m_hints && m_window.windowHandle())
        m_hints->keepOnTop(*m_window.windowHandle(), true);
    if (!managerHandles(WindowHints::State::FullScreen))
        return false;
    // The toolkit's own full-screen state: it asks the manager while the window is mapped and
    // writes the state before it maps it, and it knows the state is there, so its later
    // requests do not undo it.
    const bool wasFullScreen = m_window.windowState().testFlag(Qt::WindowFullScreen);
    QWindow* handle = m_window.windowHandle();
    if (!handle || !m_hints->setFullScreenMonitor(*handle, screen)) {
        // The manager fills the monitor the window is on, so it goes there first; one already in
        // full screen leaves it to be moved.
        if (wasFullScreen)
            m_window.setWindowState(m_window.windowState() & ~Qt::WindowFullScreen);
        m_window.setGeometry(screen.geometry());
    }
    m_window.setWindowState(m_window.windowState() | Qt::WindowFullScreen);
    return true;
}

void PreviewWindowStates::leaveFullScreen()
{
    m_coversScreen = false;
    if (m_hints && m_window.windowHandle())
        m_hints->keepOnTop(*m_window.windowHandle(), false);
    if (m_window.windowState().testFlag(Qt::WindowFullScreen))
        m_window.setWindowState(m_window.windowState() & ~Qt::WindowFullScreen);
}

void PreviewWindowStates::setOnAllWorkspaces(bool all)
{
    m_allWorkspaces = all;
    applyWorkspaces();
}

void PreviewWindowStates::applyWorkspaces()
{
    QWindow* handle = m_window.windowHandle();
    if (!m_hints || !handle)
        return;
    for (const WindowHints::State state : {WindowHints::State::SkipTaskbar, WindowHints::State::SkipPager}) {
        if (m_hints->supports(state))
            m_hints->setState(*handle, state, m_allWorkspaces);
    }
    // _NET_WM_DESKTOP does it where the manager has no sticky state; both where it has.
    if (m_hints->supports(WindowHints::State::Sticky))
        m_hints->setState(*handle, WindowHints::State::Sticky, m_allWorkspaces);
    m_hints->setOnAllWorkspaces(*handle, m_allWorkspaces);
}

void PreviewWindowStates::applyAll()
{
    if (!m_hints)
        return;
    if (QWindow* handle = m_window.windowHandle())
        m_hints->setIdentity(*handle, instanceName, className, role);
    applyAbove();
    // A window shown again starts without them; a new one never had them.
    if (m_allWorkspaces)
        applyWorkspaces();
}

bool PreviewWindowStates::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_window) {
        // The native window exists at Show and is mapped right after it.
        if (event->type() == QEvent::Show)
            applyAll();
        // The window manager lets an inactive full-screen window fall back among the windows
        // kept on top, where a newly activated preview would cover it; with hints, they bring
        // it back once the manager has restacked.
        if (event->type() == QEvent::WindowDeactivate && m_coversScreen && !m_hints)
            m_window.raise();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace lumbra
