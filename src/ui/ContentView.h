#pragma once

#include "display/MonitorProfile.h"
#include "model/DisplayConfig.h"
#include "platform/BackendDescription.h"
#include "platform/CaptureService.h"
#include "ui/DisplayListView.h"
#include "ui/DisplaySettingsFields.h"
#include "ui/EditDisplaySheet.h"

#include <memory>
#include <optional>
#include <vector>

#include <QPointer>
#include <QWidget>

class QToolButton;

namespace lumbra {

class CaptionLabel;
class DisplayListArea;
class DisplayManager;
class NewDisplayForm;
class NoticePanel;
class PermissionBanner;
class PreviewControls;
class ScreenChangeWatch;
class UndoBar;

/// What the main window shows, top to bottom: the capture banner, what went wrong with the
/// settings, the form for a new display (NewDisplayForm), the preview switches (PreviewControls)
/// over the list of displays (DisplayListView), the undo bar, the last error and the notes. The
/// page puts them in order, keeps the capture permission, opens the edit sheet, and decides what
/// Return does; everything else is the manager's, redrawn whenever the manager announces a change.
class ContentView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int contentWidth = 460;
    /// Displays that could not be created get rows up to this many; the rest are counted.
    static constexpr std::size_t maximumUnavailableRows = DisplayListView::maximumUnavailableRows;

    explicit ContentView(DisplayManager& manager, QWidget* parent = nullptr);
    ~ContentView() override;

    /// The Add action: a new display from the form, saved; the name field is emptied.
    void add();
    /// Opens the edit sheet for \a config.
    void edit(const DisplayConfig& config);

    const std::vector<MonitorProfile>& monitors() const;
    bool hasCapturePermission() const { return m_hasCapturePermission; }
    /// Reads the permission and the monitors again, as when the program becomes active.
    void refreshFacts();

    NewDisplayForm& newDisplayForm() const { return *m_form; }
    PreviewControls& previewControls() const { return *m_previewControls; }
    DisplayListView& displayRows() const { return *m_rows; }
    // The widgets' own parts, as the tests and the main window have long reached them.
    DisplaySettingsFields& fields() const;
    QToolButton& tileButton() const;
    QToolButton& copyButton() const;
    EditDisplaySheet* editSheet() const { return m_editSheet; }
    DisplayListArea& displayList() const { return *m_list; }
    NoticePanel& saveProblemPanel() const { return *m_saveProblem; }
    NoticePanel& restoreNoticesPanel() const { return *m_restoreNotices; }
    UndoBar& undoBar() const { return *m_undoBar; }
    /// The line that says which backend serves the displays and what it cannot do.
    const CaptionLabel& backendLine() const { return *m_backend; }
    /// Adds \a sentence to the backend line, for what the program learnt of the desktop itself.
    void addBackendNote(const QString& sentence);

    /// The backend line's text for \a description.
    static QString backendText(const BackendDescription& description);

signals:
    /// The banner's "Restart App" was clicked.
    void restartRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeDisplaysGroup();
    /// Reads the monitors again and has each row ask where its display is.
    void refreshScreens();
    void undoRemoval();
    void updateUndoBar();
    void updateError();
    void updateNotices();
    CaptureAccess readCaptureAccess() const;

    QPointer<DisplayManager> m_manager;
    bool m_hasCapturePermission = true;

    PermissionBanner* m_banner = nullptr;
    NoticePanel* m_saveProblem = nullptr;
    NoticePanel* m_restoreNotices = nullptr;
    NewDisplayForm* m_form = nullptr;
    PreviewControls* m_previewControls = nullptr;
    DisplayListArea* m_list = nullptr;
    DisplayListView* m_rows = nullptr;
    UndoBar* m_undoBar = nullptr;
    CaptionLabel* m_error = nullptr;
    CaptionLabel* m_backend = nullptr;
    QPointer<EditDisplaySheet> m_editSheet;
    std::unique_ptr<ScreenChangeWatch> m_screenChanges;
};

} // namespace lumbra
