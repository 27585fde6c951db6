#include "platform/pipewire/PipeWireVideoStream.h"

#include "platform/pipewire/VideoBufferReader.h"
#include "platform/pipewire/VideoStreamParams.h"

#include <cerrno>
#include <cstring>

#include <spa/param/param.h>

namespace lumbra {

namespace {

PipeWireVideoStream* self(void* data)
{
    return static_cast<PipeWireVideoStream*>(data);
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// mutter 43 offers sizes up to 16384x16386, and PipeWire's format matching lets a larger width
// through beside a smaller height; past 16384 a side mutter then fails to make its texture and
// aborts, taking the whole session with it. So larger sizes are never asked for.
constexpr int largestSide = 16384;
constexpr double largestRate = 1000;

// Whether \a format can be asked for, or why not.
Result<Done> askable(const PipeWireStream::Format& format)
{
    if (format.size.isEmpty())
        return Result<Done>::failed(QStringLiteral("no picture size asked for"));
    if (format.size.width() > largestSide || format.size.height() > largestSide)
        return Result<Done>::failed(QStringLiteral("%1x%2 is larger than %3 pixels a side")
                                        .arg(format.size.width())
                                        .arg(format.size.height())
                                        .arg(largestSide));
    // mutter takes at most 1000 frames a second; beyond that the fraction would also overflow.
    if (!(format.maximumRate > 0 && format.maximumRate <= largestRate))
        return Result<Done>::failed(QStringLiteral("a frame rate of %1 is not above 0 and at most %2")
                                        .arg(format.maximumRate)
                                        .arg(largestRate));
    return Result<Done>::done({});
}

QString describe(const PipeWireStream::Format& format)
{
    return QStringLiteral("%1x%2 at up to %3 Hz")
        .arg(format.size.width())
        .arg(format.size.height())
        .arg(format.maximumRate);
}

} // namespace

// Filled in field by field: designated initializers would leave the rest to a warning each.
const pw_core_events PipeWireVideoStream::coreEvents = [] {
    pw_core_events events{};
    events.version = PW_VERSION_CORE_EVENTS;
    events.done = [](void* data, std::uint32_t id, int seq) { self(data)->onCoreDone(id, seq); };
    events.error = [](void* data, std::uint32_t id, int, int res, const char* message) {
        self(data)->onCoreError(id, res, message);
    };
    return events;
}();

const pw_registry_events PipeWireVideoStream::registryEvents = [] {
    pw_registry_events events{};
    events.version = PW_VERSION_REGISTRY_EVENTS;
    events.global = [](void* data, std::uint32_t id, std::uint32_t, const char* type, std::uint32_t,
                       const spa_dict*) { self(data)->onGlobal(id, type); };
    events.global_remove = [](void* data, std::uint32_t id) { self(data)->onGlobalRemove(id); };
    return events;
}();

const pw_stream_events PipeWireVideoStream::streamEvents = [] {
    pw_stream_events events{};
    events.version = PW_VERSION_STREAM_EVENTS;
    events.state_changed = [](void* data, pw_stream_state, pw_stream_state state, const char* error) {
        self(data)->onStateChanged(state, error);
    };
    events.param_changed = [](void* data, std::uint32_t id, const spa_pod* param) {
        self(data)->onParamChanged(id, param);
    };
    events.remove_buffer = [](void* data, pw_buffer* buffer) { self(data)->onRemoveBuffer(buffer); };
    events.process = [](void* data) { self(data)->onProcess(); };
    return events;
}();

PipeWireVideoStream::PipeWireVideoStream(std::uint32_t nodeID) : m_nodeID(nodeID) {}

Result<std::unique_ptr<PipeWireVideoStream>>
PipeWireVideoStream::connect(std::uint32_t nodeID, const Format& format, std::chrono::milliseconds wait)
{
    using Connected = Result<std::unique_ptr<PipeWireVideoStream>>;
    const Clock::time_point deadline = Clock::now() + wait;
    const auto fail = [](const QString& reason) { return Connected::failed(reason); };
    if (const Result<Done> fits = askable(format); !fits)
        return fail(fits.reason());

    // Idempotent; it only loads the support libraries once per process.
    pw_init(nullptr, nullptr);
    std::unique_ptr<PipeWireVideoStream> stream(new PipeWireVideoStream(nodeID));
    stream->m_loop = pw_thread_loop_new("lumbra-pipewire", nullptr);
    if (stream->m_loop == nullptr)
        return fail(QStringLiteral("cannot make a PipeWire thread: %1").arg(errorText(errno)));
    stream->m_context = pw_context_new(pw_thread_loop_get_loop(stream->m_loop), nullptr, 0);
    if (stream->m_context == nullptr)
        return fail(QStringLiteral("cannot make a PipeWire context: %1").arg(errorText(errno)));
    if (const int res = pw_thread_loop_start(stream->m_loop); res < 0)
        return fail(QStringLiteral("cannot start the PipeWire thread: %1").arg(errorText(-res)));

    pw_thread_loop_lock(stream->m_loop);
    const Result<Done> opened = stream->open(format, deadline);
    pw_thread_loop_unlock(stream->m_loop);
    if (!opened)
        return fail(opened.reason());
    return Connected::done(std::move(stream));
}

Result<Done> PipeWireVideoStream::reachDaemon()
{
    pw_init(nullptr, nullptr);
    // Connecting is done on the spot, so a loop that never runs is enough.
    pw_main_loop* loop = pw_main_loop_new(nullptr);
    if (loop == nullptr)
        return Result<Done>::failed(QStringLiteral("cannot make a PipeWire loop: %1").arg(errorText(errno)));
    std::optional<QString> why;
    if (pw_context* context = pw_context_new(pw_main_loop_get_loop(loop), nullptr, 0)) {
        if (pw_core* core = pw_context_connect(context, nullptr, 0))
            pw_core_disconnect(core);
        else
            why = QStringLiteral("no PipeWire daemon to connect to: %1").arg(errorText(errno));
        pw_context_destroy(context);
    } else {
        why = QStringLiteral("cannot make a PipeWire context: %1").arg(errorText(errno));
    }
    pw_main_loop_destroy(loop);
    return why ? Result<Done>::failed(*why) : Result<Done>::done({});
}

PipeWireVideoStream::~PipeWireVideoStream()
{
    if (m_loop != nullptr) {
        pw_thread_loop_lock(m_loop);
        // Whatever is still queued for the loop (a new sink's catch-up) finds nobody.
        m_sink.reset();
        m_onFailure = nullptr;
        pw_thread_loop_unlock(m_loop);
        pw_thread_loop_stop(m_loop);
    }
    // The loop's thread has ended, so nothing else touches these any more. The listeners go first:
    // tearing down must not read as a failure. All of it works on a connection the daemon closed.
    if (m_stream != nullptr) {
        spa_hook_remove(&m_streamListener);
        pw_stream_destroy(m_stream);
    }
    if (m_registry != nullptr) {
        spa_hook_remove(&m_registryListener);
        pw_proxy_destroy(reinterpret_cast<pw_proxy*>(m_registry));
    }
    if (m_core != nullptr) {
        spa_hook_remove(&m_coreListener);
        pw_core_disconnect(m_core);
    }
    if (m_context != nullptr)
        pw_context_destroy(m_context);
    if (m_loop != nullptr)
        pw_thread_loop_destroy(m_loop);
}

Result<Done> PipeWireVideoStream::open(const Format& format, Clock::time_point deadline)
{
    // No remote name: libpipewire takes PIPEWIRE_REMOTE, else pipewire-0 in XDG_RUNTIME_DIR.
    m_core = pw_context_connect(m_context, nullptr, 0);
    if (m_core == nullptr)
        return Result<Done>::failed(
            QStringLiteral("no PipeWire daemon to connect to: %1").arg(errorText(errno)));
    pw_core_add_listener(m_core, &m_coreListener, &coreEvents, this);
    if (Result<Done> found = findNode(deadline); !found)
        return found;
    return connectStream(format, deadline);
}

Result<Done> PipeWireVideoStream::findNode(Clock::time_point deadline)
{
    // Linking to a node that does not exist is not an error in PipeWire, it just never happens;
    // asking the registry first turns that into a quick answer. The registry then also tells
    // when the producer's node goes.
    m_registry = pw_core_get_registry(m_core, PW_VERSION_REGISTRY, 0);
    if (m_registry == nullptr)
        return Result<Done>::failed(
            QStringLiteral("cannot read PipeWire's registry: %1").arg(errorText(errno)));
    pw_registry_add_listener(m_registry, &m_registryListener, &registryEvents, this);
    m_registrySync = pw_core_sync(m_core, PW_ID_CORE, 0);
    if (!waitFor([this] { return m_registryDone; }, deadline))
        return Result<Done>::failed(
            m_failure.value_or(QStringLiteral("timed out reading PipeWire's registry")));
    if (!m_nodeSeen)
        return Result<Done>::failed(QStringLiteral("PipeWire has no node %1").arg(m_nodeID));
    return Result<Done>::done({});
}

Result<Done> PipeWireVideoStream::connectStream(const Format& format, Clock::time_point deadline)
{
    pw_properties* properties = pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY,
                                                  "Capture", PW_KEY_MEDIA_ROLE, "Screen", nullptr);
    // The stream takes the properties, also when it fails.
    m_stream = pw_stream_new(m_core, "lumbra-display", properties);
    if (m_stream == nullptr)
        return Result<Done>::failed(
            QStringLiteral("cannot make a PipeWire stream: %1").arg(errorText(errno)));
    pw_stream_add_listener(m_stream, &m_streamListener, &streamEvents, this);

    VideoStreamParams offer = VideoStreamParams::offer(format);
    // Without DONT_RECONNECT the session manager would move the stream to another source once
    // the producer's node goes, instead of letting it end. The node is named by the target id, which
    // becomes node.target: WirePlumber 0.4 and 0.5 both read that as a node id, whereas 0.5 reads a
    // number in target.object as an object serial, which differs from the id once the daemon runs.
    const auto flags = static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS |
                                                    PW_STREAM_FLAG_DONT_RECONNECT);
    if (const int res =
            pw_stream_connect(m_stream, PW_DIRECTION_INPUT, m_nodeID, flags, offer.pods(), offer.count());
        res < 0)
        return Result<Done>::failed(
            QStringLiteral("cannot connect to PipeWire node %1: %2").arg(m_nodeID).arg(errorText(-res)));
    m_offered = format;
    if (waitFor([this] { return m_format && streaming(); }, deadline))
        return Result<Done>::done({});
    if (m_failure && !m_format)
        return Result<Done>::failed(QStringLiteral("PipeWire node %1 refused %2: %3")
                                        .arg(m_nodeID)
                                        .arg(describe(format), *m_failure));
    if (m_failure)
        return Result<Done>::failed(*m_failure);
    return Result<Done>::failed(
        QStringLiteral("timed out waiting for PipeWire node %1 to take %2 (the stream is %3)")
            .arg(m_nodeID)
            .arg(describe(format), QString::fromLatin1(pw_stream_state_as_string(m_state))));
}

bool PipeWireVideoStream::waitFor(const std::function<bool()>& done, Clock::time_point deadline)
{
    for (;;) {
        if (m_failure)
            return false;
        if (done())
            return true;
        const Clock::duration left = deadline - Clock::now();
        if (left <= Clock::duration::zero())
            return false;
        timespec until{};
        pw_thread_loop_get_time(m_loop, &until,
                                std::chrono::duration_cast<std::chrono::nanoseconds>(left).count());
        pw_thread_loop_timed_wait_full(m_loop, &until);
    }
}

bool PipeWireVideoStream::streaming() const
{
    return m_state == PW_STREAM_STATE_STREAMING;
}

Result<Done> PipeWireVideoStream::renegotiate(const Format& format, std::chrono::milliseconds wait)
{
    const Clock::time_point deadline = Clock::now() + wait;
    std::optional<QString> failure;
    pw_thread_loop_lock(m_loop);
    if (m_failure) {
        failure = *m_failure;
    } else if (const Result<Done> fits = askable(format); !fits) {
        failure = fits.reason();
    } else if (m_format != format) {
        const std::uint64_t agreedBefore = m_formatsAgreed;
        VideoStreamParams offer = VideoStreamParams::offer(format);
        pw_stream_update_params(m_stream, offer.pods(), offer.count());
        const bool taken = waitFor(
            [&] { return m_formatsAgreed != agreedBefore && m_format == format && streaming(); }, deadline);
        if (taken) {
            m_offered = format;
        } else if (m_failure) {
            failure = *m_failure;
        } else {
            failure = QStringLiteral("PipeWire node %1 did not take %2 in time")
                          .arg(m_nodeID)
                          .arg(describe(format));
            // The offer goes back to what runs, so a later relink asks for the format in use.
            VideoStreamParams old = VideoStreamParams::offer(m_offered);
            pw_stream_update_params(m_stream, old.pods(), old.count());
        }
    }
    pw_thread_loop_unlock(m_loop);
    return failure ? Result<Done>::failed(*failure) : Result<Done>::done({});
}

PipeWireStream::Format PipeWireVideoStream::format() const
{
    pw_thread_loop_lock(m_loop);
    const Format format = m_format.value_or(Format{});
    pw_thread_loop_unlock(m_loop);
    return format;
}

template <void (PipeWireVideoStream::*Step)()> void PipeWireVideoStream::onStreamThread()
{
    pw_loop_invoke(
        pw_thread_loop_get_loop(m_loop),
        [](spa_loop*, bool, std::uint32_t, const void*, std::size_t, void* data) {
            (self(data)->*Step)();
            return 0;
        },
        0, nullptr, 0, false, this);
}

void PipeWireVideoStream::setSink(std::weak_ptr<PipeWireFrameSink> sink)
{
    // The loop holds this lock while it calls a sink, so once it is ours no call is under way.
    pw_thread_loop_lock(m_loop);
    m_sink = std::move(sink);
    m_sinkTold = false;
    m_sinkFed = false;
    // What the new sink has missed comes on the stream's thread: the failure, or else the picture
    // on screen, which a producer with nothing new to show may not send again for a long time.
    if (m_failure || m_latest) {
        onStreamThread<&PipeWireVideoStream::catchUpSink>();
    }
    pw_thread_loop_unlock(m_loop);
}

void PipeWireVideoStream::setOnFailure(std::function<void(const QString& why)> onFailure)
{
    pw_thread_loop_lock(m_loop);
    m_onFailure = std::move(onFailure);
    m_watcherTold = false;
    // Told on the stream's thread, as a failure that comes later would be.
    if (m_failure) {
        onStreamThread<&PipeWireVideoStream::tellWatcherOfFailure>();
    }
    pw_thread_loop_unlock(m_loop);
}

void PipeWireVideoStream::failed(const QString& why)
{
    if (m_failure)
        return;
    m_failure = why;
    tellSinkOfFailure();
    tellWatcherOfFailure();
    pw_thread_loop_signal(m_loop, false);
}

void PipeWireVideoStream::catchUpSink()
{
    if (m_failure) {
        tellSinkOfFailure();
        return;
    }
    if (m_sinkFed || m_latest == nullptr || !m_format)
        return;
    const std::shared_ptr<PipeWireFrameSink> sink = m_sink.lock();
    if (!sink || !VideoBufferReader::read(*m_latest->buffer, m_format->size, m_frame))
        return;
    // The damage was against a picture this sink never saw.
    m_frame.damage.clear();
    m_frame.damageKnown = false;
    m_sinkFed = true;
    sink->frameArrived(m_frame);
}

void PipeWireVideoStream::tellSinkOfFailure()
{
    if (!m_failure || m_sinkTold)
        return;
    if (const std::shared_ptr<PipeWireFrameSink> sink = m_sink.lock()) {
        m_sinkTold = true;
        sink->streamFailed(*m_failure);
    }
}

void PipeWireVideoStream::tellWatcherOfFailure()
{
    if (!m_failure || m_watcherTold || !m_onFailure)
        return;
    m_watcherTold = true;
    m_onFailure(*m_failure);
}

void PipeWireVideoStream::onCoreDone(std::uint32_t id, int seq)
{
    if (id == PW_ID_CORE && seq == m_registrySync) {
        m_registryDone = true;
        pw_thread_loop_signal(m_loop, false);
    }
}

void PipeWireVideoStream::onCoreError(std::uint32_t id, int res, const char* message)
{
    // Errors of the stream's own objects reach it as its error state.
    if (id != PW_ID_CORE)
        return;
    if (res == -EPIPE)
        failed(QStringLiteral("the PipeWire daemon went away"));
    else
        failed(QStringLiteral("PipeWire failed: %1").arg(QString::fromUtf8(message)));
}

void PipeWireVideoStream::onGlobal(std::uint32_t id, const char* type)
{
    if (id == m_nodeID && std::strcmp(type, PW_TYPE_INTERFACE_Node) == 0)
        m_nodeSeen = true;
}

void PipeWireVideoStream::onGlobalRemove(std::uint32_t id)
{
    if (id != m_nodeID || !m_nodeSeen)
        return;
    m_nodeSeen = false;
    failed(QStringLiteral("the producer's PipeWire node %1 went away").arg(m_nodeID));
}

void PipeWireVideoStream::onStateChanged(pw_stream_state state, const char* error)
{
    m_state = state;
    if (state == PW_STREAM_STATE_ERROR)
        failed(QStringLiteral("the PipeWire stream failed: %1")
                   .arg(error != nullptr ? QString::fromUtf8(error) : QStringLiteral("no reason given")));
    else if (state == PW_STREAM_STATE_UNCONNECTED)
        failed(QStringLiteral("the PipeWire stream was disconnected"));
    pw_thread_loop_signal(m_loop, false);
}

void PipeWireVideoStream::onParamChanged(std::uint32_t id, const spa_pod* param)
{
    // A null format is the old one going while the link is made again; the next one follows.
    if (id != SPA_PARAM_Format || param == nullptr)
        return;
    const std::optional<Format> agreed = VideoStreamParams::agreed(param);
    if (!agreed) {
        failed(QStringLiteral("PipeWire node %1 chose a format other than 32-bit BGR video").arg(m_nodeID));
        return;
    }
    m_format = agreed;
    ++m_formatsAgreed;
    VideoStreamParams buffers = VideoStreamParams::buffers();
    pw_stream_update_params(m_stream, buffers.pods(), buffers.count());
    pw_thread_loop_signal(m_loop, false);
}

void PipeWireVideoStream::onRemoveBuffer(pw_buffer* buffer)
{
    // Buffers go when the format changes or the stream ends; a held one is gone with them.
    if (buffer == m_latest)
        m_latest = nullptr;
}

void PipeWireVideoStream::onProcess()
{
    while (pw_buffer* buffer = pw_stream_dequeue_buffer(m_stream)) {
        if (m_failure || !m_format || !VideoBufferReader::read(*buffer->buffer, m_format->size, m_frame)) {
            pw_stream_queue_buffer(m_stream, buffer);
            continue;
        }
        // Looked up for each picture, so that a sink set from inside a call takes the next one.
        if (const std::shared_ptr<PipeWireFrameSink> sink = m_sink.lock()) {
            m_sinkFed = true;
            sink->frameArrived(m_frame);
        }
        // The newest picture stays out of the producer's hands, for a sink that comes later.
        if (m_latest != nullptr)
            pw_stream_queue_buffer(m_stream, m_latest);
        m_latest = buffer;
    }
}

} // namespace lumbra
