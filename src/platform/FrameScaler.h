#pragma once

#include <cstdint>
#include <vector>

#include <QImage>
#include <QRect>
#include <QSize>

namespace lumbra {

/// Shrinks 32-bit BGRx pictures with a box filter: each target pixel is the mean of the source
/// pixels under it, with the boxes' edges on whole source pixels. Each source pixel of an area
/// being scaled is read once, and a target pixel depends only on the source pixels in its box, so
/// after a change only the target pixels over it are done again.
class FrameScaler final {
public:
    /// Scales pictures of \a source to \a target from now on; \a target is kept within
    /// \a source and at least one pixel in each direction.
    void setGeometry(QSize source, QSize target);
    QSize source() const { return m_source; }
    QSize target() const { return m_target; }

    /// The target pixels whose boxes hold any of the source pixels in \a area.
    QRect targetArea(const QRect& area) const;

    /// Recomputes \a area (target pixels) of \a target, an RGB32 image of the target size, from
    /// the source picture at \a pixels with \a stride bytes a row.
    void scale(const unsigned char* pixels, int stride, const QRect& area, QImage& target);

private:
    int columnOf(int x) const;
    int rowOf(int y) const;
    void copy(const unsigned char* pixels, int stride, const QRect& area, QImage& target) const;

    QSize m_source;
    QSize m_target;
    std::vector<int> m_columns; ///< the first source column of each target column, then the width
    std::vector<int> m_rows;
    std::vector<float> m_columnWeights; ///< 1 / how many columns of each target column's box are read
    std::vector<float> m_rowWeights;
    bool m_tallBoxes = false; ///< a column of a box can overflow 16 bits
    std::vector<std::uint16_t> m_sums16;
    std::vector<std::uint32_t> m_sums32;
};

} // namespace lumbra
