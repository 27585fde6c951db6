#include "preview/QtScreenSource.h"

#include <QGuiApplication>
#include <QScreen>

namespace lumbra {

std::vector<QRect> QtScreenSource::availableGeometries() const
{
    std::vector<QRect> all;
    std::vector<QRect> seen;
    for (const QScreen* screen : QGuiApplication::screens()) {
        all.push_back(screen->availableGeometry());
        if (!m_seen || m_seen(*screen))
            seen.push_back(screen->availableGeometry());
    }
    // With nothing a person sees, a window is still better on some screen than on none.
    return seen.empty() ? all : seen;
}

} // namespace lumbra
