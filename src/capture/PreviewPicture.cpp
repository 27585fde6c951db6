/*
 * Swaps in the surface before signalling, so directly connected slots read the new one.
 */
#include "capture/PreviewPicture.h"

namespace lumbra {

void PreviewPicture::setSurface(FrameSurfacePtr surface)
{
    m_surface = std::move(surface);
    emit surfaceChanged();
}

} // namespace lumbra
