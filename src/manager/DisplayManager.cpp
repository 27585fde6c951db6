#include "manager/DisplayManager.h"

#include "capture/DisplayPreviewView.h"
#include "display/MonitorProfiles.h"
#include "manager/EscapeKeyMonitor.h"
#include "manager/ScreenChangeWatch.h"
#include "manager/TileGeometry.h"
#include "model/DisplayConfigCodec.h"
#include "model/DisplayListMerge.h"
#include "model/LogCategories.h"
#include "model/SettingsKeys.h"
#include "model/ShownText.h"
#include "platform/PlatformFactory.h"
#include "platform/QtScheduler.h"
#include "preview/PreviewWindow.h"
#include "preview/QtScreenSource.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWindow>

namespace lumbra {

namespace {

// The one instance of the running program; see shared(). A plain pointer, so that no static
// destructor ever runs it down: releaseShared() does, from main or as the application goes.
DisplayManager* sharedInstance = nullptr;

bool isTrimmedCharacter(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

constexpr std::chrono::milliseconds mainWindowCheckDelay{1000};
// Less than this of the main window on the screens a user can see counts as lost.
constexpr QSize mainWindowMinimumShown(120, 80);

} // namespace

DisplayManager& DisplayManager::makeShared(PlatformFactory& platform, std::unique_ptr<Scheduler> scheduler)
{
    // Function-local static initialisation is thread-safe and happens once.
    static const bool made = [&platform, &scheduler] {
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
    Q_ASSERT_X(sharedInstance, "DisplayManager::shared", "used before makeShared() or after releaseShared()");
    return *sharedInstance;
}

void DisplayManager::releaseShared()
{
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
      m_storeKey(SettingsKeys::savedDisplays)
{
    readSwitches();
    // Another running instance may share the file: what it saved stays, and only this one's own
    // additions, edits and removals are written into the list found there.
    m_store->setMerge(m_storeKey, DisplayListMerge::merge);
    m_displayService->setUsesSpareOutputs(m_usesSpareOutputs);
    m_store->onWriteStatusChanged = [self = QPointer<DisplayManager>(this)] {
        if (self)
            self->updateSaveProblem();
    };
    if (!m_screens)
        m_screens = std::make_unique<QtScreenSource>();
    m_screens->setSeenFilter([self = QPointer<DisplayManager>(this)](const QScreen& screen) {
        return !self || self->isSeenScreen(screen);
    });
    if (m_captureService && m_wakeNotifier)
        m_captureContext = std::make_unique<CaptureContext>(
            CaptureContext{*m_scheduler, *m_captureService, *m_wakeNotifier});
    // Held weakly: a press queued before the manager goes does nothing.
    if (m_hotKeyService) {
        m_hotKey = std::make_unique<EmergencyHotKey>(*m_hotKeyService, *m_scheduler,
                                                     EmergencyHotKey::standardCombination,
                                                     [self = QPointer<DisplayManager>(this)] {
                                                         if (self)
                                                             self->resetAllPreviews();
                                                     });
    }
    const QPointer<DisplayManager> self(this);
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        m_escapeKeys = std::make_unique<EscapeKeyMonitor>([self] { return self && self->handleEscapeKey(); });
        m_screenChanges = std::make_unique<ScreenChangeWatch>(*m_scheduler, [self] {
            if (self)
                self->handleScreenParametersChanged();
        });
    }
    m_scheduler->post([self] {
        if (self)
            self->whenNotCreating([self] {
                if (self)
                    self->restoreSavedDisplays();
            });
    });
}

DisplayManager::~DisplayManager()
{
    m_store->onWriteStatusChanged = nullptr;
}

void DisplayManager::readSwitches()
{
    // Initial values only: reading never writes the store.
    m_linkSizes = m_store->boolean(SettingsKeys::linkSizes).value_or(true);
    m_tileLayout = tileLayoutFromRawName(m_store->text(SettingsKeys::tileLayout).value_or(QString()))
                       .value_or(TileLayout::Auto);
    m_tileKeepsSize = m_store->boolean(SettingsKeys::tileKeepsSize).value_or(false);
    m_showBorders = m_store->boolean(SettingsKeys::showBorders).value_or(false);
    m_previewsOnAllWorkspaces = m_store->boolean(SettingsKeys::previewsOnAllWorkspaces).value_or(false);
    m_usesSpareOutputs = m_store->boolean(SettingsKeys::useSpareOutputs).value_or(true);
}

void DisplayManager::setLastError(std::optional<QString> error)
{
    m_lastError = std::move(error);
    emit lastErrorChanged();
}

// Each switch writes its stored copy on every assignment, also of the value it already has.
void DisplayManager::setLinkSizes(bool value)
{
    m_linkSizes = value;
    m_store->setBool(SettingsKeys::linkSizes, value);
    emit linkSizesChanged(value);
}

void DisplayManager::setTileLayout(TileLayout layout)
{
    m_tileLayout = layout;
    m_store->setText(SettingsKeys::tileLayout, rawName(layout));
    emit tileLayoutChanged(layout);
}

void DisplayManager::setTileKeepsSize(bool value)
{
    m_tileKeepsSize = value;
    m_store->setBool(SettingsKeys::tileKeepsSize, value);
    emit tileKeepsSizeChanged(value);
}

void DisplayManager::setShowBorders(bool value)
{
    m_showBorders = value;
    m_store->setBool(SettingsKeys::showBorders, value);
    for (const auto& [id, controller] : m_previews) {
        controller->previewView().setBorderVisible(value);
        controller->previewView().updateBorder();
    }
    emit showBordersChanged(value);
}

void DisplayManager::setPreviewsOnAllWorkspaces(bool value)
{
    m_previewsOnAllWorkspaces = value;
    m_store->setBool(SettingsKeys::previewsOnAllWorkspaces, value);
    for (const auto& [id, controller] : m_previews)
        controller->setOnAllWorkspaces(value);
    emit previewsOnAllWorkspacesChanged(value);
}

void DisplayManager::setUsesSpareOutputs(bool value)
{
    m_store->setBool(SettingsKeys::useSpareOutputs, value);
    if (value == m_usesSpareOutputs)
        return;
    m_usesSpareOutputs = value;
    m_displayService->setUsesSpareOutputs(value);
    emit usesSpareOutputsChanged(value);

    // Every live display ends first, so the outputs it held are free for the others.
    exitAllFullScreen();
    std::vector<QUuid> ended;
    for (ListedDisplay& entry : m_listed) {
        if (!entry.live)
            continue;
        closePreviewQuietly(entry.config.id);
        entry.live.reset();
        entry.problem.clear();
        ended.push_back(entry.config.id);
    }
    if (ended.empty())
        return;
    listChanged();
    postWhenNotCreating(recreateDelay, [self = QPointer<DisplayManager>(this), ended] {
        if (!self)
            return;
        for (const QUuid& id : ended) {
            ListedDisplay* entry = self->listed(id);
            if (!entry || entry->live)
                continue;
            entry->live = self->createDisplay(entry->config, entry->problem);
            if (entry->live)
                self->openPreview(entry->live);
        }
        self->listChanged();
    });
}

std::uint32_t DisplayManager::nextSerial() const
{
    // A display kept while it cannot be created holds its serial too: it may come back. Sorted
    // once, so that a long list costs no more than its sort.
    std::vector<std::uint32_t> taken;
    taken.reserve(m_listed.size());
    for (const ListedDisplay& entry : m_listed)
        taken.push_back(entry.config.serial);
    std::sort(taken.begin(), taken.end());
    std::uint32_t next = 1;
    for (const std::uint32_t serial : taken) {
        if (serial > next)
            break;
        if (serial == next)
            ++next;
    }
    return next;
}

QString DisplayManager::defaultDisplayName() const
{
    return QStringLiteral("Virtual_LCD_(%1)").arg(nextSerial());
}

QString DisplayManager::failureMessage(const QString& name, const QString& problem)
{
    // One substitution each, so that a "%1" in the name stays text.
    const QString failed =
        QCoreApplication::translate("DisplayManager", "Failed to create virtual display “%1”.")
            .arg(ShownText::safe(name));
    return problem.isEmpty() ? failed : failed + u' ' + problem;
}

QString DisplayManager::refusalText(DisplayRefusal refusal, QSize largestScreen)
{
    switch (refusal) {
    case DisplayRefusal::NoServer:
        return QCoreApplication::translate("DisplayManager", "No display server can be reached.");
    case DisplayRefusal::UnsupportedSize:
        return QCoreApplication::translate("DisplayManager",
                                           "The display server cannot hold a display of this size.");
    case DisplayRefusal::NoRoom:
        if (!largestScreen.isEmpty())
            return QCoreApplication::translate(
                       "DisplayManager", "The screen has no room left for it and cannot grow past %1 × %2.")
                .arg(largestScreen.width())
                .arg(largestScreen.height());
        return QCoreApplication::translate("DisplayManager",
                                           "The screen has no room left for it and cannot grow.");
    case DisplayRefusal::NoName:
        return QCoreApplication::translate("DisplayManager", "No name for it is free on the display server.");
    case DisplayRefusal::TooMany:
        return QCoreApplication::translate("DisplayManager",
                                           "The display server already has as many Lumbra displays as "
                                           "Lumbra can keep track of.");
    case DisplayRefusal::ModeRefused:
        return QCoreApplication::translate("DisplayManager", "The display server did not accept its mode.");
    case DisplayRefusal::UnsupportedDesktop:
        return QCoreApplication::translate("DisplayManager", "This desktop cannot get virtual displays yet.");
    case DisplayRefusal::BackendNotLoaded:
        return QCoreApplication::translate(
            "DisplayManager", "Lumbra's support for this desktop cannot be loaded (see the log).");
    case DisplayRefusal::ServiceUnreachable:
        return QCoreApplication::translate("DisplayManager",
                                           "The desktop's service for virtual displays cannot be reached.");
    case DisplayRefusal::NoStream:
        return QCoreApplication::translate("DisplayManager",
                                           "The picture stream that keeps it alive could not be set up.");
    case DisplayRefusal::Untrusted:
        return QCoreApplication::translate(
            "DisplayManager",
            "The X server does not trust Lumbra, as with “ssh -X”. Connect with “ssh -Y” instead.");
    // The compositor's own words are in the log; the user reads the general text.
    case DisplayRefusal::CompositorRefused:
    case DisplayRefusal::Refused:
        break;
    }
    return QCoreApplication::translate("DisplayManager", "The display server refused it.");
}

void DisplayManager::watchLoss(const std::shared_ptr<VirtualDisplay>& display)
{
    // Every display made passes here, restored or new.
    if (!display)
        return;
    const DisplayConfig& config = display->config();
    qCDebug(lcDisplays).noquote() << "made" << config.name << config.width << "x" << config.height << "@"
                                  << config.refreshRate << "as" << display->serverName();
    display->setOnLost(
        [self = QPointer<DisplayManager>(this), weak = std::weak_ptr<VirtualDisplay>(display)] {
            if (self)
                self->displayLost(weak.lock());
        });
}

void DisplayManager::displayLost(const std::shared_ptr<VirtualDisplay>& display)
{
    if (!display)
        return;
    if (m_creating > 0) {
        whenNotCreating(
            [self = QPointer<DisplayManager>(this), weak = std::weak_ptr<VirtualDisplay>(display)] {
                if (self)
                    self->displayLost(weak.lock());
            });
        return;
    }
    const QUuid id = display->config().id;
    ListedDisplay* entry = listed(id);
    if (!entry || entry->live != display)
        return;
    const bool streamEnded = display->lossReason() == DisplayLoss::StreamEnded;
    if (streamEnded) {
        // The user's own doing, often (a restart of the media server): the row tells it, no notice.
        qCWarning(lcDisplays).noquote() << QStringLiteral("the picture stream of “%1” ended; making it again")
                                               .arg(display->config().name);
        entry->problem = tr("Its picture stream ended. Lumbra is making it again.");
    } else {
        qCWarning(lcDisplays).noquote()
            << QStringLiteral("the display “%1” was taken away by another program; "
                              "making it again")
                   .arg(display->config().name);
        m_restoreNotices.append(
            tr("Another program kept switching off the output of “%1” or changing its mode, so "
               "Lumbra made the display again without it.")
                .arg(display->config().name));
        emit restoreNoticesChanged();
    }
    exitAllFullScreen();
    closePreviewQuietly(id);
    entry->live.reset();
    listChanged();
    if (streamEnded) {
        const std::uint64_t chain = ++m_lastRemaking;
        m_remaking[id] = chain;
        remakeLost(id, chain, 0);
        return;
    }
    postWhenNotCreating(recreateDelay, [self = QPointer<DisplayManager>(this), id] {
        if (!self)
            return;
        ListedDisplay* entry = self->listed(id);
        if (!entry || entry->live)
            return;
        entry->live = self->createDisplay(entry->config, entry->problem);
        if (entry->live)
            self->openPreview(entry->live);
        self->listChanged();
    });
}

void DisplayManager::remakeLost(const QUuid& id, std::uint64_t chain, int attempt)
{
    Scheduler::Duration wait = recreateDelay;
    if (attempt > 0) {
        wait = lostRetryFirst;
        for (int i = 1; i < attempt && wait < lostRetryLongest; ++i)
            wait *= 2;
        wait = std::min(wait, lostRetryLongest);
    }
    postWhenNotCreating(wait, [self = QPointer<DisplayManager>(this), id, chain, attempt] {
        if (!self)
            return;
        const auto current = self->m_remaking.find(id);
        if (current == self->m_remaking.end() || current->second != chain)
            return;
        ListedDisplay* entry = self->listed(id);
        if (!entry || entry->live || entry->applying) {
            self->m_remaking.erase(current);
            return;
        }
        QString problem;
        entry->live = self->createDisplay(entry->config, problem);
        if (entry->live) {
            self->m_remaking.erase(current);
            entry->problem.clear();
            self->openPreview(entry->live);
        } else {
            entry->problem = problem + u' ' + tr("Lumbra keeps trying to make it again.");
            self->remakeLost(id, chain, attempt + 1);
        }
        self->listChanged();
    });
}

QString DisplayManager::refused(const DisplayConfig& config, DisplayRefusal refusal) const
{
    const QString why =
        refusalText(refusal, refusal == DisplayRefusal::NoRoom ? m_displayService->largestScreen() : QSize());
    qCWarning(lcDisplays).noquote()
        << QStringLiteral("the display “%1” was not created: %2").arg(config.name, why);
    return why;
}

QString DisplayManager::trimmedName(const QString& name)
{
    qsizetype begin = 0;
    qsizetype end = name.size();
    while (begin < end && isTrimmedCharacter(name.at(begin)))
        ++begin;
    while (end > begin && isTrimmedCharacter(name.at(end - 1)))
        --end;
    return name.mid(begin, end - begin);
}

std::int64_t DisplayManager::clampedWidth(std::int64_t width)
{
    return std::clamp(width, minimumWidth, maximumWidth);
}

std::int64_t DisplayManager::clampedHeight(std::int64_t height)
{
    return std::clamp(height, minimumHeight, maximumHeight);
}

void DisplayManager::listChanged()
{
    m_displays.clear();
    for (const ListedDisplay& entry : m_listed) {
        if (entry.live)
            m_displays.push_back(entry.live);
    }
    emit displaysChanged();
}

DisplayManager::ListedDisplay* DisplayManager::listed(const QUuid& id)
{
    const auto it = std::find_if(m_listed.begin(), m_listed.end(),
                                 [&](const ListedDisplay& entry) { return entry.config.id == id; });
    return it == m_listed.end() ? nullptr : &*it;
}

std::shared_ptr<VirtualDisplay> DisplayManager::createDisplay(const DisplayConfig& config, QString& problem)
{
    if (m_creating > 0) {
        problem = tr("Lumbra is making another display. Try again in a moment.");
        qCWarning(lcDisplays).noquote()
            << QStringLiteral("the display “%1” was not created: another one is being made").arg(config.name);
        return nullptr;
    }
    // Copied: the service's wait may serve a request that changes the entry the config is in.
    const DisplayConfig values = config;
    DisplayRefusal refusal = DisplayRefusal::Refused;
    std::shared_ptr<VirtualDisplay> display = makeDisplay(values, &refusal);
    problem = display ? QString() : refused(values, refusal);
    watchLoss(display);
    return display;
}

std::shared_ptr<VirtualDisplay> DisplayManager::makeDisplay(const DisplayConfig& config,
                                                            DisplayRefusal* refusal)
{
    ++m_creating;
    std::shared_ptr<VirtualDisplay> display = VirtualDisplay::create(config, *m_displayService, refusal);
    --m_creating;
    return display;
}

void DisplayManager::whenNotCreating(Scheduler::Task task)
{
    if (m_creating == 0) {
        task();
        return;
    }
    m_scheduler->postAfter(whileCreatingRetry,
                           [self = QPointer<DisplayManager>(this), task = std::move(task)] {
                               if (self)
                                   self->whenNotCreating(task);
                           });
}

void DisplayManager::postWhenNotCreating(Scheduler::Duration delay, Scheduler::Task task)
{
    m_scheduler->postAfter(delay, [self = QPointer<DisplayManager>(this), task = std::move(task)] {
        if (self)
            self->whenNotCreating(task);
    });
}

void DisplayManager::addDisplay(const DisplayConfig& config)
{
    QString problem;
    std::shared_ptr<VirtualDisplay> display = createDisplay(config, problem);
    if (!display) {
        setLastError(failureMessage(config.name, problem));
        return;
    }
    m_listed.push_back({config, display, {}, {}});
    listChanged();
    openPreview(display);
}

void DisplayManager::addNewDisplay(const QString& typedName, std::int64_t width, std::int64_t height,
                                   double refreshRate)
{
    setLastError(std::nullopt);
    const std::uint32_t serial = nextSerial();
    QString name = trimmedName(typedName);
    if (name.isEmpty())
        name = QStringLiteral("Virtual_LCD_(%1)").arg(serial);

    DisplayConfig config;
    config.id = QUuid::createUuid();
    config.name = name;
    config.width = clampedWidth(width);
    config.height = clampedHeight(height);
    config.refreshRate = refreshRate;
    config.serial = serial;
    addDisplay(config);
    saveDisplays();
}

std::optional<std::vector<DisplayConfig>> DisplayManager::readSavedRecords()
{
    const QString settingsPath = m_store->filePath();
    if (m_store->wasUnreadable()) {
        m_restoreNotices.append(
            tr("Lumbra could not read its settings file “%1” (%2) and started with default settings. The "
               "file is kept under a new name beside it before anything is saved.")
                .arg(settingsPath, m_store->unreadableReason()));
    }
    if (!m_store->contains(m_storeKey))
        return std::nullopt;
    const std::optional<QByteArray> document = m_store->data(m_storeKey);
    std::optional<DisplayConfigCodec::Records> records =
        document ? DisplayConfigCodec::decodeRecords(*document) : std::nullopt;

    if (!records || records->unreadableCount > 0) {
        // Copied out now, so the user learns where, and a later save may replace the list.
        const QString kept = m_store->keepAside(m_storeKey);
        m_storedListKeptAside = !kept.isEmpty();
        if (kept.isEmpty())
            m_restoreNotices.append(tr("Lumbra could not read some of its saved displays, nor keep a copy "
                                       "of them. They stay in “%1” until a copy can be kept.")
                                        .arg(settingsPath));
        else if (!records)
            m_restoreNotices.append(
                tr("Lumbra could not read its saved displays. They are kept in “%1”.").arg(kept));
        else
            m_restoreNotices.append(tr("Saved displays that could not be read: %1. The saved list is kept "
                                       "in “%2”.")
                                        .arg(records->unreadableCount)
                                        .arg(kept));
    }
    if (!records)
        return std::nullopt;

    // Two records with one id would share a preview and go together on removal.
    std::set<QUuid> seen;
    for (DisplayConfig& config : records->configs) {
        if (seen.insert(config.id).second)
            continue;
        config.id = QUuid::createUuid();
        seen.insert(config.id);
        m_restoreNotices.append(
            tr("The saved display “%1” had the same ID as another and was given a new one.")
                .arg(config.name));
    }
    if (records->unreadableCount == 0)
        forgetFramesOfUnlistedDisplays(records->configs);
    return std::move(records->configs);
}

void DisplayManager::forgetFramesOfUnlistedDisplays(const std::vector<DisplayConfig>& configs)
{
    // Left by removals in earlier versions, which kept them for ever.
    std::set<QString> listedKeys;
    for (const DisplayConfig& config : configs)
        listedKeys.insert(SettingsKeys::previewFrame(config.id));
    QStringList unlisted;
    for (const QString& key : m_store->keys()) {
        if (key.startsWith(QLatin1String("previewFrame.")) && !listedKeys.contains(key))
            unlisted.append(key);
    }
    if (!unlisted.isEmpty())
        m_store->remove(unlisted);
}

void DisplayManager::restoreSavedDisplays()
{
    const std::optional<std::vector<DisplayConfig>> configs = readSavedRecords();
    if (!m_restoreNotices.isEmpty())
        emit restoreNoticesChanged();
    if (!configs)
        return;
    // Refusals that no later display can escape end the attempts: a long list must not cost a
    // round trip each.
    std::optional<DisplayRefusal> final;
    std::optional<QString> lastFailure;
    bool unannounced = false;
    for (const DisplayConfig& config : *configs) {
        DisplayRefusal refusal = final.value_or(DisplayRefusal::Refused);
        std::shared_ptr<VirtualDisplay> display = final ? nullptr : makeDisplay(config, &refusal);
        watchLoss(display);
        // Kept in the list either way, so that the next save writes it as it was read.
        const QString problem = display ? QString() : final ? refusalText(refusal) : refused(config, refusal);
        m_listed.push_back({config, display, problem, {}});
        if (!display) {
            if (refusal == DisplayRefusal::TooMany || refusal == DisplayRefusal::NoServer ||
                refusal == DisplayRefusal::UnsupportedDesktop)
                final = refusal;
            lastFailure = failureMessage(config.name, problem);
            // Announced with the next live one or at the end: the list is redrawn once, not per record.
            unannounced = true;
            continue;
        }
        listChanged();
        unannounced = false;
        openPreview(display);
    }
    if (unannounced)
        listChanged();
    if (lastFailure)
        setLastError(lastFailure);
    m_scheduler->postAfter(mainWindowCheckDelay, [self = QPointer<DisplayManager>(this)] {
        if (self)
            self->ensureMainWindowOnScreen();
    });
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
    std::vector<DisplayConfig> configs;
    configs.reserve(m_listed.size());
    for (const ListedDisplay& entry : m_listed)
        configs.push_back(entry.config);
    const std::optional<QByteArray> document = DisplayConfigCodec::encodeList(configs);
    if (!document)
        return;

    if (!m_storedListKeptAside && m_store->contains(m_storeKey)) {
        const std::optional<QByteArray> previous = m_store->data(m_storeKey);
        const bool readable = previous && DisplayConfigCodec::decodeList(*previous);
        // Without a safe copy of the unreadable list, keep it rather than replace it.
        if (!readable && m_store->keepAside(m_storeKey).isEmpty()) {
            m_saveProblem =
                tr("Lumbra cannot save its displays to “%1”: a copy of the saved displays it could "
                   "not read cannot be kept beside it.")
                    .arg(m_store->filePath());
            emit saveProblemChanged();
            return;
        }
    }
    m_storedListKeptAside = true;
    m_store->setData(m_storeKey, *document);
}

void DisplayManager::updateSaveProblem()
{
    const std::optional<QString>& error = m_store->writeError();
    if (error)
        m_saveProblem = tr("Lumbra cannot save its settings to “%1”: %2. Changes are kept while it runs and "
                           "saved with the next change.")
                            .arg(m_store->filePath(), *error);
    else
        m_saveProblem.reset();
    emit saveProblemChanged();
}

void DisplayManager::retryDisplay(const QUuid& id)
{
    ListedDisplay* entry = listed(id);
    if (!entry || entry->live || entry->applying)
        return;
    setLastError(std::nullopt);
    QString problem;
    std::shared_ptr<VirtualDisplay> display = createDisplay(entry->config, problem);
    entry->live = display;
    entry->problem = problem;
    const QString name = entry->config.name;
    listChanged();
    if (display)
        openPreview(display);
    else
        setLastError(failureMessage(name, problem));
}

void DisplayManager::updateDisplay(const DisplayConfig& config, const QString& name, std::int64_t width,
                                   std::int64_t height, double refreshRate)
{
    ListedDisplay* entry = listed(config.id);
    if (!entry)
        return;
    setLastError(std::nullopt);

    const DisplayConfig current = entry->applying.value_or(entry->config);
    DisplayConfig next = current;
    if (const QString trimmed = trimmedName(name); !trimmed.isEmpty())
        next.name = trimmed;
    next.width = clampedWidth(width);
    next.height = clampedHeight(height);
    next.refreshRate = refreshRate;
    if (next == current)
        return;

    if (entry->applying) {
        // The delay already running makes it with these.
        entry->applying = next;
        listChanged();
        return;
    }
    if (!entry->live) {
        // Nothing runs that must end first: the new values are tried at once, and kept only when they
        // give a display.
        QString problem;
        std::shared_ptr<VirtualDisplay> display = createDisplay(next, problem);
        if (!display) {
            entry->problem = problem;
            listChanged();
            setLastError(failureMessage(next.name, problem));
            return;
        }
        *entry = {next, display, {}, {}};
        listChanged();
        openPreview(display);
        saveDisplays();
        return;
    }

    exitAllFullScreen();
    closePreviewQuietly(current.id);
    // Listed all along, so the list never shows it gone, and a save meanwhile keeps its old values.
    entry->live.reset();
    entry->applying = next;
    listChanged();

    postWhenNotCreating(recreateDelay, [self = QPointer<DisplayManager>(this), id = current.id] {
        if (self)
            self->recreateDisplay(id);
    });
}

void DisplayManager::recreateDisplay(const QUuid& id)
{
    // Removed meanwhile, or made again some other way: nothing is left to apply.
    ListedDisplay* entry = listed(id);
    if (!entry || !entry->applying || entry->live)
        return;
    const DisplayConfig config = *std::exchange(entry->applying, std::nullopt);
    QString problem;
    std::shared_ptr<VirtualDisplay> display = createDisplay(config, problem);
    const bool refused = !display;
    if (display) {
        entry->config = config;
        entry->problem.clear();
    } else {
        // The new values were refused: the display comes back as it was, and the list saved is the
        // one saved before the edit.
        display = createDisplay(entry->config, entry->problem);
    }
    entry->live = display;
    listChanged();
    if (refused)
        setLastError(failureMessage(config.name, problem));
    if (display)
        openPreview(display);
    saveDisplays();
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
    if (m_creating > 0) {
        whenNotCreating([self = QPointer<DisplayManager>(this), id] {
            if (self)
                self->removeDisplay(id);
        });
        return;
    }
    exitAllFullScreen();
    const bool hadPreview = preview(id) != nullptr;
    closePreviewQuietly(id);
    const QString frameKey = SettingsKeys::previewFrame(id);
    ListedDisplay* entry = listed(id);
    if (entry) {
        // One removal can be undone at a time: the one the user just made. Earlier ones are final.
        forgetRemoval();
        // After the preview has closed, which stores its frame once more.
        m_removal = Removal{entry->config,      static_cast<std::size_t>(entry - m_listed.data()),
                            hadPreview,         m_store->text(frameKey),
                            m_scheduler->now(), nullptr};
        m_removal->expiry = m_scheduler->postAfter(undoPeriod, [self = QPointer<DisplayManager>(this)] {
            if (self)
                self->forgetRemoval();
        });
        m_listed.erase(m_listed.begin() + static_cast<std::ptrdiff_t>(m_removal->index));
        listChanged();
    }
    // The saved list never holds a removed display: quitting now leaves it removed.
    m_store->remove(frameKey);
    saveDisplays();
    if (entry)
        emit undoableRemovalChanged();
}

std::optional<DisplayConfig> DisplayManager::undoableRemoval() const
{
    return m_removal ? std::optional(m_removal->config) : std::nullopt;
}

void DisplayManager::forgetRemoval()
{
    if (!m_removal)
        return;
    if (m_removal->expiry)
        m_removal->expiry->cancel();
    m_removal.reset();
    emit undoableRemovalChanged();
}

void DisplayManager::undoRemoval()
{
    if (!m_removal)
        return;
    const Removal removal = *m_removal;
    forgetRemoval();
    // A display made again at once may meet the server still taking the old one down, as an edit
    // would; the same wait applies.
    const auto waited =
        std::chrono::duration_cast<Scheduler::Duration>(m_scheduler->now() - removal.removedAt);
    if (waited >= recreateDelay) {
        restoreRemoved(removal);
        return;
    }
    postWhenNotCreating(recreateDelay - waited, [self = QPointer<DisplayManager>(this), removal] {
        if (self)
            self->restoreRemoved(removal);
    });
}

void DisplayManager::restoreRemoved(const Removal& removal)
{
    if (listed(removal.config.id))
        return;
    setLastError(std::nullopt);
    ListedDisplay entry{removal.config, nullptr, {}, {}};
    entry.live = createDisplay(entry.config, entry.problem);
    if (removal.frame)
        m_store->setText(SettingsKeys::previewFrame(entry.config.id), *removal.frame);
    const std::size_t at = std::min(removal.index, m_listed.size());
    m_listed.insert(m_listed.begin() + static_cast<std::ptrdiff_t>(at), entry);
    listChanged();
    if (!entry.live)
        setLastError(failureMessage(entry.config.name, entry.problem));
    else if (removal.hadPreview)
        openPreview(entry.live);
    saveDisplays();
}

void DisplayManager::copyFromMonitor(const MonitorProfile& profile)
{
    setLastError(std::nullopt);
    DisplayConfig config;
    config.id = QUuid::createUuid();
    config.name = profile.name;
    config.width = clampedWidth(profile.width);
    config.height = clampedHeight(profile.height);
    config.refreshRate = profile.refreshRate;
    config.serial = nextSerial();
    config.vendorID = profile.vendorID;
    config.productID = profile.productID;
    config.widthMM = profile.widthMM;
    config.heightMM = profile.heightMM;
    addDisplay(config);
    saveDisplays();
}

std::vector<MonitorProfile> DisplayManager::connectedMonitors() const
{
    if (!m_displayQueries)
        return {};
    const std::optional<std::vector<OnlineDisplay>> online = m_displayQueries->onlineDisplays();
    if (!online)
        return {};
    std::set<std::uint32_t> ownNumbers;
    for (const auto& display : displays())
        ownNumbers.insert(display->displayID());
    return MonitorProfiles::connectedMonitors(*online, ownNumbers);
}

QString DisplayManager::screenName(const QScreen* screen) const
{
    const std::optional<std::uint32_t> number = screenNumber(screen);
    if (number && m_displayQueries) {
        if (const auto online = m_displayQueries->onlineDisplays()) {
            for (const OnlineDisplay& display : *online) {
                if (display.number == *number && !display.screenName.isEmpty())
                    return display.screenName;
            }
        }
    }
    return screen->name();
}

std::optional<std::uint32_t> DisplayManager::screenNumber(const QScreen* screen) const
{
    if (!screen || !m_displayQueries)
        return std::nullopt;
    return m_displayQueries->screenNumber(screen->name());
}

void DisplayManager::openPreview(const std::shared_ptr<VirtualDisplay>& display)
{
    const QUuid id = display->config().id;
    emit previewRequested(id);
    if (PreviewWindowController* open = preview(id)) {
        open->show();
        return;
    }
    // Without capture services or a widget application (as in tests of the logic) no window opens.
    if (!m_captureContext || !m_pointerButtons || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    auto controller = std::make_unique<PreviewWindowController>(display, *m_captureContext, *m_store,
                                                                *m_pointerButtons, *m_screens);
    const QPointer<DisplayManager> self(this);
    controller->onClose = [self, id] {
        if (self)
            self->previewClosed(id);
    };
    controller->onUserResize = [self](PreviewWindowController& c) {
        if (self)
            self->propagateResize(c);
    };
    // The last step once more, from where the others began: the window manager's answers to the
    // steps before may come after the last request and leave a window one step behind.
    const QPointer<PreviewWindowController> resized = controller.get();
    connect(&controller->window(), &PreviewWindow::userResizeEnded, this, [self, resized] {
        if (!self || !resized)
            return;
        if (!self->m_resizeAnchors.empty())
            self->propagateResize(*resized, true);
        self->m_resizeAnchors.clear();
    });
    controller->onUserMove = [self](PreviewWindowController& c, double dx, double dy) {
        if (self)
            self->propagateMove(c, dx, dy);
    };
    controller->onBecameKey = [self](PreviewWindowController& c) {
        if (self)
            self->noteActivePreview(c);
    };
    controller->screenNumber = [self](const QScreen* screen) -> std::optional<std::uint32_t> {
        return self ? self->screenNumber(screen) : std::nullopt;
    };
    controller->screenName = [self](const QScreen* screen) {
        return self ? self->screenName(screen) : screen->name();
    };
    controller->setWindowHints(m_windowHints.get());
    if (m_previewsOnAllWorkspaces)
        controller->setOnAllWorkspaces(true);
    for (const QPointer<QAction>& action : m_previewWindowActions) {
        if (action)
            controller->window().addAction(action);
    }
    controller->previewView().setBorderVisible(m_showBorders);
    controller->previewView().updateBorder();
    PreviewWindowController& shown = *controller;
    m_previews.emplace(id, std::move(controller));
    shown.show();
}

void DisplayManager::resetAllPreviews()
{
    // Positions count every display, also those without an open preview.
    for (std::size_t i = 0; i < m_displays.size(); ++i) {
        if (PreviewWindowController* controller = preview(m_displays[i]->config().id))
            controller->resetToDefaultPlacement(static_cast<int>(i));
    }
    showMainWindow();
}

PreviewWindowController* DisplayManager::preview(const QUuid& id) const
{
    const auto it = m_previews.find(id);
    return it == m_previews.end() ? nullptr : it->second.get();
}

void DisplayManager::previewClosed(const QUuid& id)
{
    m_previews.erase(id);
}

void DisplayManager::noteActivePreview(const PreviewWindowController& controller)
{
    m_lastActivePreviewID = controller.display()->config().id;
}

void DisplayManager::showMainWindow()
{
    if (QWidget* window = findMainWindow()) {
        window->show();
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        window->raise();
        window->activateWindow();
    } else if (m_openMainWindow) {
        m_openMainWindow();
    }
    m_scheduler->post([self = QPointer<DisplayManager>(this)] {
        if (self)
            self->ensureMainWindowOnScreen();
    });
}

QWidget* DisplayManager::findMainWindow()
{
    // In the order the windows were made, which Qt's list of top-level widgets does not keep.
    std::vector<QWidget*> windows;
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        for (QWidget* widget : widgets) {
            if (widget->windowHandle() == window)
                windows.push_back(widget);
        }
    }
    QWidget* first = nullptr;
    for (QWidget* widget : windows) {
        // Menus, tool tips, panels and previews never serve as the main window.
        const Qt::WindowType type = widget->windowType();
        if (type != Qt::Window && type != Qt::Dialog)
            continue;
        if (qobject_cast<PreviewWindow*>(widget))
            continue;
        if (widget->objectName().startsWith(QLatin1String("main")))
            return widget;
        if (!first)
            first = widget;
    }
    return first;
}

void DisplayManager::exitAllFullScreen()
{
    for (const auto& [id, controller] : m_previews)
        controller->exitFullScreen();
    emit fullScreenExitRequested();
}

void DisplayManager::closePreviewQuietly(const QUuid& id)
{
    emit previewCloseRequested(id);
    const auto it = m_previews.find(id);
    if (it == m_previews.end())
        return;
    std::unique_ptr<PreviewWindowController> controller = std::move(it->second);
    m_previews.erase(it);
    // Without onClose the registry is not told again; the window still stores its frame and ends
    // its capture as it closes.
    controller->onClose = nullptr;
    controller->window().close();
}

void DisplayManager::setPreviewWindowActions(const QList<QAction*>& actions)
{
    for (const QPointer<QAction>& old : m_previewWindowActions) {
        for (const auto& [id, controller] : m_previews) {
            if (old)
                controller->window().removeAction(old);
        }
    }
    m_previewWindowActions.clear();
    for (QAction* action : actions)
        m_previewWindowActions.append(action);
    for (const auto& [id, controller] : m_previews)
        controller->window().addActions(actions);
}

std::vector<QPointer<PreviewWindowController>> DisplayManager::openPreviews() const
{
    std::vector<QPointer<PreviewWindowController>> open;
    open.reserve(m_previews.size());
    for (const auto& [id, controller] : m_previews)
        open.emplace_back(controller.get());
    return open;
}

void DisplayManager::ensureMainWindowOnScreen()
{
    QWidget* main = findMainWindow();
    if (!main)
        return;
    QList<const QScreen*> seen;
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (isSeenScreen(*screen))
            seen.append(screen);
    }
    if (seen.isEmpty())
        return;
    const QRect frame = main->frameGeometry();
    for (const QScreen* screen : seen) {
        const QRect shown = screen->availableGeometry() & frame;
        if (shown.width() >= mainWindowMinimumShown.width() &&
            shown.height() >= mainWindowMinimumShown.height())
            return;
    }
    // Not Qt's primary screen: without a monitor marked primary, that may be one of our displays.
    const QRectF first = seen.front()->availableGeometry();
    main->move(static_cast<int>(std::lround(first.center().x() - frame.width() * 0.5)),
               static_cast<int>(std::lround(first.center().y() - frame.height() * 0.5)));
}

bool DisplayManager::isSeenScreen(const QScreen& screen) const
{
    const std::optional<std::uint32_t> number = screenNumber(&screen);
    if (!number)
        return true;
    return std::none_of(m_displays.begin(), m_displays.end(),
                        [&](const auto& display) { return display->displayID() == *number; });
}

void DisplayManager::tilePreviews(std::optional<TileLayout> layout)
{
    if (layout)
        setTileLayout(*layout);
    // A copy: opening a preview must not disturb the walk.
    const std::vector<std::shared_ptr<VirtualDisplay>> displays = m_displays;
    if (displays.empty())
        return;
    const std::vector<QRect> screens = m_screens->availableGeometries();
    if (screens.empty())
        return;
    for (const auto& display : displays)
        openPreview(display);
    std::vector<PreviewWindowController*> tiled;
    std::vector<double> ratios;
    for (const auto& display : displays) {
        if (PreviewWindowController* controller = preview(display->config().id)) {
            tiled.push_back(controller);
            ratios.push_back(static_cast<double>(display->config().height) / display->config().width);
        }
    }
    if (tiled.empty())
        return;
    const QRectF area = TileGeometry::tilingArea(screens.front());
    if (m_tileKeepsSize) {
        tileKeepingSizes(tiled, area);
        return;
    }
    const std::vector<QRect> frames = TileGeometry::fittedFrames(m_tileLayout, ratios, area);
    m_isPropagatingResize = true;
    for (std::size_t j = 0; j < tiled.size(); ++j) {
        tiled[j]->exitFullScreen();
        tiled[j]->previewView().fitToWindow();
        tiled[j]->window().setFrame(frames[j]);
        tiled[j]->window().raise();
    }
    m_isPropagatingResize = false;
}

void DisplayManager::tileKeepingSizes(const std::vector<PreviewWindowController*>& controllers,
                                      const QRectF& area)
{
    if (controllers.empty())
        return;
    for (PreviewWindowController* controller : controllers) {
        controller->exitFullScreen();
        controller->previewView().fitToWindow();
    }
    std::vector<QSize> sizes;
    std::size_t anchor = controllers.size();
    for (std::size_t j = 0; j < controllers.size(); ++j) {
        sizes.push_back(controllers[j]->window().geometry().size());
        if (anchor == controllers.size() && m_lastActivePreviewID &&
            controllers[j]->display()->config().id == *m_lastActivePreviewID)
            anchor = j;
    }
    if (anchor == controllers.size())
        anchor = 0;
    const int columns = TileGeometry::keptSizeColumns(m_tileLayout, sizes, area.width());
    const std::vector<QPoint> corners =
        TileGeometry::keptSizeCorners(sizes, columns, anchor, controllers[anchor]->window().geometry());
    for (std::size_t j = 0; j < controllers.size(); ++j) {
        PreviewWindow& window = controllers[j]->window();
        window.setAllowsUnconstrainedFrame(true);
        window.setFrame(QRect(corners[j], sizes[j]));
        window.raise();
        window.setAllowsUnconstrainedFrame(false);
    }
}

void DisplayManager::propagateResize(PreviewWindowController& source, bool last)
{
    if (!m_linkSizes || m_isPropagatingResize)
        return;
    const QRect now = source.window().geometry();
    const int width = now.width();
    // The last step takes its anchors from the whole resize: a late answer of the window manager
    // can make one step look as if the other edge had moved.
    const QRect first = m_resizeAnchors.try_emplace(&source, now).first->second;
    const auto anchored = [](int startLow, int startHigh, int endLow, int endHigh, bool stepwise) {
        const int low = std::abs(endLow - startLow);
        const int high = std::abs(endHigh - startHigh);
        return low == high ? stepwise : low > high;
    };
    const bool right =
        last ? anchored(first.left(), first.right(), now.left(), now.right(), source.resizeAnchorsRight())
             : source.resizeAnchorsRight();
    const bool bottom =
        last ? anchored(first.top(), first.bottom(), now.top(), now.bottom(), source.resizeAnchorsBottom())
             : source.resizeAnchorsBottom();
    m_isPropagatingResize = true;
    for (const QPointer<PreviewWindowController>& other : openPreviews()) {
        if (!other || other == &source || other->isInFullScreen())
            continue;
        // Anchored where the window was when the resize began, not where the window manager last
        // said it is: its answers to earlier steps may still be on their way.
        const QRect frame =
            m_resizeAnchors.try_emplace(other.data(), other->window().geometry()).first->second;
        const DisplayConfig& config = other->display()->config();
        const int height =
            static_cast<int>(std::lround(static_cast<double>(config.height) / config.width * width));
        const int x = right ? frame.x() + frame.width() - width : frame.x();
        const int y = bottom ? frame.y() + frame.height() - height : frame.y();
        other->window().setFrame(QRect(x, y, width, height));
    }
    m_isPropagatingResize = false;
}

void DisplayManager::propagateMove(PreviewWindowController& source, double dx, double dy)
{
    if (!m_linkSizes || m_isPropagatingResize)
        return;
    const QPoint delta(static_cast<int>(std::lround(dx)), static_cast<int>(std::lround(dy)));
    m_isPropagatingResize = true;
    for (const QPointer<PreviewWindowController>& other : openPreviews()) {
        if (!other || other == &source || other->isInFullScreen())
            continue;
        PreviewWindow& window = other->window();
        window.setAllowsUnconstrainedFrame(true);
        window.setFrame(window.geometry().translated(delta));
        window.setAllowsUnconstrainedFrame(false);
    }
    m_isPropagatingResize = false;
}

void DisplayManager::handleScreenParametersChanged()
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (const QPointer<PreviewWindowController>& controller : openPreviews()) {
        if (!controller)
            continue;
        if (!controller->isInFullScreen()) {
            controller->ensureOnScreen();
            continue;
        }
        const QScreen* covered = nullptr;
        if (controller->fullScreenDisplayID) {
            for (const QScreen* screen : screens) {
                if (screenNumber(screen) == controller->fullScreenDisplayID) {
                    covered = screen;
                    break;
                }
            }
        }
        if (covered)
            controller->window().setFrame(covered->geometry());
        else
            controller->exitFullScreen();
    }
    ensureMainWindowOnScreen();
}

bool DisplayManager::handleEscapeKey()
{
    const std::vector<QPointer<PreviewWindowController>> open = openPreviews();
    const bool anyInFullScreen = std::any_of(open.begin(), open.end(), [](const auto& controller) {
        return controller && controller->isInFullScreen();
    });
    if (!anyInFullScreen)
        return false;
    for (const QPointer<PreviewWindowController>& controller : open) {
        if (controller)
            controller->exitFullScreen();
    }
    return true;
}

} // namespace lumbra
