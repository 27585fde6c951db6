#pragma once

#include "model/StoredSwitch.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace lumbra {

class AppCommands;
class DisplayManager;
struct ListedDisplay;

/// The program's icon in the desktop's tray (Qt speaks StatusNotifierItem or XEmbed, as the
/// desktop offers), so that a program whose window is closed is still seen. Its menu: Show Main
/// Window, a line per display, Reset All Previews, Quit; activating the icon shows the main
/// window. A stored setting hides it.
class StatusIcon final : public QObject {
    Q_OBJECT

public:
    StatusIcon(DisplayManager& manager, const AppCommands& commands, QObject* parent = nullptr);
    ~StatusIcon() override;

    /// Whether the desktop has a tray now; without one the icon is never shown.
    static bool trayAvailable();

    /// The icon's menu, made afresh whenever the displays change.
    QMenu& menu() const { return *m_menu; }
    /// The checkable item of the setting that shows the icon.
    QAction* showAction() const { return m_showAction; }
    bool shown() const { return m_shown.value(); }
    void setShown(bool shown);

    /// One display's line: its name, size, and live or why not.
    static QString lineOf(const ListedDisplay& entry);

private:
    void rebuild();

    QPointer<DisplayManager> m_manager;
    const AppCommands& m_commands;
    std::unique_ptr<QMenu> m_menu;
    QSystemTrayIcon* m_icon = nullptr;
    QAction* m_showAction = nullptr;
    StoredSwitch m_shown;
};

} // namespace lumbra
