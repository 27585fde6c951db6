#pragma once

#include "platform/CaptureService.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace lumbra {

class CaptionLabel;

/// Tells the user that previews cannot capture the screen, in the backend's words where it has
/// them, with the steps that help: open the desktop's settings, restart the program.
class PermissionBanner final : public QWidget {
    Q_OBJECT

public:
    explicit PermissionBanner(QWidget* parent = nullptr);

    /// Says what \a access says and offers only the steps that can lift it.
    void showAccess(const CaptureAccess& access);

    /// Opens the desktop's settings (on its privacy page where it has one) where the desktop is
    /// known; the banner offers no button elsewhere.
    static void openScreenRecordingSettings();
    /// Starts this program's own executable again, then quits, also when the start failed.
    static void restartApp();

signals:
    /// "Restart App" was clicked. Whoever owns the program's single-instance endpoint releases it
    /// and then calls restartApp(), so the new process does not hand over to this one.
    void restartRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_title = nullptr;
    CaptionLabel* m_caption = nullptr;
    QPushButton* m_settings = nullptr;
    QPushButton* m_restart = nullptr;
};

} // namespace lumbra
