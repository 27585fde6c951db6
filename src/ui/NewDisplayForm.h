#pragma once

#include "display/MonitorProfile.h"
#include "ui/DisplaySettingsFields.h"

#include <vector>

#include <QGroupBox>
#include <QPointer>

class QMenu;
class QPushButton;
class QToolButton;

namespace lumbra {

class DisplayManager;

/// The main page's New Display group: the settings of the display to make, Add, and Copy from
/// Monitor with a menu of the connected monitors. It keeps the form's values and the monitors it
/// offers; the display itself is the manager's.
class NewDisplayForm final : public QGroupBox {
    Q_OBJECT

public:
    explicit NewDisplayForm(DisplayManager& manager, QWidget* parent = nullptr);

    /// A new display from the form, saved; the name field is emptied. A name the form refuses
    /// stays, with the focus on it.
    void add();

    /// The monitors the Copy menu offers, as last read.
    const std::vector<MonitorProfile>& monitors() const { return m_monitors; }
    /// Reads the connected monitors again and rebuilds the Copy from Monitor menu from them.
    void reloadMonitors();

    DisplaySettingsFields& fields() const { return *m_fields; }
    QToolButton& copyButton() const { return *m_copyButton; }
    QPushButton& addButton() const { return *m_addButton; }

private:
    void fillMonitorMenu();

    QPointer<DisplayManager> m_manager;
    std::vector<MonitorProfile> m_monitors;
    DisplaySettingsFields* m_fields = nullptr;
    QToolButton* m_copyButton = nullptr;
    QMenu* m_monitorMenu = nullptr;
    QPushButton* m_addButton = nullptr;
};

} // namespace lumbra
