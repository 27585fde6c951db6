#pragma once

#include "capture/CaptureContext.h"
#include "display/MonitorProfile.h"
#include "display/VirtualDisplay.h"
#include "manager/EmergencyHotKey.h"
#include "model/DisplayConfig.h"
#include "model/SettingsStore.h"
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
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QAction>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QScreen>
#include <QString>
#include <QUuid>
#include <QWidget>

namespace lumbra {

class EscapeKeyMonitor;
class PlatformFactory;
class ScreenChangeWatch;

/// The program's one central state object: the listed virtual displays (live, or saved and kept
/// while they cannot be created), the last error and the preview-arrangement switches, with
/// their saved copies. Every change of an observable property is announced by its signal;
/// everything runs on the main thread.
class DisplayManager final : public QObject {
    Q_OBJECT

public:
    /// One display of the list: live, or kept exactly as it was saved while it cannot be created.
    struct ListedDisplay {
        DisplayConfig config;
        /// Null while the display is not live.
        std::shared_ptr<VirtualDisplay> live;
        /// Why it could not be created, in words; empty while it is live.
        QString problem;
        /// The values it is being made again with after an edit, for recreateDelay: meanwhile it is
        /// not live, and config stays the one saved until these are live.
        std::optional<DisplayConfig> applying;
    };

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

    /// How long an edited display stays gone before it is created again with its new values.
    static constexpr Scheduler::Duration recreateDelay{400};
    /// How long a display whose picture stream ended waits between tries to make it again: the
    /// first comes after recreateDelay, each later one waits twice as long, up to the longest.
    static constexpr Scheduler::Duration lostRetryFirst{1000};
    static constexpr Scheduler::Duration lostRetryLongest{10000};
    /// How often work held back while a display is being made looks again whether it may run.
    static constexpr Scheduler::Duration whileCreatingRetry{100};
    /// How long the last removal can be undone.
    static constexpr Scheduler::Duration undoPeriod{8000};

    static constexpr std::int64_t minimumWidth = 320;
    static constexpr std::int64_t maximumWidth = 8192;
    static constexpr std::int64_t minimumHeight = 240;
    static constexpr std::int64_t maximumHeight = 8192;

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
    const std::vector<std::shared_ptr<VirtualDisplay>>& displays() const { return m_displays; }
    /// Every display of the list, live or not, in the order it is shown and saved.
    const std::vector<ListedDisplay>& listedDisplays() const { return m_listed; }
    const std::optional<QString>& lastError() const { return m_lastError; }
    /// Why the settings cannot be saved now, naming the file; nothing while they can.
    const std::optional<QString>& saveProblem() const { return m_saveProblem; }
    /// What the start found wrong with the saved settings, one text each, until dismissed.
    const QStringList& restoreNotices() const { return m_restoreNotices; }
    void dismissRestoreNotices();
    void setLastError(std::optional<QString> error);
    bool linkSizes() const { return m_linkSizes; }
    void setLinkSizes(bool value);
    TileLayout tileLayout() const { return m_tileLayout; }
    void setTileLayout(TileLayout layout);
    bool tileKeepsSize() const { return m_tileKeepsSize; }
    void setTileKeepsSize(bool value);
    bool showBorders() const { return m_showBorders; }
    void setShowBorders(bool value);
    /// Previews kept out of the task bar and pager and shown on every workspace.
    bool previewsOnAllWorkspaces() const { return m_previewsOnAllWorkspaces; }
    void setPreviewsOnAllWorkspaces(bool value);
    /// Whether the display service can use spare outputs at all (see VirtualDisplayService).
    bool offersSpareOutputs() const { return m_displayService->offersSpareOutputs(); }
    bool usesSpareOutputs() const { return m_usesSpareOutputs; }
    /// Saves the preference, tells the service and, when it changed, ends every live display and
    /// creates it again recreateDelay later, in its place, so each becomes the other kind.
    void setUsesSpareOutputs(bool value);

    // Plain state.
    const std::function<void()>& openMainWindow() const { return m_openMainWindow; }
    void setOpenMainWindow(std::function<void()> action) { m_openMainWindow = std::move(action); }
    bool isPropagatingResize() const { return m_isPropagatingResize; }
    void setPropagatingResize(bool value) { m_isPropagatingResize = value; }
    const std::optional<QUuid>& lastActivePreviewID() const { return m_lastActivePreviewID; }
    void setLastActivePreviewID(std::optional<QUuid> id) { m_lastActivePreviewID = std::move(id); }
    const QString& storeKey() const { return m_storeKey; }
    /// Commands every preview window carries, so that their keys work there too.
    void setPreviewWindowActions(const QList<QAction*>& actions);

    SettingsStore& store() const { return *m_store; }
    /// What the user is told of the backend that serves the displays.
    const BackendDescription& backendDescription() const { return m_backendDescription; }
    /// What the previews capture with; null without capture services.
    CaptureContext* captureContext() const { return m_captureContext.get(); }
    /// The emergency hot key; null without a hot-key service.
    const EmergencyHotKey* hotKey() const { return m_hotKey.get(); }
    Scheduler& scheduler() const { return *m_scheduler; }
    VirtualDisplayService& displayService() const { return *m_displayService; }

    /// The lowest serial, from 1, that no listed display holds.
    std::uint32_t nextSerial() const;
    /// "Virtual_LCD_(<next serial>)".
    QString defaultDisplayName() const;
    /// Creates the display of \a config and appends it, or sets lastError; neither clears the
    /// error nor saves.
    void addDisplay(const DisplayConfig& config);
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
    void retryDisplay(const QUuid& id);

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
    std::optional<DisplayConfig> undoableRemoval() const;
    /// Lists the display removed last again at its old place, with its preview when one was open,
    /// and saves; nothing once undoPeriod is over. Within recreateDelay of the removal it comes
    /// back when that has passed.
    void undoRemoval();
    /// A new display with the identity, native mode and physical size of \a profile, saved.
    void copyFromMonitor(const MonitorProfile& profile);

    /// The online monitors that are not this manager's own displays, in the server's order.
    std::vector<MonitorProfile> connectedMonitors() const;
    /// The display number of \a screen, or nothing.
    std::optional<std::uint32_t> screenNumber(const QScreen* screen) const;
    /// The name the user knows \a screen by: the monitor's own (from its EDID, or a display's
    /// given name), else Qt's.
    QString screenName(const QScreen* screen) const;

    /// "Failed to create virtual display “<name>”." and then \a problem, the reason; the name
    /// isolated and without control characters.
    static QString failureMessage(const QString& name, const QString& problem = {});
    /// Why a display could not be created, as a sentence; \a largestScreen (when known) names the
    /// limit of a screen that cannot grow.
    static QString refusalText(DisplayRefusal refusal, QSize largestScreen = {});
    /// \a name without leading and trailing space separators and tabs; line breaks stay.
    static QString trimmedName(const QString& name);
    static std::int64_t clampedWidth(std::int64_t width);
    static std::int64_t clampedHeight(std::int64_t height);

    /// The open preview of \a id, or null.
    PreviewWindowController* preview(const QUuid& id) const;
    std::size_t previewCount() const { return m_previews.size(); }
    /// The registry's onClose: the preview of \a id leaves the registry.
    void previewClosed(const QUuid& id);
    /// The registry's onBecameKey: \a controller's display was the last one active.
    void noteActivePreview(const PreviewWindowController& controller);

    /// Every open preview back to its default place, then the main window brought up.
    void resetAllPreviews();
    /// Brings the program forward with its main window, opening one when there is none.
    void showMainWindow();
    /// The window that serves as the main window: the first top-level window that can be one and
    /// whose object name begins with "main", else the first that can be one; null when none can.
    static QWidget* findMainWindow();

    // Hooks for the preview windows; the preview code fills them in.
    void openPreview(const std::shared_ptr<VirtualDisplay>& display);
    /// Every preview in full screen leaves it.
    void exitAllFullScreen();
    /// Closes the preview of \a id without telling the registry back, if it has one.
    void closePreviewQuietly(const QUuid& id);
    /// When the main window shows less than 120 × 80 points on every screen a person sees, it is
    /// centred on the first of them (the primary when it is one).
    void ensureMainWindowOnScreen();
    /// Whether a person sees \a screen: every screen but this manager's own live displays.
    bool isSeenScreen(const QScreen& screen) const;

    /// Tiles every display's preview on the primary screen, opening closed ones. With \a layout
    /// that layout becomes the current one first.
    void tilePreviews(std::optional<TileLayout> layout = std::nullopt);
    /// Tiling that keeps each preview's size, in the order of \a controllers, anchored on the
    /// last active preview; only \a area's width is looked at.
    void tileKeepingSizes(const std::vector<PreviewWindowController*>& controllers, const QRectF& area);

    /// With linked sizes, every other preview not in full screen takes \a source's width, keeps
    /// its own proportions and the edges \a source's resize keeps.
    /// \a last: the resize has ended, its anchors come from the whole of it.
    void propagateResize(PreviewWindowController& source, bool last = false);
    /// With linked sizes, every other preview not in full screen moves by (\a dx, \a dy).
    void propagateMove(PreviewWindowController& source, double dx, double dy);

    /// After the screens changed: full-screen previews follow their screen or leave full screen
    /// when it is gone, the others are brought back into view, and so is the main window.
    void handleScreenParametersChanged();
    /// Esc: when any preview is in full screen, all of them leave it and the press is used (true).
    bool handleEscapeKey();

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
    /// A display's preview should open (emitted by openPreview).
    void previewRequested(QUuid id);
    /// Every full-screen preview should leave full screen (emitted by exitAllFullScreen).
    void fullScreenExitRequested();
    /// The preview of \a id should close without calling back (emitted by closePreviewQuietly).
    void previewCloseRequested(QUuid id);

private:
    /// Why \a config's display was refused, as refusalText() words it with what the service tells;
    /// also logged.
    QString refused(const DisplayConfig& config, DisplayRefusal refusal) const;
    /// Asks \a display (may be null) to say when another program takes it away.
    void watchLoss(const std::shared_ptr<VirtualDisplay>& display);
    /// Ends a display that was taken away and makes it again recreateDelay later, telling the user;
    /// one whose stream ended is made again as soon as it can be (see remakeLost).
    void displayLost(const std::shared_ptr<VirtualDisplay>& display);
    /// Tries to make the lost display of \a id again after the delay of try \a attempt, and keeps
    /// trying, ever less often, while it cannot be made, its row saying why; it stops once the
    /// display is live, edited or removed, or a newer loss has started its own tries.
    void remakeLost(const QUuid& id, std::uint64_t chain, int attempt);
    void readSwitches();
    /// After every change of m_listed: the live list follows and the change is announced.
    void listChanged();
    /// A display of \a config, or nothing with \a problem set to why not. A service may serve the
    /// event loop while it waits (user input aside); a display asked for meanwhile is refused with
    /// words saying so, and whatever would add or remove entries waits (see whenNotCreating).
    std::shared_ptr<VirtualDisplay> createDisplay(const DisplayConfig& config, QString& problem);
    /// VirtualDisplay::create() of \a config, counted in m_creating.
    std::shared_ptr<VirtualDisplay> makeDisplay(const DisplayConfig& config, DisplayRefusal* refusal);
    /// Runs \a task now, or once no display is being made any more, so that no entry is added or
    /// removed under a creation that holds one.
    void whenNotCreating(Scheduler::Task task);
    /// postAfter() of \a task on the scheduler, run by whenNotCreating().
    void postWhenNotCreating(Scheduler::Duration delay, Scheduler::Task task);
    /// The end of an edit's delay: the display of \a id is made with the values it applies.
    void recreateDisplay(const QUuid& id);
    /// What undoRemoval() needs of a removed display.
    struct Removal {
        DisplayConfig config;
        std::size_t index = 0;
        bool hadPreview = false;
        /// The preview's remembered frame, taken out of the store with the display.
        std::optional<QString> frame;
        Scheduler::Clock::time_point removedAt;
        std::shared_ptr<WorkItem> expiry;
    };
    void restoreRemoved(const Removal& removal);
    void forgetRemoval();
    ListedDisplay* listed(const QUuid& id);
    /// The saved records as read: the unreadable ones kept aside and told, duplicate ids renewed.
    std::optional<std::vector<DisplayConfig>> readSavedRecords();
    /// Removes the remembered frames of displays that are not in \a configs.
    void forgetFramesOfUnlistedDisplays(const std::vector<DisplayConfig>& configs);
    void updateSaveProblem();
    /// The open previews, safe to walk while they change the registry.
    std::vector<QPointer<PreviewWindowController>> openPreviews() const;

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

    std::function<void()> m_openMainWindow;
    QList<QPointer<QAction>> m_previewWindowActions;
    std::vector<ListedDisplay> m_listed;
    /// The live ones of m_listed, kept by listChanged().
    std::vector<std::shared_ptr<VirtualDisplay>> m_displays;
    std::optional<QString> m_lastError;
    std::optional<QString> m_saveProblem;
    QStringList m_restoreNotices;
    /// The stored list is this run's own or safely copied, so a save may replace it.
    bool m_storedListKeptAside = false;
    bool m_linkSizes = true;
    TileLayout m_tileLayout = TileLayout::Auto;
    bool m_tileKeepsSize = false;
    bool m_showBorders = false;
    bool m_previewsOnAllWorkspaces = false;
    bool m_usesSpareOutputs = true;
    bool m_isPropagatingResize = false;
    /// During a linked resize: each preview's frame when it began (the resized one's at its first
    /// step).
    std::map<const PreviewWindowController*, QRect> m_resizeAnchors;
    std::optional<QUuid> m_lastActivePreviewID;
    std::optional<Removal> m_removal;
    /// The displays being made again after their stream ended, each with its chain of tries.
    std::map<QUuid, std::uint64_t> m_remaking;
    std::uint64_t m_lastRemaking = 0;
    /// createDisplay() calls under way: one, or none.
    int m_creating = 0;
    // After the displays and the services, so that previews go first.
    std::map<QUuid, std::unique_ptr<PreviewWindowController>> m_previews;
    // After the previews, so that no event reaches a half-destroyed registry.
    std::unique_ptr<ScreenChangeWatch> m_screenChanges;
    std::unique_ptr<EscapeKeyMonitor> m_escapeKeys;
    const QString m_storeKey;
};

} // namespace lumbra
