/*
 * Offers every tile layout as a checkable action, for any menu to show. Choosing one asks the
 * manager to tile with it, and the manager's tileLayoutChanged signal moves the check mark through
 * mark().
 */
#include "ui/TileLayoutChoice.h"

#include "manager/DisplayManager.h"
#include "model/TileLayout.h"
#include "ui/SymbolIcons.h"

#include <QAction>
#include <QActionGroup>

namespace lumbra {

TileLayoutChoice::TileLayoutChoice(DisplayManager& manager, Look look, QObject* parent)
    : QObject(parent), m_manager(&manager)
{
    auto* group = new QActionGroup(this);
    for (TileLayout layout : allTileLayouts) {
        auto* action = new QAction(title(layout), this);
        if (look == Look::WithSymbols)
            action->setIcon(SymbolIcons::icon(SymbolIcons::tileLayoutSymbol(layout)));
        action->setCheckable(true);
        group->addAction(action);
        // Uses triggered, not toggled: mark() can then set checks without tiling, and choosing the
        // current layout tiles again.
        connect(action, &QAction::triggered, this, [this, layout] {
            if (m_manager)
                m_manager->tilePreviews(layout);
        });
        m_actions.append(action);
    }
    mark(manager.tileLayout());
    connect(&manager, &DisplayManager::tileLayoutChanged, this, &TileLayoutChoice::mark);
}

// Relies on m_actions having been filled in the order of allTileLayouts, so that one index serves
// both.
void TileLayoutChoice::mark(TileLayout current)
{
    for (qsizetype i = 0; i < m_actions.size(); ++i)
        m_actions[i]->setChecked(allTileLayouts[std::size_t(i)] == current);
}

} // namespace lumbra
