#include "ui/NewDisplayForm.h"

#include "manager/DisplayManager.h"
#include "manager/NewDisplayValues.h"
#include "ui/SymbolIcons.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace lumbra {

namespace {

// The form's starting values: the 1920 × 1080 preset at 60 Hz, a custom size kept in reserve.
DisplaySettingsFields::Values startingValues()
{
    return DisplaySettingsFields::Values{QString(), 1, 3840, 1080, 60};
}

} // namespace

NewDisplayForm::NewDisplayForm(DisplayManager& manager, QWidget* parent)
    : QGroupBox(tr("New Lumbra Display"), parent), m_manager(&manager)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(8, 8, 8, 8);
    stack->setSpacing(10);

    m_fields = new DisplaySettingsFields(startingValues(), manager.defaultDisplayName(), this);
    m_fields->setIdentityUnused(manager.backendDescription().ignoresIdentity);
    stack->addWidget(m_fields);

    auto* row = new QHBoxLayout;
    m_copyButton = new QToolButton(this);
    m_copyButton->setText(tr("Copy from &Monitor"));
    m_copyButton->setIcon(SymbolIcons::icon(QStringLiteral("display.2")));
    m_copyButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_copyButton->setPopupMode(QToolButton::InstantPopup);
    m_copyButton->setToolTip(
        tr("Create a Lumbra display with the same name, IDs and native resolution as a connected monitor"));
    m_monitorMenu = new QMenu(m_copyButton);
    m_copyButton->setMenu(m_monitorMenu);
    fillMonitorMenu();

    m_addButton = new QPushButton(tr("&Add"), this);
    m_addButton->setObjectName(QStringLiteral("add"));
    m_addButton->setDefault(true);
    connect(m_addButton, &QPushButton::clicked, this, &NewDisplayForm::add);
    row->addWidget(m_copyButton, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_addButton, 0, Qt::AlignVCenter);
    stack->addLayout(row);

    // An empty name becomes the next free default, which changes with the list.
    connect(&manager, &DisplayManager::displaysChanged, this, [this] {
        if (m_manager)
            m_fields->setNamePlaceholder(m_manager->defaultDisplayName());
    });
}

void NewDisplayForm::add()
{
    if (!m_manager)
        return;
    const std::optional<DisplaySettingsFields::Request> request = m_fields->submit();
    if (!request)
        return;
    // The other values stay for the next display; a custom size as it was made, so the fields
    // never show a size that the display does not have.
    DisplaySettingsFields::Values next = m_fields->values();
    next.name.clear();
    if (next.presetIndex == DisplaySettingsRules::customPresetIndex) {
        next.customWidth = static_cast<int>(NewDisplayValues::clampedWidth(request->size.width()));
        next.customHeight = static_cast<int>(NewDisplayValues::clampedHeight(request->size.height()));
    }
    m_manager->addNewDisplay(request->name, request->size.width(), request->size.height(),
                             request->refreshRate);
    m_fields->setValues(next);
}

void NewDisplayForm::reloadMonitors()
{
    if (m_manager)
        m_monitors = m_manager->connectedMonitors();
    fillMonitorMenu();
}

void NewDisplayForm::fillMonitorMenu()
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

} // namespace lumbra
