#pragma once

#include "platform/FrameSurface.h"

#include <cstdint>
#include <memory>

#include <QSize>

namespace lumbra {

class ShmSegment;

/// A captured picture in memory it owns: a shared-memory segment the X server writes into, or
/// plain memory for servers without MIT-SHM. Its pixels stay valid as long as the surface lives,
/// also after the stream and its connection are gone.
class X11FrameSurface final : public FrameSurface {
public:
    /// Nothing when no segment can be had.
    static std::shared_ptr<X11FrameSurface> inSharedMemory(QSize size);
    static std::shared_ptr<X11FrameSurface> inOwnMemory(QSize size);
    ~X11FrameSurface() override;

    QSize size() const { return image().size(); }
    int bytesPerLine() const { return size().width() * 4; }
    /// Where the stream writes; never through image(), whose copies would detach.
    std::uint8_t* bits() const { return m_bits; }
    /// Null for a surface in its own memory.
    ShmSegment* segment() const { return m_segment.get(); }

private:
    X11FrameSurface(QSize size, std::uint8_t* bits, std::unique_ptr<ShmSegment> segment,
                    std::unique_ptr<std::uint8_t[]> ownMemory);

    std::uint8_t* m_bits;
    std::unique_ptr<ShmSegment> m_segment;
    std::unique_ptr<std::uint8_t[]> m_ownMemory;
};

} // namespace lumbra
