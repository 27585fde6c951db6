#pragma once

#include "display/VirtualDisplay.h"
#include "model/DisplayConfig.h"
#include "model/Result.h"
#include "platform/Scheduler.h"
#include "platform/VirtualDisplayService.h"

#include <functional>
#include <memory>

#include <QObject>
#include <QSize>
#include <QString>

namespace lumbra {

/// Why a display was not made: the kind, for callers that branch on it, and the words the user reads.
struct DisplayRefused final {
    DisplayRefusal kind = DisplayRefusal::Refused;
    QString words;
};

using MadeDisplay = Result<std::shared_ptr<VirtualDisplay>, DisplayRefused>;

/// Turns a saved record into a live display or a worded refusal, one display at a time. A service
/// may serve the event loop while it waits (user input aside); a display asked for meanwhile is
/// refused with words saying so, and work that would add or remove entries waits (whenIdle).
class DisplayMaker final : public QObject {
public:
    /// How often work held back while a display is being made looks again whether it may run.
    static constexpr Scheduler::Duration whileMakingRetry{100};

    DisplayMaker(VirtualDisplayService& service, Scheduler& scheduler);

    /// The display of \a config, or why not; the refusal is logged.
    MadeDisplay make(const DisplayConfig& config);
    bool isMaking() const { return m_making > 0; }
    /// Runs \a task now, or once no display is being made any more.
    void whenIdle(Scheduler::Task task);
    /// whenIdle() of \a task, \a delay from now.
    void postWhenIdle(Scheduler::Duration delay, Scheduler::Task task);

    /// Told of every display made, restored or new.
    std::function<void(const std::shared_ptr<VirtualDisplay>&)> onMade;

    /// "Failed to create virtual display “<name>”." and then \a problem, the reason; the name
    /// isolated and without control characters.
    static QString failureMessage(const QString& name, const QString& problem = {});
    /// Why a display could not be created, as a sentence; \a largestScreen (when known) names the
    /// limit of a screen that cannot grow.
    static QString refusalText(DisplayRefusal refusal, QSize largestScreen = {});

private:
    VirtualDisplayService& m_service;
    Scheduler& m_scheduler;
    /// make() calls under way: one, or none.
    int m_making = 0;
};

} // namespace lumbra
