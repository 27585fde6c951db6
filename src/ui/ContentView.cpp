#include "ui/ContentView.h"

#include "manager/DisplayManager.h"
#include "manager/ScreenChangeWatch.h"
#include "ui/CaptionLabel.h"
#include "ui/DisplayListArea.h"
#include "ui/Divider.h"
#include "ui/EditDisplaySheet.h"
#include "ui/NewDisplayForm.h"
#include "ui/NoticePanel.h"
#include "ui/PermissionBanner.h"
#include "ui/PreviewControls.h"
#include "ui/UndoBar.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace lumbra {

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
    m_form = new NewDisplayForm(manager, this);
    m_form->installEventFilter(this);
    stack->addWidget(m_form);
    // The list takes what height the window has beyond the rest.
    stack->addWidget(makeDisplaysGroup(), 1);
    m_undoBar = new UndoBar(this);
    connect(m_undoBar, &UndoBar::undoClicked, this, &ContentView::undoRemoval);
    stack->addWidget(m_undoBar);

    m_error = new CaptionLabel(QString(), this);
    m_error->setObjectName(QStringLiteral("error"));
    m_error->showAsProblem();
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

    m_rows->setTabNeighbours(&tileButton(), &m_undoBar->undoButton());
    connect(m_rows, &DisplayListView::editRequested, this, &ContentView::edit);
    connect(&manager, &DisplayManager::lastErrorChanged, this, &ContentView::updateError);
    connect(&manager, &DisplayManager::saveProblemChanged, this, &ContentView::updateNotices);
    connect(&manager, &DisplayManager::restoreNoticesChanged, this, &ContentView::updateNotices);
    connect(&manager, &DisplayManager::undoableRemovalChanged, this, &ContentView::updateUndoBar);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && isVisible())
            refreshFacts();
    });

    // The screen watch posts to the manager's scheduler, so it must not outlive the manager.
    connect(&manager, &QObject::destroyed, this, [this] { m_screenChanges.reset(); });

    m_rows->rebuild();
    updateError();
    updateNotices();
}

ContentView::~ContentView() = default;

QWidget* ContentView::makeDisplaysGroup()
{
    auto* group = new QGroupBox(tr("Displays"), this);
    auto* stack = new QVBoxLayout(group);
    stack->setContentsMargins(8, 8, 8, 8);
    stack->setSpacing(0);

    m_previewControls = new PreviewControls(*m_manager, group);
    stack->addWidget(m_previewControls);
    stack->addWidget(new Divider(group));

    m_list = new DisplayListArea(group);
    // Its rows' buttons take the focus; the area itself would be a Tab stop that shows nothing.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_rows = new DisplayListView(*m_manager, *m_list);
    stack->addWidget(m_list, 1);
    return group;
}

const std::vector<MonitorProfile>& ContentView::monitors() const
{
    return m_form->monitors();
}

DisplaySettingsFields& ContentView::fields() const
{
    return m_form->fields();
}

QToolButton& ContentView::tileButton() const
{
    return m_previewControls->tileButton();
}

QToolButton& ContentView::copyButton() const
{
    return m_form->copyButton();
}

void ContentView::undoRemoval()
{
    if (!m_manager)
        return;
    const std::optional<DisplayConfig> removed = m_manager->undoableRemoval();
    const bool focused = m_undoBar->undoButton().hasFocus();
    m_manager->undoRemoval();
    // The focus goes with the bar to the row that is back, when it is back at once.
    if (focused && removed)
        m_rows->focusRow(removed->id);
}

// Passes on no name when there is nothing to undo or the manager is gone.
void ContentView::updateUndoBar()
{
    const std::optional<DisplayConfig> removed = m_manager ? m_manager->undoableRemoval() : std::nullopt;
    m_undoBar->setRemovedName(removed ? std::optional(removed->name) : std::nullopt);
}

void ContentView::addBackendNote(const QString& sentence)
{
    const QString text = m_backend->text();
    m_backend->setText(text.isEmpty() ? sentence : text + u' ' + sentence);
}

// Joins only the parts that have text, so an empty one leaves no double space. The name is wrapped
// in a sentence; the limits and the reset shortcut are used as they come.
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
    // The conditional yields a temporary, as its branches differ in type; binding it to a const
    // reference keeps it alive until the function ends.
    const std::optional<QString>& error = m_manager ? m_manager->lastError() : std::nullopt;
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
}

void ContentView::updateNotices()
{
    if (!m_manager)
        return;
    const std::optional<QString>& problem = m_manager->saveProblem();
    // A problem becomes a list of one text, and no problem an empty list, so a past problem's text
    // is cleared by the same call.
    m_saveProblem->setTexts(problem ? QStringList{*problem} : QStringList());
    m_restoreNotices->setTexts(m_manager->restoreNotices());
}

void ContentView::add()
{
    m_form->add();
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
    if (QWidget* focused = focusWidget(); focused && m_form->isAncestorOf(focused))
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
    m_form->reloadMonitors();
}

void ContentView::refreshScreens()
{
    m_form->reloadMonitors();
    m_rows->refreshDetails();
}

void ContentView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_manager)
        return;
    refreshScreens();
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
            if (self)
                self->refreshScreens();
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
    else if (focused && m_form->isAncestorOf(focused) && !event->isAutoRepeat())
        m_form->addButton().click();
    else {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

bool ContentView::eventFilter(QObject* watched, QEvent* event)
{
    // Where the platform theme counts Return among the keys that press buttons (GNOME's does), a
    // group box keeps the press for its check box, even with none shown, and the form would never
    // pass Return on to keyPressEvent. Passed on unused, it travels up as on any other desktop.
    if (watched == m_form && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !m_form->isCheckable()) {
            event->ignore();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The next showEvent finds no watch, makes a new one and reloads the monitors, so changes missed
// in between are caught up.
void ContentView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The monitor list is only kept fresh while someone can see it.
    m_screenChanges.reset();
}

} // namespace lumbra
