#include "platform/PictureRing.h"

#include <atomic>
#include <cstring>

namespace lumbra {

namespace {

// Past this many pieces one box is cheaper to copy than the pieces are to keep track of.
constexpr int maximumPieces = 16;

} // namespace

class PictureRing::Picture final : public FrameSurface {
public:
    explicit Picture(QSize size) : FrameSurface(QImage(size, QImage::Format_RGB32)) {}
    using FrameSurface::pixels;
};

void PictureRing::setSize(QSize size)
{
    if (size == m_size)
        return;
    m_slots = {};
    m_size = size;
}

void PictureRing::markChanged(const QRegion& area)
{
    for (Slot& slot : m_slots) {
        if (!slot.picture)
            continue;
        slot.behind += area;
        if (slot.behind.rectCount() > maximumPieces)
            slot.behind = slot.behind.boundingRect();
    }
}

FrameSurfacePtr PictureRing::refresh(const QImage& kept)
{
    if (m_size.isEmpty() || kept.size() != m_size || kept.format() != QImage::Format_RGB32)
        return nullptr;
    for (std::size_t i = 0; i < length; ++i) {
        Slot& slot = m_slots[(m_next + i) % length];
        // The ring's own reference is the only one: no one looks at this picture any more.
        if (slot.picture && slot.picture.use_count() != 1)
            continue;
        // The last holder let go on another thread; its reads of the pixels come before our writes.
        std::atomic_thread_fence(std::memory_order_acquire);
        if (!slot.picture) {
            slot.picture = std::make_shared<Picture>(m_size);
            if (slot.picture->image().isNull()) {
                slot.picture.reset();
                return nullptr;
            }
            slot.behind = QRect(QPoint(0, 0), m_size);
        }
        QImage& pixels = slot.picture->pixels();
        for (const QRect& r : slot.behind) {
            const std::size_t bytes = std::size_t(r.width()) * 4;
            for (int y = r.top(); y <= r.bottom(); ++y)
                std::memcpy(pixels.scanLine(y) + r.left() * 4, kept.constScanLine(y) + r.left() * 4, bytes);
        }
        slot.behind = QRegion();
        m_next = (m_next + i + 1) % length;
        return slot.picture;
    }
    return nullptr;
}

} // namespace lumbra
