#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

namespace lumbra {

class AppCommands;
class ContentView;
class DisplayManager;
class HelpDialog;
class LoginStartAction;
class SettingsStore;

/// The program's one main window: the content view under a menu bar with the program's
/// commands. It opens as tall as its content where the screen has room and scrolls the display
/// list where it has not; the user may resize it, and its frame is kept for the next start.
/// The frame is kept in \a state, not among the settings. Closing the window only hides it, the
/// program goes on with its displays.
class MainWindow final : public QMainWindow {
    Q_OBJECT

public:
    MainWindow(DisplayManager& manager, const AppCommands& commands, SettingsStore& state,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    ContentView& content() const { return *m_content; }
    /// File > Start Lumbra at Login.
    LoginStartAction& loginStart() const { return *m_loginStart; }

    /// Puts \a action in the File menu, above Quit.
    void addFileAction(QAction* action);

    /// Help > Lumbra Help: the user guide, in a window of its own.
    void showHelp();
    /// Help > About Lumbra: the version and the licence.
    void showAbout();

    /// Writes the window's frame to the state store now, unless it is there already.
    void saveFrame();

signals:
    /// The user asked to restart the program (from the permission banner).
    void restartRequested();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    // Grows or shrinks the window to its content's height, within the screen it is on, unless the
    // user chose its height.
    void fitHeight();
    // Moves the window wholly onto the screen it shows most of, smaller where it must be.
    void keepInsideScreen();
    QRect availableArea() const;

    SettingsStore& m_state;
    ContentView* m_content = nullptr;
    LoginStartAction* m_loginStart = nullptr;
    QMenu* m_fileMenu = nullptr;
    QAction* m_quitSeparator = nullptr;
    QPointer<HelpDialog> m_help;
    QTimer m_saveLater;
    bool m_placed = false;
    // The height last given by the program; the window follows its content until the user picks
    // another.
    int m_requestedHeight = -1;
    bool m_userSized = false;
};

} // namespace lumbra
