#include "manager/DisplayLifecycle.h"

#include "manager/PreviewRegistry.h"
#include "model/LogCategories.h"
#include "model/SettingsKeys.h"

#include <algorithm>
#include <chrono>

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>

namespace lumbra {

// The texts were first written for the manager, and the catalogues know them by its name.

DisplayLifecycle::DisplayLifecycle(DisplayList& list, DisplayMaker& maker, PreviewRegistry& previews,
                                   SettingsStore& store, Scheduler& scheduler, Hooks hooks)
    : m_list(list), m_maker(maker), m_previews(previews), m_store(store), m_scheduler(scheduler),
      m_hooks(std::move(hooks))
{
    m_maker.onMade = [self =
                          QPointer<DisplayLifecycle>(this)](const std::shared_ptr<VirtualDisplay>& display) {
        if (self)
            self->watchLoss(display);
    };
}

MadeDisplay DisplayLifecycle::makeFor(ListedDisplay& entry)
{
    MadeDisplay made = m_maker.make(entry.config);
    entry.live = made ? made.value() : nullptr;
    entry.problem = made ? QString() : made.reason().words;
    return made;
}

// Everything by value or copied by the callers: telling the list may change the entries.
void DisplayLifecycle::show(std::shared_ptr<VirtualDisplay> live, const QString& name, const QString& problem,
                            bool open)
{
    m_list.changed();
    if (!live)
        m_hooks.error(DisplayMaker::failureMessage(name, problem));
    else if (open)
        m_previews.open(live);
}

void DisplayLifecycle::end(ListedDisplay& entry)
{
    m_previews.closeQuietly(entry.config.id);
    entry.live.reset();
}

void DisplayLifecycle::add(const DisplayConfig& config)
{
    MadeDisplay made = m_maker.make(config);
    if (!made) {
        m_hooks.error(DisplayMaker::failureMessage(config.name, made.reason().words));
        return;
    }
    m_list.entries().push_back({config, made.value(), {}, {}});
    show(made.value(), config.name, {});
}

void DisplayLifecycle::restore(const std::vector<DisplayConfig>& configs)
{
    // Refusals that no later display can escape end the attempts: a long list must not cost a
    // round trip each.
    std::optional<DisplayRefusal> final;
    std::optional<QString> lastFailure;
    bool unannounced = false;
    for (const DisplayConfig& config : configs) {
        // Kept in the list either way, so that the next save writes it as it was read.
        ListedDisplay entry{config, nullptr, {}, {}};
        if (final) {
            entry.problem = DisplayMaker::refusalText(*final);
        } else if (MadeDisplay made = makeFor(entry); !made) {
            const DisplayRefusal refusal = made.reason().kind;
            if (refusal == DisplayRefusal::TooMany || refusal == DisplayRefusal::NoServer ||
                refusal == DisplayRefusal::UnsupportedDesktop)
                final = refusal;
        }
        const std::shared_ptr<VirtualDisplay> display = entry.live;
        m_list.entries().push_back(entry);
        if (!display) {
            lastFailure = DisplayMaker::failureMessage(config.name, entry.problem);
            // Announced with the next live one or at the end: the list is redrawn once, not per record.
            unannounced = true;
            continue;
        }
        unannounced = false;
        show(display, config.name, {});
    }
    if (unannounced)
        m_list.changed();
    if (lastFailure)
        m_hooks.error(lastFailure);
}

void DisplayLifecycle::retry(const QUuid& id)
{
    ListedDisplay* entry = m_list.find(id);
    if (!entry || entry->live || entry->applying)
        return;
    m_hooks.error(std::nullopt);
    makeFor(*entry);
    // Copied: telling the list may change the entries.
    show(entry->live, QString(entry->config.name), QString(entry->problem));
}

// By value: the caller's record may belong to the display that ends here.
void DisplayLifecycle::edit(QUuid id, DisplayConfig next)
{
    ListedDisplay* entry = m_list.find(id);
    if (!entry)
        return;
    if (entry->applying) {
        // The delay already running makes it with these.
        entry->applying = next;
        m_list.changed();
        return;
    }
    if (!entry->live) {
        // Nothing runs that must end first: the new values are tried at once, and kept only when they
        // give a display.
        MadeDisplay made = m_maker.make(next);
        if (!made) {
            entry->problem = made.reason().words;
            show(nullptr, next.name, made.reason().words);
            return;
        }
        *entry = {next, made.value(), {}, {}};
        show(made.value(), next.name, {});
        m_hooks.save();
        return;
    }
    m_previews.exitAllFullScreen();
    // Listed all along, so the list never shows it gone, and a save meanwhile keeps its old values.
    end(*entry);
    entry->applying = next;
    m_list.changed();
    makeAgainLater({id});
}

void DisplayLifecycle::remakeAllLater()
{
    // Every live display ends first, so the outputs it held are free for the others.
    m_previews.exitAllFullScreen();
    std::vector<QUuid> ended;
    for (ListedDisplay& entry : m_list.entries()) {
        if (!entry.live)
            continue;
        end(entry);
        entry.problem.clear();
        ended.push_back(entry.config.id);
    }
    if (ended.empty())
        return;
    m_list.changed();
    makeAgainLater(std::move(ended));
}

void DisplayLifecycle::makeAgainLater(std::vector<QUuid> ids)
{
    m_maker.postWhenIdle(recreateDelay, [self = QPointer<DisplayLifecycle>(this), ids = std::move(ids)] {
        if (!self)
            return;
        bool remade = false;
        for (const QUuid& id : ids) {
            ListedDisplay* entry = self->m_list.find(id);
            if (!entry || entry->live)
                continue;
            // An edit's values: made with them, or back as it was.
            if (entry->applying) {
                self->applyEdit(id);
                continue;
            }
            remade = true;
            if (self->makeFor(*entry))
                self->m_previews.open(entry->live);
        }
        if (remade)
            self->m_list.changed();
    });
}

void DisplayLifecycle::applyEdit(const QUuid& id)
{
    ListedDisplay* entry = m_list.find(id);
    const DisplayConfig config = *std::exchange(entry->applying, std::nullopt);
    MadeDisplay made = m_maker.make(config);
    if (made) {
        entry->config = config;
        entry->problem.clear();
        entry->live = made.value();
    } else {
        // The new values were refused: the display comes back as it was, and the list saved is the
        // one saved before the edit.
        makeFor(*entry);
    }
    const std::shared_ptr<VirtualDisplay> display = entry->live;
    m_list.changed();
    if (!made)
        m_hooks.error(DisplayMaker::failureMessage(config.name, made.reason().words));
    if (display)
        m_previews.open(display);
    m_hooks.save();
}

void DisplayLifecycle::relist(const RemovalUndo::Removal& removal)
{
    if (m_list.find(removal.config.id))
        return;
    m_hooks.error(std::nullopt);
    ListedDisplay entry{removal.config, nullptr, {}, {}};
    makeFor(entry);
    if (removal.frame)
        m_store.setText(SettingsKeys::previewFrame(entry.config.id), *removal.frame);
    std::vector<ListedDisplay>& entries = m_list.entries();
    const std::size_t at = std::min(removal.index, entries.size());
    entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at), entry);
    show(entry.live, entry.config.name, entry.problem, removal.hadPreview);
    m_hooks.save();
}

void DisplayLifecycle::watchLoss(const std::shared_ptr<VirtualDisplay>& display)
{
    display->setOnLost(
        [self = QPointer<DisplayLifecycle>(this), weak = std::weak_ptr<VirtualDisplay>(display)] {
            if (self)
                self->lost(weak.lock());
        });
}

void DisplayLifecycle::lost(const std::shared_ptr<VirtualDisplay>& display)
{
    if (!display)
        return;
    if (m_maker.isMaking()) {
        m_maker.whenIdle(
            [self = QPointer<DisplayLifecycle>(this), weak = std::weak_ptr<VirtualDisplay>(display)] {
                if (self)
                    self->lost(weak.lock());
            });
        return;
    }
    const QUuid id = display->config().id;
    ListedDisplay* entry = m_list.find(id);
    if (!entry || entry->live != display)
        return;
    if (display->lossReason() == DisplayLoss::Removed) {
        // Asked for by someone, most likely the user with the compositor's own command: the display
        // stays listed, with Retry, and is not made again unasked.
        qCWarning(lcDisplays).noquote() << QStringLiteral("the output of “%1” was removed by another program")
                                               .arg(display->config().name);
        entry->problem = QCoreApplication::translate(
            "lumbra::DisplayManager", "Another program removed its output. Retry makes it again.");
        m_previews.exitAllFullScreen();
        end(*entry);
        m_list.changed();
        return;
    }
    const bool streamEnded = display->lossReason() == DisplayLoss::StreamEnded;
    if (streamEnded) {
        // The user's own doing, often (a restart of the media server): the row tells it, no notice.
        qCWarning(lcDisplays).noquote() << QStringLiteral("the picture stream of “%1” ended; making it again")
                                               .arg(display->config().name);
        entry->problem = QCoreApplication::translate("lumbra::DisplayManager",
                                                     "Its picture stream ended. Lumbra is making it again.");
    } else {
        qCWarning(lcDisplays).noquote()
            << QStringLiteral("the display “%1” was taken away by another program; "
                              "making it again")
                   .arg(display->config().name);
        m_hooks.notice(QCoreApplication::translate(
                           "lumbra::DisplayManager",
                           "Another program kept switching off the output of “%1” or changing its mode, so "
                           "Lumbra made the display again without it.")
                           .arg(display->config().name));
    }
    m_previews.exitAllFullScreen();
    end(*entry);
    m_list.changed();
    if (streamEnded) {
        const std::uint64_t chain = ++m_lastRemaking;
        m_remaking[id] = chain;
        remakeLost(id, chain, 0);
        return;
    }
    makeAgainLater({id});
}

void DisplayLifecycle::remakeLost(const QUuid& id, std::uint64_t chain, int attempt)
{
    Scheduler::Duration wait = recreateDelay;
    if (attempt > 0) {
        wait = lostRetryFirst;
        for (int i = 1; i < attempt && wait < lostRetryLongest; ++i)
            wait *= 2;
        wait = std::min(wait, lostRetryLongest);
    }
    m_maker.postWhenIdle(wait, [self = QPointer<DisplayLifecycle>(this), id, chain, attempt] {
        if (!self)
            return;
        const auto current = self->m_remaking.find(id);
        if (current == self->m_remaking.end() || current->second != chain)
            return;
        ListedDisplay* entry = self->m_list.find(id);
        if (!entry || entry->live || entry->applying) {
            self->m_remaking.erase(current);
            return;
        }
        if (self->makeFor(*entry)) {
            self->m_remaking.erase(current);
            self->m_previews.open(entry->live);
        } else {
            entry->problem += u' ' + QCoreApplication::translate("lumbra::DisplayManager",
                                                                 "Lumbra keeps trying to make it again.");
            self->remakeLost(id, chain, attempt + 1);
        }
        self->m_list.changed();
    });
}

} // namespace lumbra
