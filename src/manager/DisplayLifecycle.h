#pragma once

#include "manager/DisplayList.h"
#include "manager/DisplayMaker.h"
#include "manager/RemovalUndo.h"
#include "model/SettingsStore.h"
#include "platform/Scheduler.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QString>
#include <QUuid>

namespace lumbra {

class PreviewRegistry;

/// The listed displays' lives: made and shown (a preview opened, or the reason kept and told),
/// ended and made again later (after an edit, a change of the kind of display, a loss), tried
/// again, restored at start, brought back by undo.
class DisplayLifecycle final : public QObject {
public:
    /// How long an ended display stays gone before it is made again.
    static constexpr Scheduler::Duration recreateDelay{400};
    /// How long a display whose picture stream ended waits between tries to make it again: the
    /// first comes after recreateDelay, each later one waits twice as long, up to the longest.
    static constexpr Scheduler::Duration lostRetryFirst{1000};
    static constexpr Scheduler::Duration lostRetryLongest{10000};

    /// What the user is told, and when the list is saved; set by the owner.
    struct Hooks {
        std::function<void(const QString&)> notice;
        std::function<void(std::optional<QString>)> error;
        std::function<void()> save;
    };

    DisplayLifecycle(DisplayList& list, DisplayMaker& maker, PreviewRegistry& previews, SettingsStore& store,
                     Scheduler& scheduler, Hooks hooks);

    /// Makes the display of \a config and appends it, or tells why not.
    void add(const DisplayConfig& config);
    /// Makes \a configs' displays in order; one that cannot be made stays listed with the reason.
    void restore(const std::vector<DisplayConfig>& configs);
    /// Tries again to make the listed display of \a id that is not live.
    void retry(const QUuid& id);
    /// The display of \a id takes \a next: a live one is ended and made again recreateDelay later
    /// (coming back as it was when the values are refused); one that is not live tries them now.
    void edit(QUuid id, DisplayConfig next);
    /// Ends every live display and makes each again recreateDelay later, in its place.
    void remakeAllLater();
    /// Lists \a removal's display again at its old place and saves.
    void relist(const RemovalUndo::Removal& removal);

private:
    /// Asks \a display to say when another program takes it away.
    void watchLoss(const std::shared_ptr<VirtualDisplay>& display);
    /// Ends a display that was taken away and makes it again later, telling the user.
    void lost(const std::shared_ptr<VirtualDisplay>& display);
    /// Tries to make the lost display of \a id again after the delay of try \a attempt, and keeps
    /// trying, ever less often, while it cannot be made; it stops once the display is live, edited
    /// or removed, or a newer loss has started its own tries.
    void remakeLost(const QUuid& id, std::uint64_t chain, int attempt);
    /// Closes the preview of \a entry and drops its display; the list is not yet told.
    void end(ListedDisplay& entry);
    /// The one way back after end(): \a ids are made again \a delay later.
    void makeAgainLater(std::vector<QUuid> ids);
    /// \a entry made with its record: live, or its problem set.
    MadeDisplay makeFor(ListedDisplay& entry);
    /// The end of an edit's delay: the display of \a id is made with the values it applies.
    void applyEdit(const QUuid& id);
    /// The list told of a change; then the preview of \a live opened (when \a open), or the user
    /// told why the display of \a name could not be made.
    void show(std::shared_ptr<VirtualDisplay> live, const QString& name, const QString& problem,
              bool open = true);

    DisplayList& m_list;
    DisplayMaker& m_maker;
    PreviewRegistry& m_previews;
    SettingsStore& m_store;
    Scheduler& m_scheduler;
    Hooks m_hooks;
    /// The displays being made again after their stream ended, each with its chain of tries.
    std::map<QUuid, std::uint64_t> m_remaking;
    std::uint64_t m_lastRemaking = 0;
};

} // namespace lumbra
