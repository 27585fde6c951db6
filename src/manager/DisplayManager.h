#pragma once

#include "capture/CaptureContext.h"
#include "display/MonitorProfile.h"
#include "display/VirtualDisplay.h"
#include "manager/DisplayLifecycle.h"
#include "manager/DisplayList.h"
#include "manager/DisplayMaker.h"
#include "manager/EmergencyHotKey.h"
#include "manager/MainWindowPresence.h"
#include "manager/NewDisplayValues.h"
#include "manager/PreviewRegistry.h"
#include "manager/RemovalUndo.h"
#include "manager/ScreenLookup.h"
#include "model/DisplayConfig.h"
#include "model/SavedDisplays.h"
#include "model/SettingsStore.h"
#include "model/StoredSwitch.h"
#include "model/TileLayout.h"
#include "platform/BackendDescription.h"
#include "platform/DisplayQueryService.h"
#include "platform/PointerButtons.h"
#include "platform/Scheduler.h"
#include "platform/VirtualDisplayService.h"
#include "platform/WindowHints.h"
#include "preview/PreviewWindowController.h"
#include "preview/ScreenSource.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QAction>
#include <QList>
#include <QObject>
#include <QScreen>
#include <QString>
#include <QUuid>
#include <QWidget>

namespace lumbra {

class EscapeKeyMonitor;
class PlatformFactory;
class PreviewTiling;
class ScreenChangeWatch;

/// The program's one central state object, a façade over the rooms that do the work: the list
/// of displays (DisplayList) and their lives (DisplayLifecycle, DisplayMaker), the saved list
/// (SavedDisplays), removal undo (RemovalUndo), the previews (PreviewRegistry, LinkedPreviews,
/// PreviewTiling), the screens (ScreenLookup), the main window (MainWindowPresence) and the
/// stored switches. Every change of an observable property is announced by its signal;
/// everything runs on the main thread.
class DisplayManager final : public QObject {
    Q_OBJECT

public:
    using ListedDisplay = lumbra::ListedDisplay;

    struct Services {
        std::unique_ptr<SettingsStore> store;
        std::unique_ptr<Scheduler> scheduler;
        std::unique_ptr<VirtualDisplayService> displayService;
        /// May be null: then no monitor is listed and no screen has a number.
        std::unique_ptr<DisplayQueryService> displayQueries = nullptr;
        /// Both or neither; without them previews have nothing to capture with.
        std::unique_ptr<CaptureService> captureService = nullptr;
        std::unique_ptr<WakeNotifier> wakeNotifier = nullptr;
        /// May be null: then there is no emergency hot key.
        std::unique_ptr<GlobalHotKeyService> hotKeyService = nullptr;
        /// With the capture services, what previews need; without it no preview window opens.
        std::unique_ptr<PointerButtons> pointerButtons = nullptr;
        /// Null: Qt's screens.
        std::unique_ptr<ScreenSource> screens = nullptr;
        /// May be null: then window managers are not asked to keep previews' proportions.
        std::unique_ptr<WindowHints> windowHints = nullptr;
        /// What the user is told of the backend behind the services.
        BackendDescription backend = {};
    };

    static constexpr Scheduler::Duration recreateDelay = DisplayLifecycle::recreateDelay;
    static constexpr Scheduler::Duration lostRetryFirst = DisplayLifecycle::lostRetryFirst;
    static constexpr Scheduler::Duration lostRetryLongest = DisplayLifecycle::lostRetryLongest;
    static constexpr Scheduler::Duration whileCreatingRetry = DisplayMaker::whileMakingRetry;
    static constexpr Scheduler::Duration undoPeriod = RemovalUndo::period;
    static constexpr std::int64_t minimumWidth = NewDisplayValues::minimumWidth;
    static constexpr std::int64_t maximumWidth = NewDisplayValues::maximumWidth;
    static constexpr std::int64_t minimumHeight = NewDisplayValues::minimumHeight;
    static constexpr std::int64_t maximumHeight = NewDisplayValues::maximumHeight;

    /// Makes the instance of the running program with \a platform's services, once; later calls
    /// return it as it is. It goes with the application object at the latest, never in a static
    /// destructor: a program that Qt ends with exit() (its display server gone) must not tear
    /// down windows on its way. Its queue is \a scheduler, or the event loop's when that is null.
    static DisplayManager& makeShared(PlatformFactory& platform,
                                      std::unique_ptr<Scheduler> scheduler = nullptr);
    /// The instance makeShared() made; only between makeShared() and releaseShared().
    static DisplayManager& shared();
    /// Ends the shared instance and with it every display; only once the event loop has
    /// returned, on the way out of the program.
    static void releaseShared();

    /// Reads the switches and schedules the restore of the saved displays on the next turn.
    explicit DisplayManager(Services services, QObject* parent = nullptr);
    ~DisplayManager() override;

    // Observable state.
    /// The live displays, in list order.
    const std::vector<std::shared_ptr<VirtualDisplay>>& displays() const { return m_list.live(); }
    /// Every display of the list, live or not, in the order it is shown and saved.
    const std::vector<ListedDisplay>& listedDisplays() const { return m_list.entries(); }
    const std::optional<QString>& lastError() const { return m_lastError; }
    /// Why the settings cannot be saved now, naming the file; nothing while they can.
    const std::optional<QString>& saveProblem() const { return m_saveProblem; }
    /// What the start found wrong with the saved settings, one text each, until dismissed.
    const QStringList& restoreNotices() const { return m_restoreNotices; }
    void dismissRestoreNotices();
    void setLastError(std::optional<QString> error);
    bool linkSizes() const { return m_linkSizes.value(); }
    void setLinkSizes(bool value);
    TileLayout tileLayout() const { return m_tileLayout; }
    void setTileLayout(TileLayout layout);
    bool tileKeepsSize() const { return m_tileKeepsSize.value(); }
    void setTileKeepsSize(bool value);
    bool showBorders() const { return m_showBorders.value(); }
    void setShowBorders(bool value);
    /// Previews kept out of the task bar and pager and shown on every workspace.
    bool previewsOnAllWorkspaces() const { return m_previewsOnAllWorkspaces.value(); }
    void setPreviewsOnAllWorkspaces(bool value);
    /// Whether the display service can use spare outputs at all (see VirtualDisplayService).
    bool offersSpareOutputs() const { return m_displayService->offersSpareOutputs(); }
    bool usesSpareOutputs() const { return m_usesSpareOutputs.value(); }
    /// Saves the preference, tells the service and, when it changed, ends every live display and
    /// creates it again recreateDelay later, in its place, so each becomes the other kind.
    void setUsesSpareOutputs(bool value);

    // Plain state.
    /// What makes a main window when none is there.
    void setOpenMainWindow(std::function<void()> action) { m_mainWindow->setOpener(std::move(action)); }
    /// \a window serves as the main window from now on.
    void setMainWindow(QWidget* window) { m_mainWindow->setWindow(window); }
    /// True while the previews are being arranged, so that none follows another's new frame.
    bool isPropagatingResize() const { return m_previews->linked().isArranging(); }
    std::optional<QUuid> lastActivePreviewID() const { return m_previews->lastActiveID(); }
    void setLastActivePreviewID(std::optional<QUuid> id) { m_previews->setLastActiveID(std::move(id)); }
    const QString& storeKey() const { return m_saved.key(); }
    /// Commands every preview window carries, so that their keys work there too.
    void setPreviewWindowActions(const QList<QAction*>& actions) { m_previews->setActions(actions); }

    SettingsStore& store() const { return *m_store; }
    /// What the user is told of the backend that serves the displays.
    const BackendDescription& backendDescription() const { return m_backendDescription; }
    /// What the previews capture with; null without capture services.
    CaptureContext* captureContext() const { return m_captureContext.get(); }
    /// The emergency hot key; null without a hot-key service.
    const EmergencyHotKey* hotKey() const { return m_hotKey.get(); }
    Scheduler& scheduler() const { return *m_scheduler; }
    VirtualDisplayService& displayService() const { return *m_displayService; }

    std::uint32_t nextSerial() const { return m_list.nextSerial(); }
    /// "Virtual_LCD_(<next serial>)".
    QString defaultDisplayName() const { return NewDisplayValues::defaultName(nextSerial()); }
    /// Creates the display of \a config and appends it, or sets lastError; neither clears the
    /// error nor saves.
    void addDisplay(const DisplayConfig& config) { m_lifecycle->add(config); }
    /// The Add action: a new display from a typed name, size and rate, saved afterwards also
    /// when it could not be created.
    void addNewDisplay(const QString& typedName, std::int64_t width, std::int64_t height, double refreshRate);
    /// Recreates the saved displays in stored order; runs on the turn after construction. A
    /// display that cannot be created stays listed, with the reason; saved records that cannot be
    /// read are kept aside, and the user is told of both.
    void restoreSavedDisplays();
    /// Stores the whole list, live or not, under storeKey, joined with what another instance sharing
    /// the file saved there (DisplayListMerge). An unreadable document already there is kept aside
    /// first, so replacing it loses nothing.
    void saveDisplays();
    /// Tries again to create the listed display of \a id that is not live.
    void retryDisplay(const QUuid& id) { m_lifecycle->retry(id); }

    /// Gives the display of \a config's id a new name (when the trimmed \a name is not empty),
    /// size and rate: it is ended, and created again recreateDelay later, then saved; it stays
    /// listed in its place meanwhile, applying the new values. When they are refused it comes back
    /// with its old ones. One that is not live is tried with the new values at once and keeps its
    /// old ones when they are refused. An edit while one is applied replaces the values applied.
    /// An unchanged record leaves it as it is; an unknown id does nothing.
    void updateDisplay(const DisplayConfig& config, const QString& name, std::int64_t width,
                       std::int64_t height, double refreshRate);
    /// Ends \a display, closes its preview and saves the list without it and its remembered
    /// frame; lastError stays.
    void removeDisplay(const VirtualDisplay& display);
    /// removeDisplay() of the listed display of \a id, live or not. Its removal can be undone for
    /// undoPeriod, until the next removal.
    void removeDisplay(const QUuid& id);
    /// The display removed last, while its removal can be undone.
    std::optional<DisplayConfig> undoableRemoval() const { return m_removals->undoable(); }
    /// Lists the display removed last again at its old place, with its preview when one was open,
    /// and saves; nothing once undoPeriod is over. Within recreateDelay of the removal it comes
    /// back when that has passed.
    void undoRemoval();
    /// A new display with the identity, native mode and physical size of \a profile, saved.
    void copyFromMonitor(const MonitorProfile& profile);

    /// The online monitors that are not this manager's own displays, in the server's order.
    std::vector<MonitorProfile> connectedMonitors() const { return m_screenLookup->connectedMonitors(); }
    /// The display number of \a screen, or nothing.
    std::optional<std::uint32_t> screenNumber(const QScreen* screen) const
    {
        return m_screenLookup->number(screen);
    }
    /// The name the user knows \a screen by: the monitor's own (from its EDID, or a display's
    /// given name), else Qt's.
    QString screenName(const QScreen* screen) const { return m_screenLookup->name(screen); }

    static QString failureMessage(const QString& name, const QString& problem = {})
    {
        return DisplayMaker::failureMessage(name, problem);
    }
    static QString refusalText(DisplayRefusal refusal, QSize largestScreen = {})
    {
        return DisplayMaker::refusalText(refusal, largestScreen);
    }
    static QString trimmedName(const QString& name) { return NewDisplayValues::trimmedName(name); }

    /// The open preview of \a id, or null.
    PreviewWindowController* preview(const QUuid& id) const { return m_previews->find(id); }
    std::size_t previewCount() const { return m_previews->count(); }
    /// \a controller's display was the last one active.
    void noteActivePreview(const PreviewWindowController& controller)
    {
        m_previews->setLastActiveID(controller.display()->config().id);
    }
    /// Opens the preview of \a display, or brings it up.
    void openPreview(const std::shared_ptr<VirtualDisplay>& display) { m_previews->open(display); }

    /// Every open preview back to its default place, then the main window brought up.
    void resetAllPreviews();
    /// Brings the program forward with its main window, opening one when there is none.
    void showMainWindow() { m_mainWindow->show(); }
    /// The first top-level window that can be the main window, when none registered; null when
    /// none can be one.
    static QWidget* findMainWindow() { return MainWindowPresence::firstCandidate(); }
    /// When the main window shows less than 120 × 80 points on every screen a person sees, it is
    /// centred on the first of them (the primary when it is one).
    void ensureMainWindowOnScreen() { m_mainWindow->ensureOnScreen(); }

    /// Tiles every display's preview on the primary screen, opening closed ones. With \a layout
    /// that layout becomes the current one first.
    void tilePreviews(std::optional<TileLayout> layout = std::nullopt);

    /// After the screens changed: full-screen previews follow their screen or leave full screen
    /// when it is gone, the others are brought back into view, and so is the main window.
    void handleScreenParametersChanged();

signals:
    void displaysChanged();
    void lastErrorChanged();
    void saveProblemChanged();
    void restoreNoticesChanged();
    void linkSizesChanged(bool value);
    void tileLayoutChanged(lumbra::TileLayout layout);
    void tileKeepsSizeChanged(bool value);
    void showBordersChanged(bool value);
    void previewsOnAllWorkspacesChanged(bool value);
    void usesSpareOutputsChanged(bool value);
    /// undoableRemoval() changed: a display was removed, or its removal was undone or is final.
    void undoableRemovalChanged();
    /// A display's preview should open.
    void previewRequested(QUuid id);
    /// Every full-screen preview should leave full screen.
    void fullScreenExitRequested();
    /// The preview of \a id should close without calling back.
    void previewCloseRequested(QUuid id);

private:
    void updateSaveProblem();

    // Declared first so that the services outlive the displays made with them.
    std::unique_ptr<SettingsStore> m_store;
    std::unique_ptr<Scheduler> m_scheduler;
    std::unique_ptr<VirtualDisplayService> m_displayService;
    std::unique_ptr<DisplayQueryService> m_displayQueries;
    std::unique_ptr<CaptureService> m_captureService;
    std::unique_ptr<WakeNotifier> m_wakeNotifier;
    std::unique_ptr<CaptureContext> m_captureContext;
    std::unique_ptr<GlobalHotKeyService> m_hotKeyService;
    std::unique_ptr<EmergencyHotKey> m_hotKey;
    std::unique_ptr<PointerButtons> m_pointerButtons;
    std::unique_ptr<ScreenSource> m_screens;
    std::unique_ptr<WindowHints> m_windowHints;
    const BackendDescription m_backendDescription;

    SavedDisplays m_saved;
    StoredSwitch m_linkSizes;
    StoredSwitch m_tileKeepsSize;
    StoredSwitch m_showBorders;
    StoredSwitch m_previewsOnAllWorkspaces;
    StoredSwitch m_usesSpareOutputs;
    TileLayout m_tileLayout = TileLayout::Auto;
    std::optional<QString> m_lastError;
    std::optional<QString> m_saveProblem;
    QStringList m_restoreNotices;

    DisplayList m_list;
    std::unique_ptr<ScreenLookup> m_screenLookup;
    std::unique_ptr<MainWindowPresence> m_mainWindow;
    std::unique_ptr<DisplayMaker> m_maker;
    std::unique_ptr<RemovalUndo> m_removals;
    // After the displays and the services, so that previews go first.
    std::unique_ptr<PreviewRegistry> m_previews;
    std::unique_ptr<PreviewTiling> m_tiling;
    std::unique_ptr<DisplayLifecycle> m_lifecycle;
    // After the previews, so that no event reaches a half-destroyed registry.
    std::unique_ptr<ScreenChangeWatch> m_screenChanges;
    std::unique_ptr<EscapeKeyMonitor> m_escapeKeys;
};

} // namespace lumbra
