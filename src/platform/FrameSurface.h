#pragma once

#include <memory>

#include <QImage>

namespace lumbra {

/// One captured picture in 32-bit BGRA (QImage::Format_RGB32 on a little-endian machine), handed
/// from the stream to the screen by reference: nobody copies its pixels on the way. A stream may
/// write into a surface again once no one else holds it.
class FrameSurface {
public:
    explicit FrameSurface(QImage image) : m_image(std::move(image)) {}
    virtual ~FrameSurface() = default;

    FrameSurface(const FrameSurface&) = delete;
    FrameSurface& operator=(const FrameSurface&) = delete;

    /// A view of the surface's memory, valid while the surface lives.
    const QImage& image() const { return m_image; }

protected:
    QImage& pixels() { return m_image; }

private:
    QImage m_image;
};

using FrameSurfacePtr = std::shared_ptr<const FrameSurface>;

} // namespace lumbra
