#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include <QImage>
#include <QRegion>
#include <QString>

struct wl_client;
struct wl_display;
struct wl_global;
struct wl_resource;

namespace lumbra::test {

/// A Wayland compositor of one output, in this process, with just what a screen copy meets:
/// wl_shm, wl_output (version 4, named) and wlroots' screen copy manager. It serves its clients
/// only inside dispatch(), on the test's thread, so a test decides when the compositor answers,
/// in which pixel format and orientation pictures come, and which copies fail.
class FakeCompositor final {
public:
    /// Listens at $XDG_RUNTIME_DIR/\a socket; the output shows \a content.
    FakeCompositor(const QString& socket, const QString& outputName, const QImage& content);
    ~FakeCompositor();

    FakeCompositor(const FakeCompositor&) = delete;
    FakeCompositor& operator=(const FakeCompositor&) = delete;

    /// wl_shm's format the copies are offered in (WL_SHM_FORMAT_*); none: only DMA-BUFs are.
    void offer(std::uint32_t format) { m_format = format; }
    void offerNoSharedMemory() { m_offersShm = false; }
    /// Pictures are written bottom row first, and say so.
    void setUpsideDown(bool upsideDown) { m_upsideDown = upsideDown; }
    /// The next \a count copies fail.
    void failCopies(int count) { m_failures = count; }
    /// \a area of the output now shows \a colour; a copy waiting for a change completes.
    void paint(const QRect& area, QRgb colour);
    /// Serves the clients for up to \a wait.
    void dispatch(std::chrono::milliseconds wait = std::chrono::milliseconds(2));

    /// How many copies the clients asked for.
    int copiesAsked() const { return m_copiesAsked; }

private:
    struct Frame {
        wl_resource* resource = nullptr;
        wl_resource* buffer = nullptr;
        bool withDamage = false;
        bool copied = false; ///< the client copied before, so the damage since then is known
    };

    void complete(Frame& frame);
    void completeWaiting();
    Frame* frameOf(wl_resource* resource);

    static void bindOutput(wl_client* client, void* data, std::uint32_t version, std::uint32_t id);
    static void bindManager(wl_client* client, void* data, std::uint32_t version, std::uint32_t id);
    static void captureOutput(wl_client* client, wl_resource* manager, std::uint32_t id, std::int32_t cursor,
                              wl_resource* output);
    static void captureRegion(wl_client*, wl_resource*, std::uint32_t, std::int32_t, wl_resource*,
                              std::int32_t, std::int32_t, std::int32_t, std::int32_t);
    static void destroyResource(wl_client*, wl_resource* resource);
    static void copy(wl_client*, wl_resource* frame, wl_resource* buffer);
    static void copyWithDamage(wl_client*, wl_resource* frame, wl_resource* buffer);
    static void frameGone(wl_resource* frame);

    wl_display* m_display = nullptr;
    const QString m_outputName;
    QImage m_content;
    std::uint32_t m_format = 1; // WL_SHM_FORMAT_XRGB8888
    bool m_offersShm = true;
    bool m_upsideDown = false;
    int m_failures = 0;
    int m_copiesAsked = 0;
    QRegion m_changed; ///< since the last copy
    bool m_everCopied = false;
    std::vector<Frame> m_frames;
};

} // namespace lumbra::test
