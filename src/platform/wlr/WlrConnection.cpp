/*
 * Opens a Wayland connection and drives its events by hand, so that a wait can end on a timeout or
 * a second descriptor as well as on the compositor. Opening listens to the registry and makes two
 * round trips; the registry callbacks bind what is announced and fill the members the accessors
 * return. A round trip sends a sync and repeats dispatchOnce, which flushes, polls, reads and
 * dispatches, until the answer is in. The callbacks run inside that dispatching on the calling
 * thread, so their shared state has no lock.
 */
#include "platform/wlr/WlrConnection.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <poll.h>
#include <unistd.h>

namespace lumbra {

namespace {

// copy_with_damage and buffer_done are what this program uses; older managers still copy.
constexpr std::uint32_t screencopyVersion = 3;
// The version that carries each output's name.
constexpr std::uint32_t outputVersion = 4;

// Handlers for output events with no use here. They must exist all the same: libwayland aborts
// when an event arrives whose listener entry is null.
void ignoreGeometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                    const char*, const char*, std::int32_t)
{}
void ignoreMode(void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {}
void ignoreDone(void*, wl_output*) {}
void ignoreScale(void*, wl_output*, std::int32_t) {}
void ignoreDescription(void*, wl_output*, const char*) {}

} // namespace

Result<std::unique_ptr<WlrConnection>> WlrConnection::open()
{
    return open(Interruption());
}

Result<std::unique_ptr<WlrConnection>> WlrConnection::open(const Interruption& interruption)
{
    std::unique_ptr<WlrConnection> connection(new WlrConnection);
    connection->m_display.reset(wl_display_connect(nullptr));
    if (!connection->m_display) {
        const QString socket = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
        return Result<std::unique_ptr<WlrConnection>>::failed(
            QStringLiteral("No Wayland compositor answers at %1: %2")
                .arg(socket, QString::fromLocal8Bit(std::strerror(errno))));
    }
    // Static because libwayland keeps the pointer to the listener instead of a copy. The
    // connection's raw address goes along as data; it stays valid because returning the unique_ptr
    // does not move the object.
    static const wl_registry_listener registryListener{&WlrConnection::global, &WlrConnection::globalRemove};
    connection->m_registry.reset(wl_display_get_registry(connection->display()));
    wl_registry_add_listener(connection->m_registry.get(), &registryListener, connection.get());
    // The first round trip brings the globals, the second the outputs' names.
    for (int i = 0; i < 2; ++i) {
        // Outputs are bound by callbacks during the first trip, after its sync was sent, so only
        // the second sync is sure to follow their events.
        const Result<Done> answered = connection->roundtrip(interruption);
        if (!answered)
            return Result<std::unique_ptr<WlrConnection>>::failed(answered.reason());
    }
    // A missing screen copy manager is no failure here; callers find screencopy() null.
    if (!connection->m_shm)
        return Result<std::unique_ptr<WlrConnection>>::failed(
            QStringLiteral("The Wayland compositor offers no shared memory (wl_shm)"));
    return Result<std::unique_ptr<WlrConnection>>::done(std::move(connection));
}

WlrConnection::~WlrConnection()
{
    // The proxies go before the display they belong to.
    m_outputs.clear();
    m_screencopy.reset();
    m_shm.reset();
    m_registry.reset();
}

Result<Done> WlrConnection::roundtrip(const Interruption& interruption)
{
    static const wl_callback_listener doneListener{
        [](void* data, wl_callback*, std::uint32_t) { *static_cast<bool*>(data) = true; }};
    bool answered = false;
    // Declared after the flag it reports to, so it is destroyed first and a late answer cannot
    // write to a dead stack variable.
    const WaylandPtr<wl_callback> sync(wl_display_sync(display()));
    wl_callback_add_listener(sync.get(), &doneListener, &answered);
    const auto deadline = std::chrono::steady_clock::now() + answerWait;
    while (!answered) {
        // Rounded up, so that 0.4 ms left becomes a wait of 1 ms; cut to 0 it would count as run
        // out.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return Result<Done>::failed(QStringLiteral("The Wayland compositor does not answer"));
        bool woken = false;
        if (!dispatchOnce(interruption.fd, int(left.count()), woken))
            return Result<Done>::failed(
                QStringLiteral("The compositor closed the connection (it quit or crashed)"));
        // A wake alone does not end the wait, as it may be meant for something else; stopping
        // decides. It is asked even if the answer came in the same pass.
        if (woken && interruption.stopping && interruption.stopping())
            return Result<Done>::failed(QStringLiteral("Stopped while waiting for the compositor"));
    }
    return Result<Done>::done({});
}

bool WlrConnection::dispatchOnce(int wakeFd, int timeoutMs, bool& woken)
{
    wl_display* connection = display();
    // A nonzero result means events are already queued; they are dispatched first, or the poll
    // could sleep on them. Once it succeeds, each path must either read or cancel the read.
    while (wl_display_prepare_read(connection) != 0) {
        if (wl_display_dispatch_pending(connection) < 0)
            return false;
    }
    // What the socket does not take now goes once it does; the wait wakes for that too.
    short events = POLLIN;
    if (wl_display_flush(connection) < 0) {
        if (errno != EAGAIN) {
            wl_display_cancel_read(connection);
            return false;
        }
        events |= POLLOUT;
    }
    pollfd fds[2] = {{wl_display_get_fd(connection), events, 0}, {wakeFd, POLLIN, 0}};
    // A signal counts as an empty wait: no revents are set, the read is cancelled and the caller
    // may try again.
    if (poll(fds, wakeFd >= 0 ? 2 : 1, timeoutMs) < 0 && errno != EINTR) {
        wl_display_cancel_read(connection);
        return false;
    }
    // Errors and hang-ups go to the read too, so that a lost connection shows as its failure
    // rather than as a poll that returns at once each time.
    if (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) {
        if (wl_display_read_events(connection) < 0)
            return false;
    } else {
        wl_display_cancel_read(connection);
    }
    if (wakeFd >= 0 && (fds[1].revents & POLLIN)) {
        std::uint64_t count = 0;
        // Reading resets the eventfd, or the next poll would return at once. The flag is only ever
        // set here, so the caller clears it before each call.
        if (read(wakeFd, &count, sizeof count) == sizeof count)
            woken = true;
    }
    return wl_display_dispatch_pending(connection) >= 0;
}

wl_output* WlrConnection::output(const QString& name) const
{
    const auto found =
        std::find_if(m_outputs.begin(), m_outputs.end(),
                     [&](const std::unique_ptr<Output>& output) { return output->name == name; });
    // Borrowed from m_outputs: a later dispatch that handles the output's removal destroys the
    // proxy.
    return found == m_outputs.end() ? nullptr : (*found)->proxy.get();
}

void WlrConnection::global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                           std::uint32_t version)
{
    auto* self = static_cast<WlrConnection*>(data);
    if (std::strcmp(interface, wl_shm_interface.name) == 0 && !self->m_shm) {
        self->m_shm.reset(static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1)));
    } else if (std::strcmp(interface, zwlr_screencopy_manager_v1_interface.name) == 0 &&
               !self->m_screencopy) {
        // Binding above the announced version is a protocol error, so the lower one counts: 2
        // announced binds 2, 4 announced binds 3.
        self->m_screencopy.reset(static_cast<zwlr_screencopy_manager_v1*>(wl_registry_bind(
            registry, name, &zwlr_screencopy_manager_v1_interface, std::min(version, screencopyVersion))));
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        static const wl_output_listener outputListener{ignoreGeometry, ignoreMode,  ignoreDone,
                                                       ignoreScale,    &outputName, ignoreDescription};
        // On the heap because the listener keeps its raw address, which must not change when the
        // vector grows.
        auto output = std::make_unique<Output>();
        output->global = name;
        self->m_outputVersion = std::min(version, outputVersion);
        output->proxy.reset(static_cast<wl_output*>(
            wl_registry_bind(registry, name, &wl_output_interface, self->m_outputVersion)));
        wl_output_add_listener(output->proxy.get(), &outputListener, output.get());
        self->m_outputs.push_back(std::move(output));
    }
}

void WlrConnection::globalRemove(void* data, wl_registry*, std::uint32_t name)
{
    auto* self = static_cast<WlrConnection*>(data);
    // The number is the registry's, not the output's name. Removed globals of other kinds match
    // nothing here.
    std::erase_if(self->m_outputs,
                  [name](const std::unique_ptr<Output>& output) { return output->global == name; });
}

void WlrConnection::outputName(void* data, wl_output*, const char* name)
{
    // Copied, as the text belongs to the event being dispatched. Until this runs the name is
    // empty.
    static_cast<Output*>(data)->name = QString::fromUtf8(name);
}

} // namespace lumbra
