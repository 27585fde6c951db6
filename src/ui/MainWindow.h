#pragma once

#include <QMainWindow>

namespace lumbra {

class AppCommands;
class ContentView;
class DisplayManager;

/// The program's one main window: the content view under a menu bar with the program's
/// commands. It is as large as its content and cannot be resized beyond it; closing it only
/// hides it, the program goes on with its displays.
class MainWindow final : public QMainWindow {
    Q_OBJECT

public:
    MainWindow(DisplayManager& manager, const AppCommands& commands, QWidget* parent = nullptr);

    ContentView& content() const { return *m_content; }

signals:
    /// The user asked to restart the program (from the permission banner).
    void restartRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    ContentView* m_content = nullptr;
    bool m_placed = false;
};

} // namespace lumbra
