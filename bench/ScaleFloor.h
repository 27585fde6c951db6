#pragma once

#include <memory>

#include <QRect>
#include <QSize>

namespace lumbra {
class RootScaler;
class ShmSegment;
class XcbConnection;
} // namespace lumbra

namespace lumbra::bench {

/// The least a scaled preview can cost: the server scales an area of the screen with XRender and
/// hands the small picture over in shared memory, with no damage tracking, cursor or painting.
class ScaleFloor final {
public:
    /// Nothing when the server lacks RENDER or MIT-SHM.
    static std::unique_ptr<ScaleFloor> create(const QRect& area, QSize size);
    ~ScaleFloor();

    /// Scales the whole area once and waits for the picture.
    bool frame();

private:
    ScaleFloor(std::unique_ptr<XcbConnection> connection, std::unique_ptr<RootScaler> scaler,
               std::unique_ptr<ShmSegment> segment, std::uint32_t shmSeg, const QRect& area, QSize size);

    std::unique_ptr<XcbConnection> m_connection;
    std::unique_ptr<RootScaler> m_scaler;
    std::unique_ptr<ShmSegment> m_segment;
    std::uint32_t m_shmSeg;
    QRect m_area;
    QSize m_size;
};

} // namespace lumbra::bench
