#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QMenu;
class QVBoxLayout;

namespace lumbra {

class DisplayManager;

/// The main window: for now Copy from Monitor, the list of live displays with their Remove
/// buttons, and the last error.
class MainWindow final : public QWidget {
    Q_OBJECT

public:
    explicit MainWindow(DisplayManager& manager, QWidget* parent = nullptr);

private:
    void refresh();
    void fillMonitorMenu();

    QPointer<DisplayManager> m_manager;
    QMenu* m_monitorMenu = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QLabel* m_empty = nullptr;
    QLabel* m_error = nullptr;
};

} // namespace lumbra
