/*
 * Keeps a tray icon and its menu in step with the manager's displays and with a stored visibility
 * setting. Each displaysChanged signal runs rebuild(), which empties and refills the same menu
 * with shared commands and one disabled line per display. Visibility goes through setShown(),
 * whether the change comes from the checkable action or from a caller.
 */
#include "ui/StatusIcon.h"

#include "manager/DisplayManager.h"
#include "model/SettingsKeys.h"
#include "model/ShownText.h"
#include "ui/AppCommands.h"
#include "ui/AppIcon.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>

namespace lumbra {

StatusIcon::StatusIcon(DisplayManager& manager, const AppCommands& commands, QObject* parent)
    : QObject(parent), m_manager(&manager), m_commands(commands), m_menu(std::make_unique<QMenu>()),
      m_shown(manager.store(), SettingsKeys::showStatusIcon, true)
{
    m_icon = new QSystemTrayIcon(AppIcon::icon(), this);
    m_icon->setToolTip(tr("Lumbra"));
    // The tray icon does not own the menu; m_menu does. The object must stay the same, which is
    // why rebuild() refills it rather than replacing it.
    m_icon->setContextMenu(m_menu.get());
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (m_manager && (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick))
            m_manager->showMainWindow();
    });

    m_showAction = new QAction(tr("Show Icon in the &Tray"), this);
    m_showAction->setCheckable(true);
    // Set before toggled is connected, so the stored value is not sent back through setShown().
    m_showAction->setChecked(m_shown.value());
    m_showAction->setVisible(trayAvailable());
    connect(m_showAction, &QAction::toggled, this, &StatusIcon::setShown);

    connect(&manager, &DisplayManager::displaysChanged, this, &StatusIcon::rebuild);
    rebuild();
    m_icon->setVisible(m_shown.value());
}

// Defined here because unique_ptr needs the complete QMenu to delete it, and the header only
// declares it.
StatusIcon::~StatusIcon() = default;

bool StatusIcon::trayAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void StatusIcon::setShown(bool shown)
{
    // Ends the loop: setChecked() below emits toggled, which calls this again, by then with the
    // value already stored.
    if (m_shown.value() == shown)
        return;
    m_shown.set(shown);
    m_showAction->setChecked(shown);
    m_icon->setVisible(shown);
}

QString StatusIcon::lineOf(const ListedDisplay& entry)
{
    // While new settings are being applied, their name and size are shown instead of the old ones.
    const DisplayConfig& config = entry.applying ? *entry.applying : entry.config;
    QString state;
    // The first match wins, so a live display reads as live even if it also has a problem
    // recorded.
    if (entry.live)
        state = tr("live");
    else if (entry.applying)
        state = tr("being made again");
    else if (!entry.problem.isEmpty())
        state = ShownText::visible(entry.problem);
    else
        state = tr("not live");
    QString line = tr("%1 — %2 × %3, %4")
                       .arg(ShownText::isolatedWhereNeeded(config.name))
                       .arg(config.width)
                       .arg(config.height)
                       .arg(state);
    // A menu item takes "&" for its mnemonic.
    return line.replace(u'&', QStringLiteral("&&"));
}

void StatusIcon::rebuild()
{
    // clear() deletes actions the menu owns, such as the display lines. Those from m_commands must
    // belong elsewhere, as they are added again below.
    m_menu->clear();
    m_menu->addAction(m_commands.showMainWindow());
    m_menu->addSeparator();
    if (m_manager) {
        for (const ListedDisplay& entry : m_manager->listedDisplays())
            m_menu->addAction(lineOf(entry))->setEnabled(false);
        // A disabled placeholder keeps the section from being empty.
        if (m_manager->listedDisplays().empty())
            m_menu->addAction(tr("No displays"))->setEnabled(false);
    }
    m_menu->addSeparator();
    m_menu->addAction(m_commands.resetAllPreviews());
    m_menu->addAction(m_commands.quit());
}

} // namespace lumbra
