// What it costs to shrink one picture of a display for its preview, on the thread that receives
// it: the box filter of the GNOME capture, and Qt's smooth scaling of the same buffer as the yardstick.

#include "platform/FrameScaler.h"

#include <random>

#include <QImage>

#include <benchmark/benchmark.h>

using namespace lumbra;

namespace {

QImage noise(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    std::mt19937 random(7);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = random();
    }
    return image;
}

// Arguments: source width, height, target width, height, and the side of the changed square (0: all).
void boxFilter(benchmark::State& state)
{
    const QSize source(int(state.range(0)), int(state.range(1)));
    const QSize target(int(state.range(2)), int(state.range(3)));
    const QImage frame = noise(source);
    FrameScaler scaler;
    scaler.setGeometry(source, target);
    QImage out(scaler.target(), QImage::Format_RGB32);
    const int side = int(state.range(4));
    const QRect changed =
        side > 0 ? scaler.targetArea(QRect(source.width() / 3, source.height() / 3, side, side)) : out.rect();
    for (auto _ : state) {
        scaler.scale(frame.constBits(), int(frame.bytesPerLine()), changed, out);
        benchmark::DoNotOptimize(out.constBits());
    }
    state.counters["source_MPx"] = double(source.width()) * source.height() / 1e6;
}

// Qt's area-averaging smooth scale of the producer's buffer wrapped without a copy.
void qtSmooth(benchmark::State& state)
{
    const QSize source(int(state.range(0)), int(state.range(1)));
    const QSize target(int(state.range(2)), int(state.range(3)));
    const QImage frame = noise(source);
    for (auto _ : state) {
        const QImage wrapped(frame.constBits(), source.width(), source.height(), frame.bytesPerLine(),
                             QImage::Format_RGB32);
        const QImage out = wrapped.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(out.constBits());
    }
}

} // namespace

BENCHMARK(boxFilter)
    ->Args({1920, 1080, 480, 270, 0})
    ->Args({3840, 2160, 480, 270, 0})
    ->Args({1920, 1080, 500, 281, 0})
    ->Args({1920, 1080, 1920, 1080, 0})
    ->Args({1920, 1080, 480, 270, 64})
    ->Args({3840, 2160, 480, 270, 256})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(qtSmooth)
    ->Args({1920, 1080, 480, 270})
    ->Args({3840, 2160, 480, 270})
    ->Args({1920, 1080, 500, 281})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
