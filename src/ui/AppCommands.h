#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QWidget;

namespace lumbra {

class DisplayManager;
class TileLayoutChoice;

/// The program's commands with their keys: show the main window, reset the previews, tile them
/// (with a layout, or keeping their sizes) and quit. The keys work in every window of the
/// program that carries the actions, so also while only previews are open.
class AppCommands final : public QObject {
    Q_OBJECT

public:
    explicit AppCommands(DisplayManager& manager, QObject* parent = nullptr);

    /// The Window menu: Show Main Window, Reset All Previews, Tile Previews, the Tile Layout
    /// submenu and Previews on All Workspaces; owned by \a parent.
    QMenu* makeWindowMenu(QWidget* parent) const;

    /// Every command that has a key, for the windows that should answer to it.
    QList<QAction*> keyedActions() const;

    QAction* showMainWindow() const { return m_showMainWindow; }
    QAction* resetAllPreviews() const { return m_resetAllPreviews; }
    QAction* tilePreviews() const { return m_tilePreviews; }
    const QList<QAction*>& layoutActions() const;
    QAction* keepCurrentSize() const { return m_keepCurrentSize; }
    QAction* useSpareOutputs() const { return m_useSpareOutputs; }
    QAction* previewsOnAllWorkspaces() const { return m_previewsOnAllWorkspaces; }
    QAction* quit() const { return m_quit; }

private:
    QAction* makeAction(const QString& text);

    QPointer<DisplayManager> m_manager;
    QAction* m_showMainWindow = nullptr;
    QAction* m_resetAllPreviews = nullptr;
    QAction* m_tilePreviews = nullptr;
    TileLayoutChoice* m_layouts = nullptr;
    QAction* m_keepCurrentSize = nullptr;
    QAction* m_useSpareOutputs = nullptr;
    QAction* m_previewsOnAllWorkspaces = nullptr;
    QAction* m_quit = nullptr;
};

} // namespace lumbra
