#include "platform/ScaledFrameSink.h"

#include <gtest/gtest.h>

#include <QImage>

namespace lumbra {
namespace {

using namespace std::chrono_literals;

// Frames go straight in, on the test's thread; each one a frame interval after the one before.
class ScaledFrameSinkTest : public ::testing::Test {
protected:
    ScaledFrameSink::Clock::time_point m_now{};
    std::vector<QImage> m_pictures;
    ScaledFrameSink m_sink{10ms, [this] { return m_now; }, handlers()};

    ScaledFrameSink::Handlers handlers()
    {
        ScaledFrameSink::Handlers h;
        h.picture = [this](FrameStatus status, FrameSurfacePtr surface) {
            if (status == FrameStatus::Complete && surface)
                m_pictures.push_back(surface->image().copy());
        };
        h.retryAt = [](ScaledFrameSink::Clock::time_point) {};
        h.failed = [](const QString&) {};
        return h;
    }

    void push(const QImage& picture, std::optional<std::vector<QRect>> damage)
    {
        SourceFrame frame;
        frame.pixels = picture.constBits();
        frame.stride = static_cast<int>(picture.bytesPerLine());
        frame.size = picture.size();
        frame.damageKnown = damage.has_value();
        frame.damage = damage.value_or(std::vector<QRect>{});
        m_sink.frameArrived(frame);
        m_now += 10ms;
    }
};

QImage solid(QRgb colour)
{
    QImage image(QSize(64, 36), QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A producer that never says where its output is (wlroots) gives damage in the frame's own pixels.
TEST_F(ScaledFrameSinkTest, DamageOfAProducerWithoutAPlaceIsReadInTheFramesPixels)
{
    push(solid(0xFF0000), std::nullopt);
    push(solid(0xFFFFFF), std::vector{QRect(0, 0, 8, 8)});
    ASSERT_EQ(m_pictures.size(), 2u);
    EXPECT_EQ(m_pictures[1].pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(m_pictures[1].pixel(63, 35) & 0xFFFFFF, 0xFF0000u);
}

// Where the place cannot be told (a scaled monitor), no damage is trusted: the whole picture is redone.
TEST_F(ScaledFrameSinkTest, WithoutAPlaceDamageRedoesTheWholePicture)
{
    m_sink.setMonitorOrigin(std::nullopt);
    push(solid(0xFF0000), std::nullopt);
    push(solid(0xFFFFFF), std::vector{QRect(0, 0, 8, 8)});
    ASSERT_EQ(m_pictures.size(), 2u);
    EXPECT_EQ(m_pictures[1].pixel(63, 35) & 0xFFFFFF, 0xFFFFFFu);
}

} // namespace
} // namespace lumbra
