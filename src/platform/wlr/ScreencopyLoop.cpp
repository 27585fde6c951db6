/*
 * Copies one output's pictures from a wlroots-style compositor into shared memory on a thread of
 * its own and feeds them to a sink. Each round asks for a frame; the compositor answers with
 * events that offer a format, start the copy into the buffer, and end in ready or failed. A ready
 * picture is put into BGRx order and upright before the sink sees it, and the pacer sets when the
 * next one is due. Other threads touch only the two atomic flags and the event descriptor that
 * wakes the loop.
 */
#include "platform/wlr/ScreencopyLoop.h"

#include "platform/FramePacer.h"
#include "platform/wlr/ShmBuffer.h"
#include "platform/wlr/WlrConnection.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <QRect>

namespace lumbra {

namespace {

// A copy that fails while the output is still there (its mode changed under it) is asked for
// again; this many in a row mean the compositor will not copy it.
constexpr int failuresInARow = 3;

// wl_shm's 32-bit formats in the byte order BGRx, as the scaler reads them.
bool isBgrx(std::uint32_t format)
{
    // wl_shm names its formats by little-endian 32-bit words, so ARGB8888 lies in memory as B, G,
    // R, A. The fourth byte is not looked at, which is why the alpha and the X variants count as
    // the same.
    return format == WL_SHM_FORMAT_ARGB8888 || format == WL_SHM_FORMAT_XRGB8888;
}

// The same with red and blue the other way round, as some renderers read back.
bool isRgbx(std::uint32_t format)
{
    return format == WL_SHM_FORMAT_ABGR8888 || format == WL_SHM_FORMAT_XBGR8888;
}

void swapRedAndBlue(unsigned char* pixels, int stride, QSize size)
{
    for (int y = 0; y < size.height(); ++y) {
        // Rows are stride bytes apart, which may be more than width * 4. The product is taken in
        // ptrdiff_t so that a large picture does not overflow int.
        unsigned char* p = pixels + std::ptrdiff_t(y) * stride;
        for (int x = 0; x < size.width(); ++x, p += 4)
            std::swap(p[0], p[2]);
    }
}

void turnUpsideDown(unsigned char* pixels, int stride, QSize size)
{
    std::vector<unsigned char> row(std::size_t(size.width()) * 4);
    // Swaps rows from the outside in: of 5 rows, 0 and 4 change places, then 1 and 3, and row 2
    // stays. Only width * 4 bytes move, not the padding after them.
    for (int top = 0, bottom = size.height() - 1; top < bottom; ++top, --bottom) {
        unsigned char* a = pixels + std::ptrdiff_t(top) * stride;
        unsigned char* b = pixels + std::ptrdiff_t(bottom) * stride;
        std::memcpy(row.data(), a, row.size());
        std::memcpy(a, b, row.size());
        std::memcpy(b, row.data(), row.size());
    }
}

} // namespace

/// The loop's work on its thread: the connection, the frame being copied and the buffer.
class ScreencopyLoop::Copier final {
public:
    // m_pacer reads m_settings rather than the argument, which has been moved from by then, and so
    // relies on m_settings being declared before it.
    Copier(Settings settings, std::shared_ptr<SourceFrameSink> sink, WlrConnection::Interruption interruption)
        : m_settings(std::move(settings)), m_sink(std::move(sink)), m_interruption(std::move(interruption)),
          m_pacer(m_settings.interval)
    {}

    ~Copier()
    {
        // The frame may still have a copy into the buffer under way, so it goes first. Both must
        // go before m_connection, which the members' own destruction takes down after this body.
        m_frame.reset();
        m_buffer.reset();
    }

    /// Connects and finds the output; why not, when it cannot.
    Result<Done> open();
    /// Copies until \a loop is stopped or the copying fails (the sink is told).
    void run(ScreencopyLoop& loop);

private:
    struct Offer {
        std::uint32_t format = 0;
        QSize size;
        int stride = 0;
    };

    void requestCopy(wl_output* output);
    void copyIntoBuffer();
    void deliver();
    void feedAgain();
    void fail(QString why);
    void afterCopyFailed();

    static void onBuffer(void* data, zwlr_screencopy_frame_v1*, std::uint32_t format, std::uint32_t width,
                         std::uint32_t height, std::uint32_t stride);
    static void onFlags(void* data, zwlr_screencopy_frame_v1*, std::uint32_t flags);
    static void onReady(void* data, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t);
    static void onFailed(void* data, zwlr_screencopy_frame_v1*);
    static void onDamage(void* data, zwlr_screencopy_frame_v1*, std::uint32_t x, std::uint32_t y,
                         std::uint32_t width, std::uint32_t height);
    static void onDmabuf(void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {}
    static void onBufferDone(void* data, zwlr_screencopy_frame_v1*);

    const Settings m_settings;
    const std::shared_ptr<SourceFrameSink> m_sink;
    const WlrConnection::Interruption m_interruption;
    std::unique_ptr<WlrConnection> m_connection;
    FramePacer m_pacer;
    Clock::time_point m_nextCopy;
    WaylandPtr<zwlr_screencopy_frame_v1> m_frame;
    // The shared-memory offer for the current frame; empty until one has come.
    std::optional<Offer> m_offer;
    std::unique_ptr<ShmBuffer> m_buffer;
    bool m_freshBuffer = true; ///< the buffer's first picture: its damage tells nothing
    bool m_upsideDown = false;
    std::vector<QRect> m_damage;
    // True while m_buffer holds a picture that feedAgain may hand over once more.
    bool m_hasPicture = false;
    bool m_copyFailed = false;
    int m_failures = 0;
    // The reason to end. Event handlers only set it; run tells the sink and returns.
    std::optional<QString> m_failure;
};

Result<Done> ScreencopyLoop::Copier::open()
{
    Result<std::unique_ptr<WlrConnection>> opened = WlrConnection::open(m_interruption);
    if (!opened)
        return Result<Done>::failed(opened.reason());
    m_connection = std::move(opened.value());
    if (!m_connection->screencopy())
        return Result<Done>::failed(
            QStringLiteral("The compositor does not let programs copy its outputs (no wlr-screencopy)"));
    if (!m_connection->namesOutputs())
        return Result<Done>::failed(
            QStringLiteral("The compositor does not name its outputs (it needs wl_output version 4)"));
    if (!m_connection->output(m_settings.outputName))
        return Result<Done>::failed(
            QStringLiteral("The compositor has no output %1").arg(m_settings.outputName));
    // The first copy is due at once.
    m_nextCopy = Clock::now();
    return Result<Done>::done({});
}

void ScreencopyLoop::Copier::run(ScreencopyLoop& loop)
{
    while (!loop.m_stopping.load()) {
        // Looked up anew in each round, because dispatching events can take the output away and a
        // pointer kept from before would then be stale.
        wl_output* output = m_connection->output(m_settings.outputName);
        if (!output)
            fail(QStringLiteral("The output %1 is gone").arg(m_settings.outputName));
        if (m_copyFailed)
            afterCopyFailed();
        if (m_failure) {
            m_sink->streamFailed(*m_failure);
            return;
        }
        // With a frame under way there is nothing to time, so the wait lasts until an event or a
        // wake-up.
        int timeoutMs = -1;
        if (!m_frame) {
            const Clock::time_point now = Clock::now();
            if (now >= m_nextCopy) {
                requestCopy(output);
                continue;
            }
            // Rounded up: 0.4 ms left gives 1 ms, where rounding down would give 0 and keep the
            // loop spinning until the copy is due.
            timeoutMs = int(std::chrono::ceil<std::chrono::milliseconds>(m_nextCopy - now).count());
        }
        bool woken = false;
        if (!m_connection->dispatchOnce(loop.m_wake, timeoutMs, woken)) {
            m_sink->streamFailed(QStringLiteral("The compositor closed the connection (it quit or crashed)"));
            return;
        }
        // Asked for even when a round trip took the wake-up.
        if (loop.m_feedAgain.exchange(false))
            feedAgain();
    }
}

void ScreencopyLoop::Copier::requestCopy(wl_output* output)
{
    static const zwlr_screencopy_frame_v1_listener listener{&onBuffer, &onFlags,  &onReady,     &onFailed,
                                                            &onDamage, &onDmabuf, &onBufferDone};
    // What the last frame's events left behind must not leak into this one. The buffer stays,
    // since it can be used again if the new offer matches.
    m_offer.reset();
    m_damage.clear();
    m_upsideDown = false;
    m_frame.reset(zwlr_screencopy_manager_v1_capture_output(m_connection->screencopy(),
                                                            m_settings.showsCursor ? 1 : 0, output));
    // The listener is static because Wayland keeps the pointer to it and does not copy the table.
    zwlr_screencopy_frame_v1_add_listener(m_frame.get(), &listener, this);
}

// Runs inside an event handler once the offers are in. A failure here leaves the frame pending,
// but run sees m_failure in its next round and ends.
void ScreencopyLoop::Copier::copyIntoBuffer()
{
    if (!m_offer) {
        fail(QStringLiteral(
                 "The compositor offers the pictures of %1 only in GPU memory (DMA-BUF), which this "
                 "program cannot read")
                 .arg(m_settings.outputName));
        return;
    }
    if (!isBgrx(m_offer->format) && !isRgbx(m_offer->format)) {
        fail(QStringLiteral(
                 "The compositor offers the pictures of %1 in a format this program cannot read (wl_shm "
                 "format 0x%2)")
                 .arg(m_settings.outputName)
                 .arg(m_offer->format, 8, 16, QLatin1Char('0')));
        return;
    }
    // The compositor takes only a buffer that matches its offer exactly, so a change of mode,
    // stride or format needs a new one. Otherwise the same memory serves frame after frame.
    if (!m_buffer || m_buffer->size() != m_offer->size || m_buffer->stride() != m_offer->stride ||
        m_buffer->format() != m_offer->format) {
        m_buffer.reset();
        Result<std::unique_ptr<ShmBuffer>> made =
            ShmBuffer::make(m_connection->shm(), m_offer->size, m_offer->stride, m_offer->format);
        if (!made) {
            fail(made.reason());
            return;
        }
        m_buffer = std::move(made.value());
        m_freshBuffer = true;
        // Nothing to hand over again until the new buffer holds a picture.
        m_hasPicture = false;
    }
    // copy_with_damage lets the compositor wait until something changes on the output. On a still
    // screen the frame thus stays pending and the loop sleeps, instead of copying the same picture
    // again.
    if (zwlr_screencopy_frame_v1_get_version(m_frame.get()) >=
        ZWLR_SCREENCOPY_FRAME_V1_COPY_WITH_DAMAGE_SINCE_VERSION)
        zwlr_screencopy_frame_v1_copy_with_damage(m_frame.get(), m_buffer->buffer());
    else
        zwlr_screencopy_frame_v1_copy(m_frame.get(), m_buffer->buffer());
}

// Needs m_frame alive, as it asks the frame for its protocol version, and must run once per copy:
// a second run would swap the colours back.
void ScreencopyLoop::Copier::deliver()
{
    const QSize size = m_buffer->size();
    const bool damageKnown = !m_freshBuffer && zwlr_screencopy_frame_v1_get_version(m_frame.get()) >=
                                                   ZWLR_SCREENCOPY_FRAME_V1_DAMAGE_SINCE_VERSION;
    // Put right in the whole buffer, not only where it changed: a picture handed on again later
    // is read whole from it.
    if (isRgbx(m_buffer->format()))
        swapRedAndBlue(m_buffer->pixels(), m_buffer->stride(), size);
    if (m_upsideDown) {
        turnUpsideDown(m_buffer->pixels(), m_buffer->stride(), size);
        // Mirrors the rectangles along with the rows: in a picture 100 high, one with top 10 and
        // height 20 has its bottom at 29 and moves to top 70, covering rows 70 to 89.
        for (QRect& r : m_damage)
            r.moveTop(size.height() - 1 - r.bottom());
    }
    SourceFrame frame;
    // Points into m_buffer without a copy; the next copy writes over the same memory.
    frame.pixels = m_buffer->pixels();
    frame.stride = m_buffer->stride();
    frame.size = size;
    frame.damageKnown = damageKnown;
    if (damageKnown)
        frame.damage = std::move(m_damage);
    m_damage.clear();
    m_freshBuffer = false;
    m_hasPicture = true;
    m_sink->frameArrived(frame);
}

// Hands the picture in the buffer to the sink again without asking the compositor, for instance
// while a still screen brings no new one. The colours and the direction were already put right by
// deliver. Runs on the loop's thread, so it never overlaps with deliver.
void ScreencopyLoop::Copier::feedAgain()
{
    if (!m_hasPicture || !m_buffer)
        return;
    SourceFrame frame;
    frame.pixels = m_buffer->pixels();
    frame.stride = m_buffer->stride();
    frame.size = m_buffer->size();
    m_sink->frameArrived(frame);
}

void ScreencopyLoop::Copier::fail(QString why)
{
    // The first reason wins, as later ones are often only its consequences.
    if (!m_failure)
        m_failure = std::move(why);
}

void ScreencopyLoop::Copier::afterCopyFailed()
{
    m_copyFailed = false;
    // The output's removal may be on its way; a round trip brings it before the verdict.
    if (const Result<Done> answered = m_connection->roundtrip(m_interruption); !answered) {
        fail(answered.reason());
        return;
    }
    if (!m_connection->output(m_settings.outputName)) {
        fail(QStringLiteral("The output %1 is gone").arg(m_settings.outputName));
        return;
    }
    // onReady sets the count back to 0, so only failures without a picture between them add up:
    // the first two lead to another try, the third ends the stream.
    if (++m_failures >= failuresInARow)
        fail(QStringLiteral("The compositor does not copy the output %1").arg(m_settings.outputName));
    // Otherwise the next copy goes out at once, with a buffer fit for the output as it is now.
}

void ScreencopyLoop::Copier::onBuffer(void* data, zwlr_screencopy_frame_v1* frame, std::uint32_t format,
                                      std::uint32_t width, std::uint32_t height, std::uint32_t stride)
{
    auto* self = static_cast<Copier*>(data);
    // QSize and the stride are int, so larger values would not fit.
    if (width > std::uint32_t(std::numeric_limits<int>::max()) ||
        height > std::uint32_t(std::numeric_limits<int>::max()) ||
        stride > std::uint32_t(std::numeric_limits<int>::max()))
        return;
    self->m_offer = Offer{format, QSize(int(width), int(height)), int(stride)};
    // Before version 3 this one offer is all there is.
    if (zwlr_screencopy_frame_v1_get_version(frame) < ZWLR_SCREENCOPY_FRAME_V1_BUFFER_DONE_SINCE_VERSION)
        self->copyIntoBuffer();
}

void ScreencopyLoop::Copier::onFlags(void* data, zwlr_screencopy_frame_v1*, std::uint32_t flags)
{
    static_cast<Copier*>(data)->m_upsideDown = (flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT) != 0;
}

void ScreencopyLoop::Copier::onReady(void* data, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t,
                                     std::uint32_t)
{
    auto* self = static_cast<Copier*>(data);
    self->m_failures = 0;
    // deliver still reads from m_frame, so the frame is let go only afterwards. An empty m_frame
    // is what lets run ask for the next copy.
    self->deliver();
    self->m_frame.reset();
    const Clock::time_point now = Clock::now();
    // Counted from when the picture arrived, not from when it was asked for, as the wait for a
    // change can be long.
    self->m_pacer.consume(now);
    self->m_nextCopy = self->m_pacer.nextDue();
}

void ScreencopyLoop::Copier::onFailed(void* data, zwlr_screencopy_frame_v1*)
{
    auto* self = static_cast<Copier*>(data);
    self->m_frame.reset();
    // Only noted here; run does the rest, because the round trip in afterCopyFailed handles events
    // itself and should not start inside a handler.
    self->m_copyFailed = true;
}

void ScreencopyLoop::Copier::onDamage(void* data, zwlr_screencopy_frame_v1*, std::uint32_t x, std::uint32_t y,
                                      std::uint32_t width, std::uint32_t height)
{
    // Kept within what a QRect holds; the sink clips it to the picture.
    const auto clamp = [](std::uint32_t v) { return int(std::min<std::uint32_t>(v, 1u << 24)); };
    // An empty rectangle says nothing about a change and is left out.
    if (width > 0 && height > 0)
        static_cast<Copier*>(data)->m_damage.emplace_back(clamp(x), clamp(y), clamp(width), clamp(height));
}

void ScreencopyLoop::Copier::onBufferDone(void* data, zwlr_screencopy_frame_v1*)
{
    // From version 3 on the offers end with this event, so the copy starts here and not in
    // onBuffer. If only DMA-BUF was offered, m_offer is still empty.
    static_cast<Copier*>(data)->copyIntoBuffer();
}

ScreencopyLoop::ScreencopyLoop(Settings settings, std::shared_ptr<SourceFrameSink> sink,
                               std::function<void(Result<Done>)> onStarted)
    : m_wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    // Started in the body, when all members are initialised, since the thread uses them at once.
    // The connection is opened on the new thread too, so the constructor does not wait for the
    // compositor.
    m_thread = std::thread([this, settings = std::move(settings), sink = std::move(sink),
                            onStarted = std::move(onStarted)]() mutable {
        Copier copier(std::move(settings), std::move(sink),
                      WlrConnection::Interruption{m_wake, [this] { return m_stopping.load(); }});
        Result<Done> opened =
            m_wake < 0 ? Result<Done>::failed(QStringLiteral("No event descriptor for the capture"))
                       : copier.open();
        const bool started = bool(opened);
        // Called on the loop's thread, exactly once, before any picture reaches the sink. After a
        // failure the thread simply ends.
        onStarted(std::move(opened));
        if (started)
            copier.run(*this);
    });
}

// Must not run on the loop's own thread, for example from onStarted or the sink, because a thread
// cannot join itself.
ScreencopyLoop::~ScreencopyLoop()
{
    // Set before the wake-up, so that the woken loop finds it.
    m_stopping.store(true);
    wake();
    // Joined before the descriptor is closed, as the loop may still be waiting on it. The thread
    // also uses this object until then.
    m_thread.join();
    if (m_wake >= 0)
        close(m_wake);
}

void ScreencopyLoop::feedAgain()
{
    // A flag and not a queue: several calls before the loop gets round to it give one more
    // picture, not several.
    m_feedAgain.store(true);
    wake();
}

void ScreencopyLoop::wake()
{
    if (m_wake < 0)
        return;
    const std::uint64_t one = 1;
    // An eventfd takes exactly 8 bytes. The result can be ignored: a write refused because the
    // counter is full means that a wake-up is already pending.
    [[maybe_unused]] const ssize_t written = write(m_wake, &one, sizeof one);
}

} // namespace lumbra
