/*
 * Holds the pixels of a captured picture and shows them as an image. The two factories differ in
 * where the buffer comes from; both pass its address to one constructor, which wraps it without
 * copying.
 */
#include "platform/x11/X11FrameSurface.h"

#include "platform/x11/ShmSegment.h"

namespace lumbra {

namespace {

std::size_t byteCount(QSize size)
{
    // Widened before multiplying, so the product is not computed in int: 1920 x 1080 takes
    // 8,294,400 bytes.
    return std::size_t(size.width()) * std::size_t(size.height()) * 4;
}

} // namespace

std::shared_ptr<X11FrameSurface> X11FrameSurface::inSharedMemory(QSize size)
{
    std::unique_ptr<ShmSegment> segment = ShmSegment::create(byteCount(size));
    if (!segment)
        return nullptr;
    // Read out before the segment is moved into the surface.
    std::uint8_t* bits = segment->data();
    return std::shared_ptr<X11FrameSurface>(new X11FrameSurface(size, bits, std::move(segment), nullptr));
}

std::shared_ptr<X11FrameSurface> X11FrameSurface::inOwnMemory(QSize size)
{
    auto memory = std::make_unique<std::uint8_t[]>(byteCount(size));
    std::uint8_t* bits = memory.get();
    return std::shared_ptr<X11FrameSurface>(new X11FrameSurface(size, bits, nullptr, std::move(memory)));
}

// The QImage only borrows the buffer, so exactly one of the two owners is set to keep it alive.
X11FrameSurface::X11FrameSurface(QSize size, std::uint8_t* bits, std::unique_ptr<ShmSegment> segment,
                                 std::unique_ptr<std::uint8_t[]> ownMemory)
    : FrameSurface(QImage(bits, size.width(), size.height(), size.width() * 4, QImage::Format_RGB32)),
      m_bits(bits), m_segment(std::move(segment)), m_ownMemory(std::move(ownMemory))
{}

X11FrameSurface::~X11FrameSurface() = default;

} // namespace lumbra
