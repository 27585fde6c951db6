#pragma once

#include "platform/FrameSurface.h"

#include <QObject>

namespace lumbra {

/// The picture a preview shows: the surface last put on it, held by reference. The view paints it.
class PreviewPicture final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    const FrameSurfacePtr& surface() const { return m_surface; }
    /// Replaces the picture at once; the view repaints without any transition.
    void setSurface(FrameSurfacePtr surface);

signals:
    void surfaceChanged();

private:
    FrameSurfacePtr m_surface;
};

} // namespace lumbra
