#include "preview/QtScreenSource.h"

#include <QGuiApplication>
#include <QScreen>

namespace lumbra {

std::vector<QRect> QtScreenSource::availableGeometries() const
{
    std::vector<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.push_back(screen->availableGeometry());
    return areas;
}

} // namespace lumbra
