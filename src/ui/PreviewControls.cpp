/*
 * Lays out a row of two check boxes and a split tile button, all working on one DisplayManager.
 * The check boxes and Keep Current Size are tied to its settings through SettingSwitch, which
 * carries changes both ways. The tile button has no state of its own: updateTileButton() reads its
 * icon and enabled state back from the manager after each relevant signal.
 */
#include "ui/PreviewControls.h"

#include "manager/DisplayManager.h"
#include "ui/SettingSwitch.h"
#include "ui/SymbolIcons.h"
#include "ui/TileLayoutChoice.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

namespace lumbra {

PreviewControls::PreviewControls(DisplayManager& manager, QWidget* parent)
    : QWidget(parent), m_manager(&manager)
{
    auto* controls = new QHBoxLayout(this);
    controls->setContentsMargins(0, 0, 0, 8);
    // The check boxes' own margins part them; the style's spacing would push them apart.
    controls->setSpacing(0);
    m_link = new QCheckBox(tr("&Link Previews"), this);
    m_link->setToolTip(tr("Resizing or moving one preview does the same to the others"));
    // bind() sets the box from the manager before it connects, so building the row changes no
    // setting.
    SettingSwitch::bind(*m_link, manager, &DisplayManager::linkSizes, &DisplayManager::setLinkSizes,
                        &DisplayManager::linkSizesChanged);
    m_borders = new QCheckBox(tr("&Borders"), this);
    m_borders->setToolTip(
        tr("Draw a thin border around each preview so black images are easy to tell apart"));
    SettingSwitch::bind(*m_borders, manager, &DisplayManager::showBorders, &DisplayManager::setShowBorders,
                        &DisplayManager::showBordersChanged);

    m_tileButton = new QToolButton(this);
    m_tileButton->setObjectName(QStringLiteral("tile"));
    m_tileButton->setText(tr("&Tile Previews"));
    m_tileButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The button's main part emits clicked and tiles at once; only the arrow opens the menu.
    m_tileButton->setPopupMode(QToolButton::MenuButtonPopup);
    m_tileButton->setToolTip(
        tr("Click to tile with the last layout (Ctrl+Alt+T). Use the arrow to choose a layout."));
    m_tileMenu = new QMenu(m_tileButton);
    m_tileButton->setMenu(m_tileMenu);
    // The manager is held by a QPointer, so a click after its destruction does nothing.
    connect(m_tileButton, &QToolButton::clicked, this, [this] {
        if (m_manager)
            m_manager->tilePreviews();
    });
    // Needs m_tileMenu to exist already, as both the actions and their owner are attached to it.
    fillTileMenu();

    controls->addWidget(m_link, 0, Qt::AlignVCenter);
    controls->addWidget(m_borders, 0, Qt::AlignVCenter);
    controls->addStretch(1);
    controls->addWidget(m_tileButton, 0, Qt::AlignVCenter);

    // One slot serves both signals: the display list decides whether the button is enabled, the
    // layout decides its icon.
    connect(&manager, &DisplayManager::displaysChanged, this, &PreviewControls::updateTileButton);
    connect(&manager, &DisplayManager::tileLayoutChanged, this, &PreviewControls::updateTileButton);
    updateTileButton();
}

void PreviewControls::fillTileMenu()
{
    // The same choice as the Window menu's, with each layout's symbol beside it.
    const auto* layouts = new TileLayoutChoice(*m_manager, TileLayoutChoice::Look::WithSymbols, m_tileMenu);
    // addActions() takes no ownership; the actions live as long as the choice object, which is a
    // child of this menu.
    m_tileMenu->addActions(layouts->actions());
    m_tileMenu->addSeparator();
    // Stands outside the layouts' exclusive group, so it toggles without unchecking the chosen
    // layout.
    QAction* keep = m_tileMenu->addAction(tr("Keep Current Size"));
    SettingSwitch::bind(*keep, *m_manager, &DisplayManager::tileKeepsSize, &DisplayManager::setTileKeepsSize,
                        &DisplayManager::tileKeepsSizeChanged);
}

void PreviewControls::updateTileButton()
{
    if (!m_manager)
        return;
    const TileLayout current = m_manager->tileLayout();
    m_tileButton->setIcon(SymbolIcons::icon(SymbolIcons::tileLayoutSymbol(current)));
    // Disabling the button shuts its arrow too, so with no displays the layouts and Keep Current
    // Size cannot be reached from here.
    m_tileButton->setEnabled(!m_manager->displays().empty());
}

} // namespace lumbra
