#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include <QSize>

#include <xcb/shm.h>

namespace lumbra {

class XcbConnection;
class X11FrameSurface;

/// The three pictures a stream writes in turn. With MIT-SHM each one's segment is attached to the
/// X server, which writes the frame straight into it.
class SurfaceRing final {
public:
    static constexpr std::size_t length = 3;

    struct Slot {
        std::shared_ptr<X11FrameSurface> surface;
        xcb_shm_seg_t segment = XCB_NONE; ///< XCB_NONE for a surface in its own memory
    };

    SurfaceRing(XcbConnection& connection, bool sharedMemory);
    ~SurfaceRing();

    SurfaceRing(const SurfaceRing&) = delete;
    SurfaceRing& operator=(const SurfaceRing&) = delete;

    bool usesSharedMemory() const { return m_sharedMemory; }

    /// Pictures of another size replace the ring; the old ones stay valid for whoever holds them.
    void setSize(QSize size);
    QSize size() const { return m_size; }

    /// The next slot whose surface nobody else holds, made on first use (in memory of its own once
    /// the server has failed to attach a segment); null when every surface is still held: the
    /// frame is then dropped rather than written over a picture in use.
    const Slot* acquire();

private:
    bool fill(Slot& slot);
    void release(Slot& slot);

    XcbConnection& m_connection;
    bool m_sharedMemory;
    QSize m_size;
    std::array<Slot, length> m_slots;
    std::size_t m_next = 0;
};

} // namespace lumbra
