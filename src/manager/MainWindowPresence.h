#pragma once

#include "platform/Scheduler.h"

#include <functional>
#include <optional>

#include <QRect>

#include <QObject>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace lumbra {

/// The main window's presence: the window that registered as the main one (else the first
/// top-level window that can be one), brought up on request, opened when there is none, and
/// brought back when too little of it is on the screens a person sees.
class MainWindowPresence final : public QObject {
public:
    /// \a seen tells whether a person sees a screen.
    MainWindowPresence(Scheduler& scheduler, std::function<bool(const QScreen&)> seen);

    /// \a window is the main window from now on (null: none is).
    void setWindow(QWidget* window) { m_window = window; }
    /// The registered main window, else the first top-level window that can be one.
    QWidget* window() const;
    /// The first top-level window, in the order they were made, that is neither a menu, tool tip,
    /// panel nor preview; null when none can be the main window.
    static QWidget* firstCandidate();

    const std::function<void()>& opener() const { return m_opener; }
    /// What makes a main window when there is none.
    void setOpener(std::function<void()> opener) { m_opener = std::move(opener); }

    /// Brings the program forward with its main window, opening one when there is none; then
    /// checks on the next turn that it can be seen.
    void show();
    /// When the main window shows less than 120 × 80 points on every screen a person sees, it is
    /// centred on the first of them (the primary when it is one).
    void ensureOnScreen();
    /// The main window's frame while it is shown and not minimised: the area new previews and
    /// tiling leave free.
    std::optional<QRect> shownFrame() const;
    /// ensureOnScreen() \a delay from now.
    void ensureOnScreenLater(Scheduler::Duration delay);

private:
    Scheduler& m_scheduler;
    std::function<bool(const QScreen&)> m_seen;
    QPointer<QWidget> m_window;
    std::function<void()> m_opener;
};

} // namespace lumbra
