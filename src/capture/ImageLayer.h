#pragma once

#include "platform/FrameSurface.h"

#include <QObject>

namespace lumbra {

/// The picture a preview shows: the surface last put on it, held by reference. The view paints it.
class ImageLayer final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    const FrameSurfacePtr& contents() const { return m_contents; }
    /// Replaces the picture at once; the view repaints without any transition.
    void setContents(FrameSurfacePtr surface);

signals:
    void contentsChanged();

private:
    FrameSurfacePtr m_contents;
};

} // namespace lumbra
