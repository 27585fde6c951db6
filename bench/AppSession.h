#pragma once

#include <memory>
#include <vector>

#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <xcb/xcb.h>

namespace lumbra {
class XcbConnection;
}

namespace lumbra::bench {

/// The real program, started with saved displays in a settings folder of its own, so that it
/// makes their monitors and opens their previews the way it does for a user.
class AppSession final {
public:
    /// The first display is named "Drawn", the rest "Other N"; the first's size must differ from
    /// the rest's, which tells its monitor apart. Nothing when the program did not start, or its
    /// monitors and the first preview did not appear within a while.
    static std::unique_ptr<AppSession> start(const QString& program, const std::vector<QSize>& displays,
                                             XcbConnection& probe);
    /// Ends the program the way the desktop does, with SIGTERM, and waits for it.
    ~AppSession();

    AppSession(const AppSession&) = delete;
    AppSession& operator=(const AppSession&) = delete;

    /// Writes, in \a dir, the settings with \a displays saved and the folders environment() names.
    static bool prepare(const QString& dir, const std::vector<QSize>& displays);
    /// The environment that keeps the program off the user's settings, desktop and running copy.
    static QProcessEnvironment environment(const QString& dir);

    pid_t pid() const { return pid_t(m_process.processId()); }
    bool running() const { return m_process.state() == QProcess::Running; }
    /// Where the first display's monitor lies on the screen.
    QRect drawnMonitor() const { return m_drawn; }
    /// The preview window of the first display.
    xcb_window_t drawnPreview() const { return m_preview; }

private:
    AppSession() = default;

    QTemporaryDir m_dir;
    QProcess m_process;
    QRect m_drawn;
    xcb_window_t m_preview = XCB_NONE;
};

} // namespace lumbra::bench
