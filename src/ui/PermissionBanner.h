#pragma once

#include <QWidget>

namespace lumbra {

/// Tells the user that previews need the permission to capture the screen, with the two steps
/// that fix it: open the desktop's settings, then restart the program.
class PermissionBanner final : public QWidget {
    Q_OBJECT

public:
    explicit PermissionBanner(QWidget* parent = nullptr);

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
};

} // namespace lumbra
