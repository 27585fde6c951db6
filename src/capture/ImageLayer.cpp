/*
 * Stores the surface before signalling, so contentsChanged listeners already read the new picture.
 */
#include "capture/ImageLayer.h"

namespace lumbra {

void ImageLayer::setContents(FrameSurfacePtr surface)
{
    m_contents = std::move(surface);
    emit contentsChanged();
}

} // namespace lumbra
