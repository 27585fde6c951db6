/*
 * Answers Wayland clients from one QImage, without threads of its own. A client binds the output
 * and the screen copy manager, and each capture request adds a Frame to m_frames and offers a
 * buffer layout. The client's copy request then brings the buffer, and complete() fills it, fails
 * it or rejects it. A copy with damage may stay in m_frames until paint() records a change in
 * m_changed. Requests are handled inside dispatch(), while paint() completes waiting copies
 * directly and leaves their events for the next dispatch() to flush.
 */
#include "FakeCompositor.h"

#include <algorithm>
#include <cstring>

#include <wayland-server.h>

#include "wlr-screencopy-unstable-v1-server-protocol.h"

namespace lumbra::test {

namespace {

// The pixel of colour \a rgb as wl_shm's \a format stores it, little-endian.
std::uint32_t stored(QRgb rgb, std::uint32_t format)
{
    // For 0x112233 the XBGR and ABGR formats give 0xFF332211, which lies in memory as 11 22 33 FF.
    // The other branch gives 0xFF112233, in memory 33 22 11 FF. The top byte is always 0xFF, so
    // formats with alpha read as opaque.
    const std::uint32_t r = qRed(rgb), g = qGreen(rgb), b = qBlue(rgb);
    if (format == WL_SHM_FORMAT_XBGR8888 || format == WL_SHM_FORMAT_ABGR8888)
        return 0xFF000000u | b << 16 | g << 8 | r;
    return 0xFF000000u | r << 16 | g << 8 | b;
}

} // namespace

// The content is converted to 32 bits a pixel because complete() reads its rows as QRgb.
FakeCompositor::FakeCompositor(const QString& socket, const QString& outputName, const QImage& content)
    : m_display(wl_display_create()), m_outputName(outputName),
      m_content(content.convertToFormat(QImage::Format_RGB32))
{
    wl_display_add_socket(m_display, socket.toUtf8().constData());
    // This call already announces ARGB8888 and XRGB8888, so only the further formats are added
    // below.
    wl_display_init_shm(m_display);
    wl_display_add_shm_format(m_display, WL_SHM_FORMAT_XBGR8888);
    wl_display_add_shm_format(m_display, WL_SHM_FORMAT_ABGR8888);
    wl_display_add_shm_format(m_display, WL_SHM_FORMAT_RGB565);
    // Passing this as the data is how the static bind functions find their compositor again.
    wl_global_create(m_display, &wl_output_interface, 4, this, &FakeCompositor::bindOutput);
    wl_global_create(m_display, &zwlr_screencopy_manager_v1_interface, 3, this, &FakeCompositor::bindManager);
}

FakeCompositor::~FakeCompositor()
{
    // Clients go first, as destroying the display does not end them. Their frames call frameGone()
    // on the way, which still needs m_frames, and the members outlive this body.
    wl_display_destroy_clients(m_display);
    wl_display_destroy(m_display);
}

void FakeCompositor::paint(const QRect& area, QRgb colour)
{
    // Clipped to the picture, since setPixel() accepts only coordinates inside the image.
    const QRect inside = area & m_content.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            m_content.setPixel(x, y, colour);
    // Must come before completeWaiting(), which reports this region as damage and clears it once a
    // copy succeeds.
    m_changed += inside;
    completeWaiting();
}

void FakeCompositor::dispatch(std::chrono::milliseconds wait)
{
    // Events queued since the last call, such as copies completed by paint(), go out before the
    // wait. The second flush sends the answers to what was just read.
    wl_display_flush_clients(m_display);
    wl_event_loop_dispatch(wl_display_get_event_loop(m_display), int(wait.count()));
    wl_display_flush_clients(m_display);
}

void FakeCompositor::bindOutput(wl_client* client, void* data, std::uint32_t version, std::uint32_t id)
{
    auto* self = static_cast<FakeCompositor*>(data);
    wl_resource* output = wl_resource_create(client, &wl_output_interface, int(std::min(version, 4u)), id);
    static const struct wl_output_interface implementation = {&FakeCompositor::destroyResource};
    wl_resource_set_implementation(output, &implementation, self, nullptr);
    wl_output_send_geometry(output, 0, 0, 0, 0, WL_OUTPUT_SUBPIXEL_UNKNOWN, "fake", "fake",
                            WL_OUTPUT_TRANSFORM_NORMAL);
    wl_output_send_mode(output, WL_OUTPUT_MODE_CURRENT, self->m_content.width(), self->m_content.height(),
                        60000);
    // A client may bind an older version that lacks these events, so each is sent only from the
    // version that has it. The name goes before done, which closes the batch of properties.
    if (version >= WL_OUTPUT_NAME_SINCE_VERSION)
        wl_output_send_name(output, self->m_outputName.toUtf8().constData());
    if (version >= WL_OUTPUT_DONE_SINCE_VERSION)
        wl_output_send_done(output);
}

void FakeCompositor::bindManager(wl_client* client, void* data, std::uint32_t version, std::uint32_t id)
{
    wl_resource* manager =
        wl_resource_create(client, &zwlr_screencopy_manager_v1_interface, int(std::min(version, 3u)), id);
    static const struct zwlr_screencopy_manager_v1_interface implementation = {
        &FakeCompositor::captureOutput, &FakeCompositor::captureRegion, &FakeCompositor::destroyResource};
    wl_resource_set_implementation(manager, &implementation, data, nullptr);
}

void FakeCompositor::captureOutput(wl_client* client, wl_resource* manager, std::uint32_t id, std::int32_t,
                                   wl_resource*)
{
    auto* self = static_cast<FakeCompositor*>(wl_resource_get_user_data(manager));
    // The frame takes the manager's version, so it follows what the client bound.
    wl_resource* frame =
        wl_resource_create(client, &zwlr_screencopy_frame_v1_interface, wl_resource_get_version(manager), id);
    static const struct zwlr_screencopy_frame_v1_interface implementation = {
        &FakeCompositor::copy, &FakeCompositor::destroyResource, &FakeCompositor::copyWithDamage};
    wl_resource_set_implementation(frame, &implementation, self, &FakeCompositor::frameGone);
    // No buffer yet: the frame counts as waiting only after a copy request has set one.
    self->m_frames.push_back({frame, nullptr, false, false});
    const QSize size = self->m_content.size();
    // The stride offered is four bytes a pixel, 7680 for a width of 1920. When shared memory is
    // switched off, the client gets buffer_done with no such offer before it.
    if (self->m_offersShm)
        zwlr_screencopy_frame_v1_send_buffer(frame, self->m_format, std::uint32_t(size.width()),
                                             std::uint32_t(size.height()), std::uint32_t(size.width() * 4));
    zwlr_screencopy_frame_v1_send_buffer_done(frame);
}

void FakeCompositor::captureRegion(wl_client*, wl_resource*, std::uint32_t, std::int32_t, wl_resource*,
                                   std::int32_t, std::int32_t, std::int32_t, std::int32_t)
{}

void FakeCompositor::destroyResource(wl_client*, wl_resource* resource)
{
    wl_resource_destroy(resource);
}

// Runs whenever a frame's resource ends, by request or with its client, so m_frames holds no dead
// resource for completeWaiting() to write to.
void FakeCompositor::frameGone(wl_resource* frame)
{
    auto* self = static_cast<FakeCompositor*>(wl_resource_get_user_data(frame));
    std::erase_if(self->m_frames, [frame](const Frame& f) { return f.resource == frame; });
}

// The pointer goes into a vector that grows and shrinks with the frames, so it must not be kept
// beyond the request being handled.
FakeCompositor::Frame* FakeCompositor::frameOf(wl_resource* resource)
{
    const auto found = std::find_if(m_frames.begin(), m_frames.end(),
                                    [resource](const Frame& f) { return f.resource == resource; });
    return found == m_frames.end() ? nullptr : &*found;
}

// A plain copy is answered at once, whether or not anything changed.
void FakeCompositor::copy(wl_client*, wl_resource* frame, wl_resource* buffer)
{
    auto* self = static_cast<FakeCompositor*>(wl_resource_get_user_data(frame));
    Frame* pending = self->frameOf(frame);
    ++self->m_copiesAsked;
    pending->buffer = buffer;
    self->complete(*pending);
}

void FakeCompositor::copyWithDamage(wl_client*, wl_resource* frame, wl_resource* buffer)
{
    auto* self = static_cast<FakeCompositor*>(wl_resource_get_user_data(frame));
    Frame* pending = self->frameOf(frame);
    ++self->m_copiesAsked;
    pending->buffer = buffer;
    // Set before complete(), which sends damage only for frames marked this way. A pending failure
    // also ends the wait below, so that failCopies() takes effect without a paint().
    pending->withDamage = true;
    // The first copy goes at once; later ones wait until something changes.
    if (!self->m_everCopied || !self->m_changed.isEmpty() || self->m_failures > 0)
        self->complete(*pending);
}

void FakeCompositor::completeWaiting()
{
    // complete() only queues events and removes no frame, so looping over m_frames while calling
    // it is sound.
    for (Frame& frame : m_frames)
        if (frame.buffer && !frame.copied)
            complete(frame);
}

void FakeCompositor::complete(Frame& frame)
{
    // Marked first, so that a failed or rejected frame is not answered a second time by
    // completeWaiting().
    frame.copied = true;
    // Returning here leaves m_changed as it was, so the damage goes to the next copy that
    // succeeds.
    if (m_failures > 0) {
        --m_failures;
        zwlr_screencopy_frame_v1_send_failed(frame.resource);
        return;
    }
    wl_shm_buffer* shm = wl_shm_buffer_get(frame.buffer);
    const QSize size = m_content.size();
    // The buffer must match the offer in size and format, and one that is not shared memory gives
    // null. The protocol error ends the client's connection, where a failed copy would let it try
    // again.
    if (!shm || wl_shm_buffer_get_width(shm) != size.width() ||
        wl_shm_buffer_get_height(shm) != size.height() || wl_shm_buffer_get_format(shm) != m_format) {
        wl_resource_post_error(frame.resource, ZWLR_SCREENCOPY_FRAME_V1_ERROR_INVALID_BUFFER, "wrong buffer");
        return;
    }
    const int stride = wl_shm_buffer_get_stride(shm);
    // Brackets the writing so that libwayland can handle a client that shrinks the pool meanwhile,
    // which would otherwise kill this process with SIGBUS.
    wl_shm_buffer_begin_access(shm);
    auto* pixels = static_cast<unsigned char*>(wl_shm_buffer_get_data(shm));
    for (int y = 0; y < size.height(); ++y) {
        // In a picture of 100 rows, source row 0 goes to buffer row 99 when upside down.
        const int row = m_upsideDown ? size.height() - 1 - y : y;
        auto* out = reinterpret_cast<std::uint32_t*>(pixels + std::ptrdiff_t(row) * stride);
        const auto* in = reinterpret_cast<const QRgb*>(m_content.constScanLine(y));
        for (int x = 0; x < size.width(); ++x)
            out[x] = stored(in[x], m_format);
    }
    wl_shm_buffer_end_access(shm);
    zwlr_screencopy_frame_v1_send_flags(frame.resource,
                                        m_upsideDown ? ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT : 0);
    if (frame.withDamage) {
        // Before the first successful copy there is nothing to compare with, so the whole picture
        // is damaged.
        const QRegion damage = m_everCopied ? m_changed : QRegion(m_content.rect());
        for (const QRect& r : damage) {
            // In the buffer's rows, which run the other way when it is upside down.
            const int top = m_upsideDown ? size.height() - 1 - r.bottom() : r.top();
            zwlr_screencopy_frame_v1_send_damage(frame.resource, std::uint32_t(r.x()), std::uint32_t(top),
                                                 std::uint32_t(r.width()), std::uint32_t(r.height()));
        }
    }
    // Ready closes the copy, so flags and damage have to be sent before it.
    zwlr_screencopy_frame_v1_send_ready(frame.resource, 0, 0, 0);
    m_everCopied = true;
    m_changed = QRegion();
}

} // namespace lumbra::test
