/*
 * Runs a program under a throwaway settings folder and turns its appearance on the X server into a
 * handle that can be measured. start() writes the settings through prepare(), remembers the
 * monitors already there, launches the process with environment(), then polls until there is one
 * new monitor and one visible preview per saved display. Display names link the saved settings to
 * the preview windows, so both places that build them must agree. The finished session holds the
 * first display's monitor area and preview window, and destroying it stops the process.
 */
#include "AppSession.h"

#include "platform/x11/ActiveMonitors.h"
#include "platform/x11/XcbConnection.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace lumbra::bench {

namespace {

using namespace std::chrono_literals;

// The program's settings file with \a displays saved, in the form it writes itself.
QByteArray settings(const std::vector<QSize>& displays)
{
    QJsonArray records;
    for (std::size_t i = 0; i < displays.size(); ++i) {
        records.append(QJsonObject{
            {QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
            {QStringLiteral("name"),
             i == 0 ? QStringLiteral("Drawn") : QStringLiteral("Other %1").arg(i + 1)},
            {QStringLiteral("width"), displays[i].width()},
            {QStringLiteral("height"), displays[i].height()},
            {QStringLiteral("refreshRate"), 60},
            {QStringLiteral("serial"), int(i + 1)},
        });
    }
    // The list is JSON in base64 inside a second JSON document. With no displays it encodes an
    // empty array, so the key is still written.
    const QByteArray list = QJsonDocument(records).toJson(QJsonDocument::Compact);
    return QJsonDocument(
               QJsonObject{{QStringLiteral("savedDisplays.v1"),
                            QJsonObject{{QStringLiteral("base64"), QString::fromLatin1(list.toBase64())}}}})
        .toJson();
}

// Must give the same name as settings() for the same index: 0 is "Drawn", 1 is "Other 2", 15 is
// "Other 16". If the two drift apart, start() finds no preview and waits in vain.
QString displayName(std::size_t index)
{
    return index == 0 ? QStringLiteral("Drawn") : QStringLiteral("Other %1").arg(index + 1);
}

// The preview window of the display named \a name, from xdotool as a user would find it.
xcb_window_t findPreview(const QString& name)
{
    QProcess search;
    // xdotool reads the name as a regular expression. The anchor, the invisible isolate marks and
    // the space after them pin down the whole name, so it can't match a longer name that begins
    // the same way.
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                  QStringLiteral("^\u2068%1\u2069 ").arg(name)});
    if (!search.waitForFinished(5000))
        return XCB_NONE;
    // With several matches the first line wins. Empty output converts to 0, which is XCB_NONE, so
    // "no such window" and a timed-out search look alike to the caller.
    return xcb_window_t(
        QString::fromLatin1(search.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0).toUInt());
}

std::vector<QRect> monitorRects(const XcbConnection& probe)
{
    std::vector<QRect> rects;
    if (const std::optional<ActiveMonitors> monitors = ActiveMonitors::query(probe))
        for (const ActiveMonitors::Monitor& monitor : monitors->all())
            rects.push_back(monitor.geometry);
    return rects;
}

} // namespace

bool AppSession::prepare(const QString& dir, const std::vector<QSize>& displays)
{
    const QString runtime = dir + QStringLiteral("/runtime");
    // mkpath also succeeds when the folder exists. The runtime folder is closed to everyone but
    // its owner, as the XDG rules for XDG_RUNTIME_DIR demand.
    if (!QDir().mkpath(dir + QStringLiteral("/config/Lumbra")) || !QDir().mkpath(runtime) ||
        !QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return false;
    QFile file(dir + QStringLiteral("/config/Lumbra/settings.json"));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(settings(displays)) >= 0;
}

QProcessEnvironment AppSession::environment(const QString& dir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("x11"));
    // Together with the two lines above, this keeps the program on X11 even when the bench is
    // started from a Wayland desktop.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), dir + QStringLiteral("/state"));
    // Its own runtime folder, so the single-instance hand-over never reaches the user's copy.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir + QStringLiteral("/runtime"));
    return env;
}

std::unique_ptr<AppSession> AppSession::start(const QString& program, const std::vector<QSize>& displays,
                                              XcbConnection& probe)
{
    std::unique_ptr<AppSession> session(new AppSession);
    const QString dir = session->m_dir.path();
    if (!prepare(dir, displays))
        return nullptr;

    // Taken before the launch, because a monitor counts as the program's own only if its rectangle
    // is not in this list.
    const std::vector<QRect> before = monitorRects(probe);
    session->m_process.setProcessEnvironment(environment(dir));
    session->m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    session->m_process.setStandardOutputFile(QProcess::nullDevice());
    session->m_process.setStandardInputFile(QProcess::nullDevice());
    session->m_process.start(program, {});
    if (!session->m_process.waitForStarted(5000))
        return nullptr;

    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline && session->running()) {
        // The slow xdotool searches run only once the number of new monitors is exactly right.
        // Until then a round costs one monitor query and the pause. A round that finds only some
        // previews is thrown away and begun afresh.
        std::vector<QRect> added;
        for (const QRect& rect : monitorRects(probe))
            if (std::find(before.begin(), before.end(), rect) == before.end())
                added.push_back(rect);
        std::vector<xcb_window_t> previews;
        for (std::size_t i = 0; i < displays.size() && added.size() == displays.size(); ++i)
            if (const xcb_window_t preview = findPreview(displayName(i)))
                previews.push_back(preview);
        if (previews.size() == displays.size()) {
            // They open in a cascade, each over most of the one before. Side by side, four to a row,
            // like a user would set them out: every preview paints in sight, none hidden by another.
            for (std::size_t i = 0; i < previews.size(); ++i) {
                // Cells of 480x270: preview 5 goes to column 1, row 1, at (480, 270). The values
                // must follow the order of the mask bits, x before y.
                const std::uint32_t place[] = {std::uint32_t(480 * (i % 4)), std::uint32_t(270 * (i / 4))};
                xcb_configure_window(probe.get(), previews[i], XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y,
                                     place);
            }
            // xcb buffers requests, so without the flush the moves might not reach the server
            // before measuring begins.
            xcb_flush(probe.get());
            session->m_preview = previews.front();
            // Monitors carry no display name here, so the size identifies the drawn one. Without a
            // match the session is destroyed on return, which also ends the program.
            const auto drawn = std::find_if(added.begin(), added.end(), [&](const QRect& rect) {
                return rect.size() == displays.front();
            });
            if (drawn == added.end())
                return nullptr;
            session->m_drawn = *drawn;
            return session;
        }
        std::this_thread::sleep_for(100ms);
    }
    return nullptr;
}

AppSession::~AppSession()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Up to ten seconds for an orderly exit, then a kill. Waiting here means the process is
    // normally gone before m_dir, destroyed after this body, removes its folder.
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

} // namespace lumbra::bench
