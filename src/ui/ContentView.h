#pragma once

#include "display/MonitorProfile.h"
#include "model/DisplayConfig.h"
#include "platform/BackendDescription.h"
#include "platform/CaptureService.h"
#include "ui/DisplaySettingsFields.h"
#include "ui/EditDisplaySheet.h"

#include <memory>
#include <optional>
#include <vector>

#include <QPointer>
#include <QWidget>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace lumbra {

class CaptionLabel;
class DisplayListArea;
class DisplayManager;
class DisplayRow;
class NoticePanel;
class PermissionBanner;
class ScreenChangeWatch;
class UndoBar;

/// What the main window shows: what went wrong with the settings, the form for a new display with
/// its Copy from Monitor menu, the list of displays (also those that could not be created), the
/// preview switches and tiling, the last error and two notes. It keeps only the form's values, the
/// capture permission and the monitor list; everything else is the manager's, redrawn whenever the
/// manager announces a change.
class ContentView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int contentWidth = 460;
    /// Displays that could not be created get rows up to this many; the rest are counted.
    static constexpr std::size_t maximumUnavailableRows = 20;

    explicit ContentView(DisplayManager& manager, QWidget* parent = nullptr);
    ~ContentView() override;

    /// The Add action: a new display from the form, saved; the name field is emptied.
    void add();
    /// Opens the edit sheet for \a config.
    void edit(const DisplayConfig& config);

    const std::vector<MonitorProfile>& monitors() const { return m_monitors; }
    bool hasCapturePermission() const { return m_hasCapturePermission; }
    /// Reads the permission and the monitors again, as when the program becomes active.
    void refreshFacts();

    DisplaySettingsFields& fields() const { return *m_fields; }
    QToolButton& tileButton() const { return *m_tileButton; }
    QToolButton& copyButton() const { return *m_copyButton; }
    EditDisplaySheet* editSheet() const { return m_editSheet; }
    DisplayListArea& displayList() const { return *m_list; }
    NoticePanel& saveProblemPanel() const { return *m_saveProblem; }
    NoticePanel& restoreNoticesPanel() const { return *m_restoreNotices; }
    UndoBar& undoBar() const { return *m_undoBar; }
    /// The line that says which backend serves the displays and what it cannot do.
    const CaptionLabel& backendLine() const { return *m_backend; }

    /// The backend line's text for \a description.
    static QString backendText(const BackendDescription& description);

signals:
    /// The banner's "Restart App" was clicked.
    void restartRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* makeNewDisplayGroup();
    QWidget* makeDisplaysGroup();
    void fillMonitorMenu();
    /// Reads the connected monitors again and rebuilds the Copy from Monitor menu from them.
    void reloadMonitors();
    void fillTileMenu();
    void rebuildRows();
    /// The rows as listed.
    QList<DisplayRow*> rows() const;
    /// Removes \a row's display; when the focus was in it, the row that takes its place gets it.
    void removeRow(DisplayRow* row);
    /// Moves the focus from \a row by \a step rows, to the button in the same place.
    void stepFrom(DisplayRow* row, int step);
    /// Gives the focus to \a row's button at \a button and scrolls the row into view.
    void focusRowButton(DisplayRow* row, int button);
    void undoRemoval();
    void updateUndoBar();
    void updateError();
    void updateNotices();
    void updateTileButton();
    CaptureAccess readCaptureAccess() const;

    QPointer<DisplayManager> m_manager;
    bool m_hasCapturePermission = true;
    std::vector<MonitorProfile> m_monitors;

    PermissionBanner* m_banner = nullptr;
    NoticePanel* m_saveProblem = nullptr;
    NoticePanel* m_restoreNotices = nullptr;
    DisplaySettingsFields* m_fields = nullptr;
    QToolButton* m_copyButton = nullptr;
    QMenu* m_monitorMenu = nullptr;
    QPushButton* m_addButton = nullptr;
    QCheckBox* m_link = nullptr;
    QCheckBox* m_borders = nullptr;
    QToolButton* m_tileButton = nullptr;
    QMenu* m_tileMenu = nullptr;
    std::vector<QAction*> m_layoutActions;
    QWidget* m_newDisplayGroup = nullptr;
    DisplayListArea* m_list = nullptr;
    QVBoxLayout* m_rows = nullptr;
    UndoBar* m_undoBar = nullptr;
    CaptionLabel* m_error = nullptr;
    CaptionLabel* m_backend = nullptr;
    QPointer<EditDisplaySheet> m_editSheet;
    std::unique_ptr<ScreenChangeWatch> m_screenChanges;
};

} // namespace lumbra
