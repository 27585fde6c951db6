#pragma once

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QMenu;
class QToolButton;

namespace lumbra {

class DisplayManager;

/// The switches over the display list that act on every preview: Link Previews, Borders, and Tile
/// Previews with its menu of layouts and Keep Current Size. The switches show the manager's
/// settings and change them; tiling waits for a live display.
class PreviewControls final : public QWidget {
    Q_OBJECT

public:
    explicit PreviewControls(DisplayManager& manager, QWidget* parent = nullptr);

    QToolButton& tileButton() const { return *m_tileButton; }

private:
    void fillTileMenu();
    void updateTileButton();

    QPointer<DisplayManager> m_manager;
    QCheckBox* m_link = nullptr;
    QCheckBox* m_borders = nullptr;
    QToolButton* m_tileButton = nullptr;
    QMenu* m_tileMenu = nullptr;
};

} // namespace lumbra
