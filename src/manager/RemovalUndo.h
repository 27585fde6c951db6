#pragma once

#include "model/DisplayConfig.h"
#include "platform/Scheduler.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QString>

namespace lumbra {

/// The last removal of a display, kept for a while so that it can be undone. One removal can be
/// undone at a time: the one the user just made; earlier ones are final.
class RemovalUndo final : public QObject {
public:
    /// What undoing needs of a removed display.
    struct Removal {
        DisplayConfig config;
        std::size_t index = 0;
        bool hadPreview = false;
        /// The preview's remembered frame, taken out of the store with the display.
        std::optional<QString> frame;
        Scheduler::Clock::time_point removedAt;
    };

    /// How long the last removal can be undone.
    static constexpr Scheduler::Duration period{8000};

    /// \a changed is told whenever a kept removal is forgotten.
    RemovalUndo(Scheduler& scheduler, std::function<void()> changed);

    /// Keeps \a removal for period, forgetting the one kept before.
    void keep(Removal removal);
    /// The removal kept, forgotten now; nothing when there is none.
    std::optional<Removal> take();
    /// The display removed last, while its removal can be undone.
    std::optional<DisplayConfig> undoable() const;
    void forget();

private:
    Scheduler& m_scheduler;
    std::function<void()> m_changed;
    std::optional<Removal> m_removal;
    std::shared_ptr<WorkItem> m_expiry;
};

} // namespace lumbra
