/*
 * Builds one set of actions for the application's commands and hands the same objects to whichever
 * menus and windows want them. The constructor creates each action once and ties it to the display
 * manager, either through a handler that calls it or through a setting's getter, setter and change
 * signal. Menus are made on request around these shared actions, so a change to an action's text,
 * visibility or checked state shows in every menu that carries it.
 */
#include "ui/AppCommands.h"

#include "manager/DisplayManager.h"
#include "ui/SettingSwitch.h"
#include "ui/TileLayoutChoice.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

namespace lumbra {

AppCommands::AppCommands(DisplayManager& manager, QObject* parent) : QObject(parent), m_manager(&manager)
{
    m_showMainWindow = makeAction(tr("Show &Main Window"));
    m_showMainWindow->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    // The pointer is tested when the action fires, not when it is connected, and with no manager
    // the click does nothing. Passing this as the context drops the connection together with this
    // object.
    connect(m_showMainWindow, &QAction::triggered, this, [this] {
        if (m_manager)
            m_manager->showMainWindow();
    });

    // The combination in the title is the global hot key's; the item itself has no key.
    m_resetAllPreviews = makeAction(tr("&Reset All Previews (Ctrl+Alt+Super+Esc)"));
    connect(m_resetAllPreviews, &QAction::triggered, this, [this] {
        if (m_manager)
            m_manager->resetAllPreviews();
    });

    m_tilePreviews = makeAction(tr("&Tile Previews"));
    m_tilePreviews->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_T));
    connect(m_tilePreviews, &QAction::triggered, this, [this] {
        if (m_manager)
            m_manager->tilePreviews();
    });

    // Must be created before layoutActions() or makeWindowMenu() is called, since both dereference
    // it without a check.
    m_layouts = new TileLayoutChoice(manager, TileLayoutChoice::Look::TextOnly, this);

    m_keepCurrentSize = makeAction(tr("&Keep Current Size"));
    SettingSwitch::bind(*m_keepCurrentSize, manager, &DisplayManager::tileKeepsSize,
                        &DisplayManager::setTileKeepsSize, &DisplayManager::tileKeepsSizeChanged);

    // Only where the display server has spare outputs to offer; changing it recreates the displays.
    m_useSpareOutputs = makeAction(tr("Use &Spare Outputs"));
    SettingSwitch::bind(*m_useSpareOutputs, manager, &DisplayManager::usesSpareOutputs,
                        &DisplayManager::setUsesSpareOutputs, &DisplayManager::usesSpareOutputsChanged);
    // Asked once, here; hiding the action itself hides its entry in every menu it is added to.
    m_useSpareOutputs->setVisible(manager.offersSpareOutputs());
    m_useSpareOutputs->setToolTip(
        tr("Give each display an unused connector of the X server when one is free, "
           "so that every program and the pointer can use it"));

    m_previewsOnAllWorkspaces = makeAction(tr("Previews on All &Workspaces"));
    SettingSwitch::bind(*m_previewsOnAllWorkspaces, manager, &DisplayManager::previewsOnAllWorkspaces,
                        &DisplayManager::setPreviewsOnAllWorkspaces,
                        &DisplayManager::previewsOnAllWorkspacesChanged);
    m_previewsOnAllWorkspaces->setToolTip(tr("Show the previews on every workspace and keep them out of the "
                                             "task bar and the pager"));

    m_quit = makeAction(tr("&Quit"));
    m_quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    m_quit->setMenuRole(QAction::QuitRole);
    connect(m_quit, &QAction::triggered, this, [] { QCoreApplication::quit(); });
}

const QList<QAction*>& AppCommands::layoutActions() const
{
    return m_layouts->actions();
}

// The action is a child of this object, so it lives as long as the commands do, and menus that
// list it only borrow it.
QAction* AppCommands::makeAction(const QString& text)
{
    auto* action = new QAction(text, this);
    // Answered in any window that carries the action, not only in the focused one's menu bar.
    action->setShortcutContext(Qt::ApplicationShortcut);
    return action;
}

// Each call builds a new menu and submenu around the same actions. Deleting the menu leaves the
// actions intact, because addAction() takes no ownership; without a parent, the caller must delete
// the menu.
QMenu* AppCommands::makeWindowMenu(QWidget* parent) const
{
    auto* menu = new QMenu(tr("&Window"), parent);
    menu->addAction(m_showMainWindow);
    menu->addAction(m_resetAllPreviews);
    menu->addSeparator();
    menu->addAction(m_tilePreviews);
    QMenu* layouts = menu->addMenu(tr("Tile &Layout"));
    layouts->addActions(m_layouts->actions());
    layouts->addSeparator();
    layouts->addAction(m_keepCurrentSize);
    menu->addSeparator();
    menu->addAction(m_previewsOnAllWorkspaces);
    return menu;
}

// Qt fires an action's shortcut only while the action is attached to a widget, so a window without
// these menus needs these added to it. The list matches the setShortcut() calls in the
// constructor: Ctrl+0, Ctrl+Alt+T and Ctrl+Q. An action given a key there belongs here too.
QList<QAction*> AppCommands::keyedActions() const
{
    return {m_showMainWindow, m_tilePreviews, m_quit};
}

} // namespace lumbra
