#pragma once

#include "platform/FrameSurface.h"

#include <array>
#include <cstddef>
#include <memory>

#include <QImage>
#include <QRegion>
#include <QSize>

namespace lumbra {

/// The three pictures a stream hands out in turn. The stream keeps its own, always current,
/// picture; each of these is brought up to date from it when its turn comes, where it lags. A
/// picture that someone else still holds is never written.
class PictureRing final {
public:
    static constexpr std::size_t length = 3;

    /// Pictures of another size replace the ring; the old ones stay valid for whoever holds them.
    void setSize(QSize size);
    QSize size() const { return m_size; }

    /// \a area of the kept picture changed: every picture lags there until its next turn.
    void markChanged(const QRegion& area);

    /// The next picture nobody else holds, with \a kept (of the ring's size) copied in where it
    /// lagged; null when every picture is still held: the turn is then skipped rather than a
    /// picture in use written over.
    FrameSurfacePtr refresh(const QImage& kept);

private:
    class Picture;
    struct Slot {
        std::shared_ptr<Picture> picture;
        QRegion behind; ///< where the picture differs from the kept one
    };

    QSize m_size;
    std::array<Slot, length> m_slots;
    std::size_t m_next = 0;
};

} // namespace lumbra
