#pragma once

#include "platform/WindowHints.h"

#include <QObject>
#include <QScreen>

class QWidget;

namespace lumbra {

/// How a preview window stacks and where the desktop lists it. Where a window manager runs that
/// handles a state, the state is asked of it, so the window keeps its native window (and its id)
/// through every change; elsewhere the toolkit's window flags and plain geometry stand in. The
/// window manager drops the states of a window it stops managing, so they are written again each
/// time the window is shown, before it is mapped.
class PreviewWindowStates final : public QObject {
    Q_OBJECT

public:
    static constexpr const char* instanceName = "lumbra";
    static constexpr const char* className = "Lumbra";
    static constexpr const char* role = "preview";

    /// \a window must outlive this.
    explicit PreviewWindowStates(QWidget& window, QObject* parent = nullptr);
    ~PreviewWindowStates() override;

    /// Where the states are asked for; null: the toolkit only. Must outlive this. Applies the
    /// states set so far.
    void setHints(WindowHints* hints);

    /// Above ordinary windows, or among them. True when the window was hidden and shown again
    /// for it, as a change of the toolkit's flags does.
    bool setAbove(bool above);
    /// Full screen on \a screen through the window manager; false where it cannot, and the caller
    /// covers the screen by geometry. Either way the window comes back on top when another window
    /// is activated, until leaveFullScreen().
    bool enterFullScreen(QScreen& screen);
    void leaveFullScreen();
    /// Out of the task bar and pager, on every workspace; or back to ordinary.
    void setOnAllWorkspaces(bool all);
    bool isOnAllWorkspaces() const { return m_allWorkspaces; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool managerHandles(WindowHints::State state) const;
    bool applyAbove();
    void applyWorkspaces();
    void applyAll();

    QWidget& m_window;
    WindowHints* m_hints = nullptr;
    bool m_above = false;
    bool m_coversScreen = false;
    bool m_allWorkspaces = false;
};

} // namespace lumbra
