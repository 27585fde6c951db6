#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;

namespace lumbra {

class DisplayManager;
enum class TileLayout;

/// The tiling layouts as checkable items: choosing one tiles the previews with it, and the one
/// the manager tiles with is marked. The Window menu and the page's Tile Previews menu each carry
/// a set of their own.
class TileLayoutChoice final : public QObject {
    Q_OBJECT

public:
    enum class Look { TextOnly, WithSymbols };

    TileLayoutChoice(DisplayManager& manager, Look look, QObject* parent);

    /// One item a layout, in the order of allTileLayouts.
    const QList<QAction*>& actions() const { return m_actions; }

private:
    void mark(TileLayout current);

    QPointer<DisplayManager> m_manager;
    QList<QAction*> m_actions;
};

} // namespace lumbra
