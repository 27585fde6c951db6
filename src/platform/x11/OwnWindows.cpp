/*
 * Joins the frames of the visible top-level windows into one region, each first scaled from Qt's
 * coordinates to server pixels.
 */
#include "platform/x11/OwnWindows.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace lumbra {

namespace {

// Qt keeps a screen's origin in server pixels and scales what lies inside it.
QRect toNative(const QRect& rect, const QWindow& window)
{
    const qreal ratio = window.devicePixelRatio();
    const QScreen* screen = window.screen();
    if (qFuzzyCompare(ratio, 1.0) || !screen)
        return rect;
    const QPointF origin = screen->geometry().topLeft();
    // With ratio 2 and a screen origin at x = 1920, a window at 2020 lands at 1920 + 100 * 2 =
    // 2120.
    const QPointF topLeft = origin + (QPointF(rect.topLeft()) - origin) * ratio;
    return QRectF(topLeft, QSizeF(rect.size()) * ratio).toAlignedRect();
}

} // namespace

QRegion OwnWindows::nativeArea()
{
    QRegion area;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return area;
    for (const QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible())
            area += toNative(window->frameGeometry(), *window);
    }
    return area;
}

} // namespace lumbra
