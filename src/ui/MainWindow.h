#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace lumbra {

class DisplayManager;

/// The main window: for now the list of live displays and the last error.
class MainWindow final : public QWidget {
    Q_OBJECT

public:
    explicit MainWindow(DisplayManager& manager, QWidget* parent = nullptr);

private:
    void refresh();

    QPointer<DisplayManager> m_manager;
    QVBoxLayout* m_rows = nullptr;
    QLabel* m_empty = nullptr;
    QLabel* m_error = nullptr;
};

} // namespace lumbra
