#include "StartupTimer.h"

#include "platform/x11/XcbConnection.h"

#include <chrono>
#include <cstdlib>
#include <memory>

#include <QProcess>

#include <poll.h>

namespace lumbra::bench {

std::optional<double> StartupTimer::measure(const QString& program, const QProcessEnvironment& environment)
{
    using Clock = std::chrono::steady_clock;
    std::unique_ptr<XcbConnection> connection = XcbConnection::open(nullptr);
    if (!connection)
        return std::nullopt;
    xcb_connection_t* c = connection->get();
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, connection->root(), XCB_CW_EVENT_MASK, &mask);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setStandardInputFile(QProcess::nullDevice());
    const auto started = Clock::now();
    process.start(program, {});
    std::optional<double> elapsed;
    const auto deadline = started + std::chrono::seconds(20);
    while (!elapsed && Clock::now() < deadline && !xcb_connection_has_error(c)) {
        pollfd fd = {xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&fd, 1, 50);
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
            if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY && !map->override_redirect && !elapsed)
                elapsed = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
            std::free(event);
        }
    }
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    return elapsed;
}

} // namespace lumbra::bench
