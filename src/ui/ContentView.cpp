#include "ui/ContentView.h"

#include "manager/DisplayManager.h"
#include "manager/ScreenChangeWatch.h"
#include "ui/CaptionLabel.h"
#include "ui/DisplayListArea.h"
#include "ui/DisplayRow.h"
#include "ui/DisplaySettingsRules.h"
#include "ui/EditDisplaySheet.h"
#include "ui/NoticePanel.h"
#include "ui/PermissionBanner.h"
#include "ui/SymbolIcons.h"
#include "ui/UndoBar.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace lumbra {

namespace {

QFrame* makeDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("divider"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Each row asks again where its display is: the screens were rearranged, or it was moved.
void refreshRowDetails(QLayout& rows)
{
    for (int i = 0; i < rows.count(); ++i) {
        if (auto* row = qobject_cast<DisplayRow*>(rows.itemAt(i)->widget()))
            row->refreshDetails();
    }
}

// The form's starting values: the 1920 × 1080 preset at 60 Hz, a custom size kept in reserve.
DisplaySettingsFields::Values startingValues()
{
    return DisplaySettingsFields::Values{QString(), 1, 3840, 1080, 60};
}

} // namespace

ContentView::ContentView(DisplayManager& manager, QWidget* parent) : QWidget(parent), m_manager(&manager)
{
    const CaptureAccess access = readCaptureAccess();
    m_hasCapturePermission = access.granted;

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(16);
    // Wider is fine, narrower would cut the form.
    setMinimumWidth(contentWidth);

    m_banner = new PermissionBanner(this);
    m_banner->showAccess(access);
    m_banner->setVisible(!m_hasCapturePermission);
    connect(m_banner, &PermissionBanner::restartRequested, this, &ContentView::restartRequested);
    stack->addWidget(m_banner);
    m_saveProblem = new NoticePanel(false, this);
    m_saveProblem->setObjectName(QStringLiteral("saveProblem"));
    stack->addWidget(m_saveProblem);
    m_restoreNotices = new NoticePanel(true, this);
    m_restoreNotices->setObjectName(QStringLiteral("restoreNotices"));
    connect(m_restoreNotices, &NoticePanel::dismissed, this, [this] {
        if (m_manager)
            m_manager->dismissRestoreNotices();
    });
    stack->addWidget(m_restoreNotices);
    stack->addWidget(makeNewDisplayGroup());
    // The list takes what height the window has beyond the rest.
    stack->addWidget(makeDisplaysGroup(), 1);
    m_undoBar = new UndoBar(this);
    connect(m_undoBar, &UndoBar::undoClicked, this, &ContentView::undoRemoval);
    stack->addWidget(m_undoBar);

    m_error = new CaptionLabel(QString(), this);
    m_error->setObjectName(QStringLiteral("error"));
    m_error->setForegroundRole(QPalette::WindowText);
    QPalette red = m_error->palette();
    red.setColor(QPalette::WindowText, QColor(215, 0, 21));
    m_error->setPalette(red);
    // The reason is worth keeping: it can be selected and copied.
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    stack->addWidget(m_error);

    stack->addWidget(
        new CaptionLabel(tr("If a full-screen preview gets stuck, press Esc, or Ctrl+Alt+Super+Esc from any "
                            "app to reset all previews."),
                         this));
    // Only where displays are made: elsewhere neither sentence would be true.
    if (const QString placement = manager.backendDescription().placement; !placement.isEmpty()) {
        auto* lifetime = new CaptionLabel(
            placement + u' ' +
                tr("Lumbra displays disappear when you quit the app and are restored on next launch."),
            this);
        lifetime->setObjectName(QStringLiteral("placement"));
        stack->addWidget(lifetime);
    }
    m_backend = new CaptionLabel(backendText(manager.backendDescription()), this);
    m_backend->setObjectName(QStringLiteral("backend"));
    stack->addWidget(m_backend);

    connect(&manager, &DisplayManager::displaysChanged, this, [this] {
        rebuildRows();
        updateTileButton();
        if (m_manager)
            m_fields->setNamePlaceholder(m_manager->defaultDisplayName());
    });
    connect(&manager, &DisplayManager::lastErrorChanged, this, &ContentView::updateError);
    connect(&manager, &DisplayManager::saveProblemChanged, this, &ContentView::updateNotices);
    connect(&manager, &DisplayManager::restoreNoticesChanged, this, &ContentView::updateNotices);
    connect(&manager, &DisplayManager::tileLayoutChanged, this, &ContentView::updateTileButton);
    connect(&manager, &DisplayManager::undoableRemovalChanged, this, &ContentView::updateUndoBar);
    connect(&manager, &DisplayManager::linkSizesChanged, m_link, &QCheckBox::setChecked);
    connect(&manager, &DisplayManager::showBordersChanged, m_borders, &QCheckBox::setChecked);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && isVisible())
            refreshFacts();
    });

    // The screen watch posts to the manager's scheduler, so it must not outlive the manager.
    connect(&manager, &QObject::destroyed, this, [this] { m_screenChanges.reset(); });

    rebuildRows();
    updateError();
    updateNotices();
    updateTileButton();
}

ContentView::~ContentView() = default;

QWidget* ContentView::makeNewDisplayGroup()
{
    auto* group = new QGroupBox(tr("New Lumbra Display"), this);
    m_newDisplayGroup = group;
    auto* stack = new QVBoxLayout(group);
    stack->setContentsMargins(8, 8, 8, 8);
    stack->setSpacing(10);

    m_fields = new DisplaySettingsFields(startingValues(), m_manager->defaultDisplayName(), group);
    m_fields->setIdentityUnused(m_manager->backendDescription().ignoresIdentity);
    stack->addWidget(m_fields);

    auto* row = new QHBoxLayout;
    m_copyButton = new QToolButton(group);
    m_copyButton->setText(tr("Copy from &Monitor"));
    m_copyButton->setIcon(SymbolIcons::icon(QStringLiteral("display.2")));
    m_copyButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_copyButton->setPopupMode(QToolButton::InstantPopup);
    m_copyButton->setToolTip(
        tr("Create a Lumbra display with the same name, IDs and native resolution as a connected monitor"));
    m_monitorMenu = new QMenu(m_copyButton);
    m_copyButton->setMenu(m_monitorMenu);
    fillMonitorMenu();

    m_addButton = new QPushButton(tr("&Add"), group);
    m_addButton->setObjectName(QStringLiteral("add"));
    m_addButton->setDefault(true);
    connect(m_addButton, &QPushButton::clicked, this, &ContentView::add);
    row->addWidget(m_copyButton, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_addButton, 0, Qt::AlignVCenter);
    stack->addLayout(row);
    return group;
}

QWidget* ContentView::makeDisplaysGroup()
{
    auto* group = new QGroupBox(tr("Displays"), this);
    auto* stack = new QVBoxLayout(group);
    stack->setContentsMargins(8, 8, 8, 8);
    stack->setSpacing(0);

    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(0, 0, 0, 8);
    m_link = new QCheckBox(tr("&Link Previews"), group);
    m_link->setToolTip(tr("Resizing or moving one preview does the same to the others"));
    m_link->setChecked(m_manager->linkSizes());
    m_borders = new QCheckBox(tr("&Borders"), group);
    m_borders->setToolTip(
        tr("Draw a thin border around each preview so black images are easy to tell apart"));
    m_borders->setChecked(m_manager->showBorders());
    connect(m_link, &QCheckBox::toggled, this, [this](bool on) {
        if (m_manager && m_manager->linkSizes() != on)
            m_manager->setLinkSizes(on);
    });
    connect(m_borders, &QCheckBox::toggled, this, [this](bool on) {
        if (m_manager && m_manager->showBorders() != on)
            m_manager->setShowBorders(on);
    });

    m_tileButton = new QToolButton(group);
    m_tileButton->setObjectName(QStringLiteral("tile"));
    m_tileButton->setText(tr("&Tile Previews"));
    m_tileButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_tileButton->setPopupMode(QToolButton::MenuButtonPopup);
    m_tileButton->setToolTip(
        tr("Click to tile with the last layout (Ctrl+Alt+T). Use the arrow to choose a layout."));
    m_tileMenu = new QMenu(m_tileButton);
    m_tileButton->setMenu(m_tileMenu);
    connect(m_tileButton, &QToolButton::clicked, this, [this] {
        if (m_manager)
            m_manager->tilePreviews();
    });
    fillTileMenu();

    controls->addWidget(m_link, 0, Qt::AlignVCenter);
    controls->addWidget(m_borders, 0, Qt::AlignVCenter);
    controls->addStretch(1);
    controls->addWidget(m_tileButton, 0, Qt::AlignVCenter);
    stack->addLayout(controls);
    stack->addWidget(makeDivider(group));

    m_list = new DisplayListArea(group);
    // Its rows' buttons take the focus; the area itself would be a Tab stop that shows nothing.
    m_list->setFocusPolicy(Qt::NoFocus);
    auto* rows = new QWidget(m_list);
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    // Rows keep their natural height at the top; spare room stays below them.
    m_rows->setAlignment(Qt::AlignTop);
    m_list->setWidget(rows);
    stack->addWidget(m_list, 1);
    return group;
}

void ContentView::fillMonitorMenu()
{
    m_monitorMenu->clear();
    if (m_monitors.empty()) {
        QAction* none = m_monitorMenu->addAction(tr("No other monitors connected"));
        none->setEnabled(false);
        return;
    }
    for (const MonitorProfile& profile : m_monitors) {
        // The name comes from the monitor: one substitution, so a "%1" in it stays text, and its
        // ampersands doubled, so none becomes a keyboard accelerator.
        const QString label = tr("%1 — %2 × %3 @ %4")
                                  .arg(QString(profile.name).replace(QLatin1Char('&'), QStringLiteral("&&")),
                                       QString::number(profile.width), QString::number(profile.height),
                                       DisplaySettingsRules::formatRefreshRate(profile.refreshRate));
        m_monitorMenu->addAction(label, this, [this, profile] {
            if (m_manager)
                m_manager->copyFromMonitor(profile);
        });
    }
}

void ContentView::reloadMonitors()
{
    if (m_manager)
        m_monitors = m_manager->connectedMonitors();
    fillMonitorMenu();
}

void ContentView::fillTileMenu()
{
    // The layout in use is marked (updateTileButton keeps the mark).
    auto* layouts = new QActionGroup(m_tileMenu);
    for (TileLayout layout : allTileLayouts) {
        QAction* action = m_tileMenu->addAction(SymbolIcons::icon(SymbolIcons::tileLayoutSymbol(layout)),
                                                title(layout), this, [this, layout] {
                                                    if (m_manager)
                                                        m_manager->tilePreviews(layout);
                                                });
        action->setCheckable(true);
        layouts->addAction(action);
        m_layoutActions.push_back(action);
    }
    m_tileMenu->addSeparator();
    QAction* keep = m_tileMenu->addAction(tr("Keep Current Size"));
    keep->setCheckable(true);
    keep->setChecked(m_manager->tileKeepsSize());
    connect(keep, &QAction::toggled, this, [this](bool on) {
        if (m_manager && m_manager->tileKeepsSize() != on)
            m_manager->setTileKeepsSize(on);
    });
    connect(m_manager, &DisplayManager::tileKeepsSizeChanged, keep, &QAction::setChecked);
}

void ContentView::rebuildRows()
{
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    if (!m_manager)
        return;
    const auto& displays = m_manager->listedDisplays();
    if (displays.empty()) {
        auto* empty = new QLabel(tr("No displays yet"));
        empty->setObjectName(QStringLiteral("empty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setMinimumHeight(60);
        empty->setForegroundRole(QPalette::PlaceholderText);
        m_rows->addWidget(empty);
        return;
    }
    // Rows for every live display, but not for thousands that could not be created: each row is a
    // handful of widgets, and the list would grow past any screen.
    std::vector<const DisplayManager::ListedDisplay*> shown;
    std::size_t hidden = 0;
    std::size_t unavailableShown = 0;
    for (const DisplayManager::ListedDisplay& entry : displays) {
        const bool unavailable = !entry.live && !entry.applying;
        if (unavailable && unavailableShown == maximumUnavailableRows)
            ++hidden;
        else
            shown.push_back(&entry);
        if (unavailable && unavailableShown < maximumUnavailableRows)
            ++unavailableShown;
    }
    const QUuid lastID = shown.back()->config.id;
    QWidget* previous = m_tileButton;
    for (const DisplayManager::ListedDisplay* shownEntry : shown) {
        const DisplayManager::ListedDisplay& entry = *shownEntry;
        const DisplayConfig config = entry.config;
        auto* row = entry.applying ? DisplayRow::applying(*entry.applying)
                    : entry.live   ? new DisplayRow(entry.live)
                                   : new DisplayRow(config, entry.problem);
        const std::weak_ptr<VirtualDisplay> weak = entry.live;
        connect(row, &DisplayRow::previewClicked, this, [this, weak] {
            if (const auto shown = weak.lock(); shown && m_manager)
                m_manager->openPreview(shown);
        });
        // By id: the manager's list may change before the click is handled.
        connect(row, &DisplayRow::retryClicked, this, [this, id = config.id] {
            if (m_manager)
                m_manager->retryDisplay(id);
        });
        connect(row, &DisplayRow::editClicked, this, [this, config] { edit(config); });
        connect(row, &DisplayRow::removeClicked, this, [this, row] { removeRow(row); });
        connect(row, &DisplayRow::stepRequested, this, [this, row](int step) { stepFrom(row, step); });
        m_rows->addWidget(row);
        // The rows are made after the controls above and the bar below; Tab goes through them in
        // the order they are shown.
        for (QAbstractButton* button : row->buttons()) {
            QWidget::setTabOrder(previous, button);
            previous = button;
        }
        if (config.id != lastID)
            m_rows->addWidget(makeDivider(nullptr));
    }
    QWidget::setTabOrder(previous, &m_undoBar->undoButton());
    if (hidden > 0) {
        auto* more =
            new CaptionLabel(tr("%1 more saved displays could not be created either. They are kept and "
                                "saved, and listed here as the ones above are removed.")
                                 .arg(hidden));
        more->setObjectName(QStringLiteral("moreUnavailable"));
        m_rows->addWidget(more);
    }
}

QList<DisplayRow*> ContentView::rows() const
{
    QList<DisplayRow*> found;
    for (int i = 0; i < m_rows->count(); ++i) {
        if (auto* row = qobject_cast<DisplayRow*>(m_rows->itemAt(i)->widget()))
            found.append(row);
    }
    return found;
}

void ContentView::removeRow(DisplayRow* row)
{
    if (!m_manager)
        return;
    const bool focused = row->hasFocusWithin();
    const int place = static_cast<int>(rows().indexOf(row));
    const int button = std::max(0, row->focusedButton());
    // The list is rebuilt within: row is gone from it, though not yet deleted.
    m_manager->removeDisplay(row->id());
    if (!focused)
        return;
    const QList<DisplayRow*> left = rows();
    if (left.isEmpty())
        m_undoBar->undoButton().setFocus(Qt::OtherFocusReason);
    else
        focusRowButton(left[std::min(place, static_cast<int>(left.size()) - 1)], button);
}

void ContentView::focusRowButton(DisplayRow* row, int button)
{
    row->buttons()[button]->setFocus(Qt::OtherFocusReason);
    m_list->ensureWidgetVisible(row, 0, 0);
}

void ContentView::stepFrom(DisplayRow* row, int step)
{
    const QList<DisplayRow*> all = rows();
    const qsizetype to = all.indexOf(row) + step;
    if (to < 0 || to >= all.size())
        return;
    focusRowButton(all[to], std::max(0, row->focusedButton()));
}

void ContentView::undoRemoval()
{
    if (!m_manager)
        return;
    const std::optional<DisplayConfig> removed = m_manager->undoableRemoval();
    const bool focused = m_undoBar->undoButton().hasFocus();
    m_manager->undoRemoval();
    // The focus goes with the bar to the row that is back, when it is back at once.
    for (DisplayRow* row : rows()) {
        if (focused && removed && row->id() == removed->id)
            focusRowButton(row, 0);
    }
}

void ContentView::updateUndoBar()
{
    const std::optional<DisplayConfig> removed = m_manager ? m_manager->undoableRemoval() : std::nullopt;
    m_undoBar->setRemovedName(removed ? std::optional(removed->name) : std::nullopt);
}

QString ContentView::backendText(const BackendDescription& description)
{
    QStringList sentences;
    if (!description.name.isEmpty())
        sentences << tr("Displays: %1.").arg(description.name);
    for (const QString& sentence : {description.limits, description.resetShortcut}) {
        if (!sentence.isEmpty())
            sentences << sentence;
    }
    return sentences.join(u' ');
}

void ContentView::updateError()
{
    const std::optional<QString>& error = m_manager ? m_manager->lastError() : std::nullopt;
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
}

void ContentView::updateNotices()
{
    if (!m_manager)
        return;
    const std::optional<QString>& problem = m_manager->saveProblem();
    m_saveProblem->setTexts(problem ? QStringList{*problem} : QStringList());
    m_restoreNotices->setTexts(m_manager->restoreNotices());
}

void ContentView::updateTileButton()
{
    if (!m_manager)
        return;
    const TileLayout current = m_manager->tileLayout();
    m_tileButton->setIcon(SymbolIcons::icon(SymbolIcons::tileLayoutSymbol(current)));
    for (std::size_t i = 0; i < m_layoutActions.size(); ++i)
        m_layoutActions[i]->setChecked(allTileLayouts[i] == current);
    m_tileButton->setEnabled(!m_manager->displays().empty());
}

void ContentView::add()
{
    if (!m_manager)
        return;
    // The form already says why; the name stays to be corrected.
    if (m_fields->nameProblem()) {
        m_fields->focusName();
        return;
    }
    const DisplaySettingsFields::Values values = m_fields->values();
    const QSize size = m_fields->resolvedSize();
    m_manager->addNewDisplay(values.name, size.width(), size.height(), values.refreshRate);
    DisplaySettingsFields::Values next = values;
    next.name.clear();
    m_fields->setValues(next);
}

void ContentView::edit(const DisplayConfig& config)
{
    if (m_editSheet)
        m_editSheet->close();
    const QPointer<DisplayManager> manager = m_manager;
    auto* sheet = new EditDisplaySheet(
        config,
        [manager, config](const QString& name, std::int64_t w, std::int64_t h, double rate) {
            if (manager)
                manager->updateDisplay(config, name, w, h, rate);
        },
        window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    if (m_manager)
        sheet->fields().setIdentityUnused(m_manager->backendDescription().ignoresIdentity);
    m_editSheet = sheet;
    // Off the form, so that the focus the sheet gives back on closing is not where Return adds.
    if (QWidget* focused = focusWidget(); focused && m_newDisplayGroup->isAncestorOf(focused))
        m_list->setFocus(Qt::OtherFocusReason);
    sheet->open();
}

CaptureAccess ContentView::readCaptureAccess() const
{
    CaptureContext* context = m_manager ? m_manager->captureContext() : nullptr;
    // Without a capture service there is nothing to ask permission for.
    return context ? context->captureService.preflightAccess() : CaptureAccess{};
}

void ContentView::refreshFacts()
{
    const CaptureAccess access = readCaptureAccess();
    m_hasCapturePermission = access.granted;
    m_banner->showAccess(access);
    m_banner->setVisible(!m_hasCapturePermission);
    reloadMonitors();
}

void ContentView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_manager)
        return;
    reloadMonitors();
    refreshRowDetails(*m_rows);
    const QPointer<QWidget> shownWindow = window();
    m_manager->setOpenMainWindow([shownWindow] {
        if (shownWindow)
            shownWindow->show();
    });
    const QPointer<DisplayManager> manager = m_manager;
    m_manager->scheduler().post([manager] {
        if (manager)
            manager->ensureMainWindowOnScreen();
    });
    if (!m_screenChanges) {
        const QPointer<ContentView> self(this);
        m_screenChanges = std::make_unique<ScreenChangeWatch>(m_manager->scheduler(), [self] {
            if (!self)
                return;
            self->reloadMonitors();
            refreshRowDetails(*self->m_rows);
        });
    }
}

void ContentView::keyPressEvent(QKeyEvent* event)
{
    // Return is the Add button's, as a default button's in a dialog: it reaches here only when the
    // focused control left it unused (a list choosing an item keeps it), and never while a modal
    // window blocks this one. A focused button takes it for itself.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Elsewhere (the list, the switches) it adds nothing: a Return meant for a sheet that has just
    // closed must not make a display.
    QWidget* focused = focusWidget();
    if (auto* button = qobject_cast<QAbstractButton*>(focused);
        button && (qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button)))
        button->click();
    else if (focused && m_newDisplayGroup->isAncestorOf(focused) && !event->isAutoRepeat())
        m_addButton->click();
    else {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void ContentView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The monitor list is only kept fresh while someone can see it.
    m_screenChanges.reset();
}

} // namespace lumbra
