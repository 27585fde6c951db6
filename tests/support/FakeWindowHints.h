/*
 * Stands in for a window manager by storing each request under the window's address, where a test
 * reads it back from the public map. What it claims to support is set separately and does not
 * filter the recorded states.
 */
#pragma once

#include "platform/WindowHints.h"

#include <map>
#include <set>

namespace lumbra::test {

/// A window manager that handles the states the test lists, and remembers what each window asked.
class FakeWindowHints final : public WindowHints {
public:
    struct Window {
        std::set<State> states;
        bool onAllWorkspaces = false;
        const QScreen* fullScreenMonitor = nullptr;
        QByteArray role;
        bool keptOnTop = false;
    };

    std::set<State> handled{State::Above, State::FullScreen, State::SkipTaskbar, State::SkipPager};
    bool handlesMonitors = false;
    // An entry appears with the first recorded request and is not removed when its window goes.
    // The keys are used as addresses only, never dereferenced.
    std::map<const QWindow*, Window> windows;

    void keepAspectRatio(const QWindow&, QSize) override {}
    bool supports(State state) const override { return handled.count(state) != 0; }
    // Recorded even for a state that supports() denies, so a test can notice such a request.
    void setState(const QWindow& window, State state, bool on) override
    {
        if (on)
            windows[&window].states.insert(state);
        else
            windows[&window].states.erase(state);
    }
    bool setFullScreenMonitor(const QWindow& window, const QScreen& screen) override
    {
        // A refused request leaves no entry behind.
        if (handlesMonitors)
            windows[&window].fullScreenMonitor = &screen;
        return handlesMonitors;
    }
    void setOnAllWorkspaces(const QWindow& window, bool all) override
    {
        windows[&window].onAllWorkspaces = all;
    }
    void keepOnTop(const QWindow& window, bool on) override { windows[&window].keptOnTop = on; }
    // Of the three texts only the role is kept.
    void setIdentity(const QWindow& window, const QByteArray&, const QByteArray&,
                     const QByteArray& role) override
    {
        windows[&window].role = role;
    }
};

} // namespace lumbra::test
