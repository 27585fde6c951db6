/*
 * Builds the program's one manager from the platform's services and passes the user's requests on
 * to the parts it owns. The lifecycle and the removal code change one shared list of displays; the
 * list's callback comes back out as displaysChanged, and saveDisplays() writes its records to the
 * store. makeShared() must come before shared(), and the saved displays are restored in a posted
 * task once the constructor is through. Work put off until later holds the manager by a QPointer
 * and does nothing when it is gone.
 */
#include "manager/DisplayManager.h"

#include "manager/EscapeKeyMonitor.h"
#include "manager/MainWindowPresence.h"
#include "manager/PreviewRegistry.h"
#include "manager/PreviewTiling.h"
#include "manager/ScreenChangeWatch.h"
#include "manager/ScreenLookup.h"
#include "model/DisplayListMerge.h"
#include "model/SettingsKeys.h"
#include "platform/PlatformFactory.h"
#include "platform/QtScheduler.h"
#include "preview/QtScreenSource.h"

#include <chrono>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>

namespace lumbra {

namespace {

// The one instance of the running program; see shared(). A plain pointer, so that no static
// destructor ever runs it down: releaseShared() does, from main or as the application goes.
DisplayManager* sharedInstance = nullptr;

// The delay handed to the main window's check after a restore, which may just have added screens
// to the desktop.
constexpr std::chrono::milliseconds mainWindowCheckDelay{1000};

} // namespace

// The first call builds the manager; the arguments of later calls are not used.
DisplayManager& DisplayManager::makeShared(PlatformFactory& platform, std::unique_ptr<Scheduler> scheduler)
{
    // Function-local static initialisation is thread-safe and happens once.
    static const bool made = [&platform, &scheduler] {
        // A null scheduler is replaced by a QtScheduler here, while the null screen source is
        // replaced by a QtScreenSource in the constructor.
        sharedInstance = new DisplayManager(Services{
            std::make_unique<SettingsStore>(SettingsStore::defaultFilePath()),
            scheduler ? std::move(scheduler) : std::make_unique<QtScheduler>(),
            platform.makeVirtualDisplayService(),
            platform.makeDisplayQueryService(),
            platform.makeCaptureService(),
            platform.makeWakeNotifier(),
            platform.makeGlobalHotKeyService(),
            platform.makePointerButtons(),
            nullptr,
            platform.makeWindowHints(),
            platform.description(),
        });
        // Run as the application object goes, before its windows and connections do.
        qAddPostRoutine(&DisplayManager::releaseShared);
        return true;
    }();
    (void)made;
    return shared();
}

DisplayManager& DisplayManager::shared()
{
    // Q_ASSERT_X does nothing in builds without assertions, so callers must themselves keep within
    // the manager's lifetime.
    Q_ASSERT_X(sharedInstance, "DisplayManager::shared", "used before makeShared() or after releaseShared()");
    return *sharedInstance;
}

void DisplayManager::releaseShared()
{
    // The pointer is cleared before the destructor starts. A second call, from main or the post
    // routine, then deletes null, which does nothing.
    delete std::exchange(sharedInstance, nullptr);
}

DisplayManager::DisplayManager(Services services, QObject* parent)
    : QObject(parent), m_store(std::move(services.store)), m_scheduler(std::move(services.scheduler)),
      m_displayService(std::move(services.displayService)),
      m_displayQueries(std::move(services.displayQueries)),
      m_captureService(std::move(services.captureService)), m_wakeNotifier(std::move(services.wakeNotifier)),
      m_hotKeyService(std::move(services.hotKeyService)),
      m_pointerButtons(std::move(services.pointerButtons)), m_screens(std::move(services.screens)),
      m_windowHints(std::move(services.windowHints)), m_backendDescription(std::move(services.backend)),
      m_saved(*m_store, SettingsKeys::savedDisplays),
      // Initial values only: reading never writes the store.
      m_linkSizes(*m_store, SettingsKeys::linkSizes, true),
      m_tileKeepsSize(*m_store, SettingsKeys::tileKeepsSize, false),
      m_showBorders(*m_store, SettingsKeys::showBorders, false),
      m_previewsOnAllWorkspaces(*m_store, SettingsKeys::previewsOnAllWorkspaces, false),
      m_usesSpareOutputs(*m_store, SettingsKeys::useSpareOutputs, true),
      m_tileLayout(tileLayoutFromRawName(m_store->text(SettingsKeys::tileLayout).value_or(QString()))
                       .value_or(TileLayout::Auto))
{
    const QPointer<DisplayManager> self(this);
    // Another running instance may share the file: what it saved stays, and only this one's own
    // additions, edits and removals are written into the list found there.
    m_store->setMerge(m_saved.key(), DisplayListMerge::merge);
    // The service learns the saved choice before the first display is made; later changes reach it
    // through setUsesSpareOutputs().
    m_displayService->setUsesSpareOutputs(m_usesSpareOutputs.value());
    m_store->onWriteStatusChanged = [self] {
        if (self)
            self->updateSaveProblem();
    };
    if (!m_screens)
        m_screens = std::make_unique<QtScreenSource>();
    // DisplayList::changed() rebuilds its live list before it calls this, so receivers of the
    // signal already read the new one.
    m_list.onChanged = [this] { emit displaysChanged(); };
    m_screenLookup = std::make_unique<ScreenLookup>(m_displayQueries.get(), m_list);
    const ScreenLookup* lookup = m_screenLookup.get();
    // The manager is tested first: once it is gone, every screen counts as seen and the lookup it
    // owned is not touched.
    m_screens->setSeenFilter(
        [self, lookup](const QScreen& screen) { return !self || lookup->isSeen(screen); });
    m_mainWindow = std::make_unique<MainWindowPresence>(
        *m_scheduler, [lookup](const QScreen& screen) { return lookup->isSeen(screen); });
    // Capture needs both services. With either one missing the context stays null, and the
    // previews are given that null.
    if (m_captureService && m_wakeNotifier)
        m_captureContext = std::make_unique<CaptureContext>(
            CaptureContext{*m_scheduler, *m_captureService, *m_wakeNotifier});
    m_maker = std::make_unique<DisplayMaker>(*m_displayService, *m_scheduler);
    m_removals = std::make_unique<RemovalUndo>(*m_scheduler, [this] { emit undoableRemovalChanged(); });
    m_previews = std::make_unique<PreviewRegistry>(PreviewRegistry::Needs{
        m_captureContext.get(), *m_store, m_pointerButtons.get(), *m_screens, m_windowHints.get(), *lookup,
        [presence = m_mainWindow.get()] { return presence->shownFrame(); }});
    // The stored choices are handed to the new registry once here; afterwards the setters below
    // pass on each change.
    m_previews->linked().setEnabled(m_linkSizes.value());
    m_previews->setBordersShown(m_showBorders.value());
    m_previews->setOnAllWorkspaces(m_previewsOnAllWorkspaces.value());
    connect(m_previews.get(), &PreviewRegistry::previewRequested, this, &DisplayManager::previewRequested);
    connect(m_previews.get(), &PreviewRegistry::fullScreenExitRequested, this,
            &DisplayManager::fullScreenExitRequested);
    connect(m_previews.get(), &PreviewRegistry::previewCloseRequested, this,
            &DisplayManager::previewCloseRequested);
    m_tiling = std::make_unique<PreviewTiling>(
        *m_previews, *m_screens, [presence = m_mainWindow.get()] { return presence->shownFrame(); });
    // Comes after the maker and the previews, which it keeps by reference. Its constructor also
    // takes the maker's onMade, so displays made from then on are watched for loss.
    m_lifecycle = std::make_unique<DisplayLifecycle>(
        m_list, *m_maker, *m_previews, *m_store, *m_scheduler,
        DisplayLifecycle::Hooks{
            .notice =
                [this](const QString& notice) {
                    m_restoreNotices.append(notice);
                    emit restoreNoticesChanged();
                },
            .error = [this](std::optional<QString> error) { setLastError(std::move(error)); },
            .save = [this] { saveDisplays(); }});
    // Held weakly: a press queued before the manager goes does nothing.
    if (m_hotKeyService) {
        m_hotKey = std::make_unique<EmergencyHotKey>(*m_hotKeyService, *m_scheduler,
                                                     EmergencyHotKey::standardCombination, [self] {
                                                         if (self)
                                                             self->resetAllPreviews();
                                                     });
    }
    // Without a QGuiApplication the cast gives null, and neither the Escape monitor nor the screen
    // watch exists.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        m_escapeKeys = std::make_unique<EscapeKeyMonitor>(
            [self] { return self && self->m_previews->leaveFullScreenOnEscape(); });
        m_screenChanges = std::make_unique<ScreenChangeWatch>(*m_scheduler, [self] {
            if (self)
                self->handleScreenParametersChanged();
        });
    }
    // Posted rather than called, so whoever constructs the manager can connect to its signals
    // before the restore emits them. It also waits for a creation under way, during which make()
    // would refuse the saved records.
    m_scheduler->post([self] {
        if (self)
            self->m_maker->whenIdle([self] {
                if (self)
                    self->restoreSavedDisplays();
            });
    });
}

DisplayManager::~DisplayManager()
{
    // The members are destroyed after this body, while the QPointer in the callback is still set,
    // since QObject's destructor clears it last. A write status reported in between would reach a
    // manager half taken down.
    m_store->onWriteStatusChanged = nullptr;
}

void DisplayManager::setLastError(std::optional<QString> error)
{
    // An empty value clears the message, which is how an action drops the error of the one before.
    m_lastError = std::move(error);
    emit lastErrorChanged();
}

void DisplayManager::setLinkSizes(bool value)
{
    m_linkSizes.set(value);
    m_previews->linked().setEnabled(value);
    emit linkSizesChanged(value);
}

void DisplayManager::setTileLayout(TileLayout layout)
{
    // The store holds the layout by its raw name; at the next start a missing or unknown name
    // gives Auto.
    m_tileLayout = layout;
    m_store->setText(SettingsKeys::tileLayout, rawName(layout));
    emit tileLayoutChanged(layout);
}

void DisplayManager::setTileKeepsSize(bool value)
{
    m_tileKeepsSize.set(value);
    emit tileKeepsSizeChanged(value);
}

void DisplayManager::setShowBorders(bool value)
{
    m_showBorders.set(value);
    m_previews->setBordersShown(value);
    emit showBordersChanged(value);
}

void DisplayManager::setPreviewsOnAllWorkspaces(bool value)
{
    m_previewsOnAllWorkspaces.set(value);
    m_previews->setOnAllWorkspaces(value);
    emit previewsOnAllWorkspacesChanged(value);
}

void DisplayManager::setUsesSpareOutputs(bool value)
{
    // Leaves when set() answers false, because going on would end and remake every live display.
    if (!m_usesSpareOutputs.set(value))
        return;
    // Told before the remaking starts, so that the displays are made again under the new choice.
    m_displayService->setUsesSpareOutputs(value);
    emit usesSpareOutputsChanged(value);
    m_lifecycle->remakeAllLater();
}

void DisplayManager::addNewDisplay(const QString& typedName, std::int64_t width, std::int64_t height,
                                   double refreshRate)
{
    // Cleared ahead of the attempt, so that an error from this one stays to be read.
    setLastError(std::nullopt);
    addDisplay(NewDisplayValues::typed(typedName, width, height, refreshRate, nextSerial()));
    saveDisplays();
}

void DisplayManager::copyFromMonitor(const MonitorProfile& profile)
{
    setLastError(std::nullopt);
    addDisplay(NewDisplayValues::copied(profile, nextSerial()));
    saveDisplays();
}

void DisplayManager::restoreSavedDisplays()
{
    const SavedDisplays::Read read = m_saved.read();
    m_restoreNotices.append(read.notices);
    if (!m_restoreNotices.isEmpty())
        emit restoreNoticesChanged();
    // Without a list there is nothing to restore, though the notices have been told by now. A list
    // that is present but empty still goes on to the window check.
    if (!read.configs)
        return;
    m_lifecycle->restore(*read.configs);
    m_mainWindow->ensureOnScreenLater(mainWindowCheckDelay);
}

void DisplayManager::dismissRestoreNotices()
{
    if (m_restoreNotices.isEmpty())
        return;
    m_restoreNotices.clear();
    emit restoreNoticesChanged();
}

void DisplayManager::saveDisplays()
{
    // Only a failure is recorded here. A good write leaves m_saveProblem alone;
    // updateSaveProblem() is what replaces it with the current state.
    const Result<Done> written = m_saved.write(m_list.configs());
    if (written)
        return;
    m_saveProblem = written.reason();
    emit saveProblemChanged();
}

void DisplayManager::updateSaveProblem()
{
    m_saveProblem = m_saved.writeProblem();
    emit saveProblemChanged();
}

void DisplayManager::updateDisplay(const DisplayConfig& config, const QString& name, std::int64_t width,
                                   std::int64_t height, double refreshRate)
{
    const ListedDisplay* entry = m_list.find(config.id);
    if (!entry)
        return;
    setLastError(std::nullopt);
    // While an edit waits to be applied, its values are the current ones. Say 1920 is saved, 2560
    // is waiting and the user types 1920 again: compared with the saved record that would look
    // like no change, and 2560 would still be made.
    const DisplayConfig current = entry->applying.value_or(entry->config);
    const DisplayConfig next = NewDisplayValues::edited(current, name, width, height, refreshRate);
    // Unchanged values stop here, as edit() would end a live display and make it again for
    // nothing.
    if (next != current)
        m_lifecycle->edit(config.id, next);
}

void DisplayManager::removeDisplay(const VirtualDisplay& display)
{
    // Copied first: the list may hold the last reference to the display passed in.
    const QUuid id = display.config().id;
    removeDisplay(id);
}

void DisplayManager::removeDisplay(const QUuid& id)
{
    // A request served while a display is being made; it is done once that is over.
    if (m_maker->isMaking()) {
        // Starts over from the top with a copy of the id, since the list may have changed by the
        // time the maker is idle.
        m_maker->whenIdle([self = QPointer<DisplayManager>(this), id] {
            if (self)
                self->removeDisplay(id);
        });
        return;
    }
    m_previews->exitAllFullScreen();
    // Asked before the preview closes, so that undo knows whether to open one again.
    const bool hadPreview = preview(id) != nullptr;
    m_previews->closeQuietly(id);
    const QString frameKey = SettingsKeys::previewFrame(id);
    std::vector<ListedDisplay>& entries = m_list.entries();
    ListedDisplay* entry = m_list.find(id);
    if (entry) {
        // After the preview has closed, which stores its frame once more.
        const auto index = static_cast<std::size_t>(entry - entries.data());
        // Everything relist() needs is copied before the entry is erased and the frame's key
        // removed. The index may be too large by the time of an undo: a display from place 2 goes
        // to the end when only one other is left, as relist() limits it to the list's size.
        m_removals->keep({entry->config, index, hadPreview, m_store->text(frameKey), m_scheduler->now()});
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(index));
        m_list.changed();
    }
    // The saved list never holds a removed display: quitting now leaves it removed.
    m_store->remove(frameKey);
    saveDisplays();
    // The entry has been erased, so the pointer now only tells that one was found and must not be
    // followed.
    if (entry)
        emit undoableRemovalChanged();
}

void DisplayManager::undoRemoval()
{
    const std::optional<RemovalUndo::Removal> removal = m_removals->take();
    if (!removal)
        return;
    // A display made again at once may meet the server still taking the old one down, as an edit
    // would; the same wait applies.
    const auto waited =
        std::chrono::duration_cast<Scheduler::Duration>(m_scheduler->now() - removal->removedAt);
    if (waited >= recreateDelay) {
        m_lifecycle->relist(*removal);
        return;
    }
    // Only the rest of the delay is waited: with a recreateDelay of 400 ms, an undo 150 ms after
    // the removal relists the display 250 ms later.
    m_maker->postWhenIdle(recreateDelay - waited,
                          [self = QPointer<DisplayManager>(this), removal = *removal] {
                              if (self)
                                  self->m_lifecycle->relist(removal);
                          });
}

void DisplayManager::resetAllPreviews()
{
    // Works on the live list as of the last changed(), so displays that are listed but not live
    // are left out.
    m_previews->resetPlaces(m_list.live());
    showMainWindow();
}

void DisplayManager::tilePreviews(std::optional<TileLayout> layout)
{
    // A layout given here is also stored and announced, and so becomes the one used by later calls
    // that name none.
    if (layout)
        setTileLayout(*layout);
    m_tiling->tile(m_list.live(), m_tileLayout, m_tileKeepsSize.value());
}

void DisplayManager::handleScreenParametersChanged()
{
    m_previews->followScreens();
    ensureMainWindowOnScreen();
}

} // namespace lumbra
