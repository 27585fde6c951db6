#include "platform/FrameScaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace lumbra {

namespace {

constexpr int channels = 4;
// 255 × 257 is the most a 16-bit sum of a box's column holds.
constexpr int shortBoxLimit = 257;

// Reading and adding up the picture is all the cost: a box three or more pixels wide or tall is
// averaged over every other column or row of it, as a bilinear filter reads two of every four.
inline int columnStep(int width)
{
    return width >= 3 ? 2 : 1;
}

inline int sampled(int length)
{
    const int step = columnStep(length);
    return (length + step - 1) / step;
}

inline std::uint32_t opaque(std::int32_t b, std::int32_t g, std::int32_t r)
{
    return 0xFF000000u | std::uint32_t(std::clamp(r, 0, 255)) << 16 |
           std::uint32_t(std::clamp(g, 0, 255)) << 8 | std::uint32_t(std::clamp(b, 0, 255));
}

// The column sums of one band of rows: each source row is added over one row of sums.
template <typename Sum>
void sumColumnsPlain(Sum* sums, const unsigned char* first, std::ptrdiff_t stride, int rows, int count)
{
    for (int i = 0; i < count; ++i)
        sums[i] = first[i];
    for (int r = 1; r < rows; ++r) {
        const unsigned char* row = first + r * stride;
        for (int i = 0; i < count; ++i)
            sums[i] = Sum(sums[i] + row[i]);
    }
}

// The column sums of one band, box by box, into target pixels (opaque, as RGB32 wants).
template <typename Sum>
void averageBoxesPlain(const Sum* sums, const int* columns, const float* columnWeights, float rowWeight,
                       int count, std::uint32_t* out)
{
    const int origin = columns[0];
    for (int i = 0; i < count; ++i) {
        std::uint64_t b = 0, g = 0, r = 0;
        for (int x = columns[i]; x < columns[i + 1]; x += columnStep(columns[i + 1] - columns[i])) {
            const Sum* s = sums + (x - origin) * channels;
            b += s[0];
            g += s[1];
            r += s[2];
        }
        const float weight = columnWeights[i] * rowWeight;
        out[i] = opaque(std::int32_t(float(b) * weight + 0.5f), std::int32_t(float(g) * weight + 0.5f),
                        std::int32_t(float(r) * weight + 0.5f));
    }
}

#ifdef __SSE2__

// 16-bit column sums: each strip of 64 bytes is summed down the band in registers, so the source
// is read once and the sums are written once a band.
void sumColumns(std::uint16_t* sums, const unsigned char* first, std::ptrdiff_t stride, int rows, int count)
{
    constexpr int strip = 64;
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + strip <= count; i += strip) {
        // Named, not an array, so that all eight stay in registers.
        __m128i s0 = zero, s1 = zero, s2 = zero, s3 = zero, s4 = zero, s5 = zero, s6 = zero, s7 = zero;
        const unsigned char* p = first + i;
        for (int r = 0; r < rows; ++r, p += stride) {
            const __m128i* row = reinterpret_cast<const __m128i*>(p);
            const __m128i v0 = _mm_loadu_si128(row), v1 = _mm_loadu_si128(row + 1);
            const __m128i v2 = _mm_loadu_si128(row + 2), v3 = _mm_loadu_si128(row + 3);
            s0 = _mm_add_epi16(s0, _mm_unpacklo_epi8(v0, zero));
            s1 = _mm_add_epi16(s1, _mm_unpackhi_epi8(v0, zero));
            s2 = _mm_add_epi16(s2, _mm_unpacklo_epi8(v1, zero));
            s3 = _mm_add_epi16(s3, _mm_unpackhi_epi8(v1, zero));
            s4 = _mm_add_epi16(s4, _mm_unpacklo_epi8(v2, zero));
            s5 = _mm_add_epi16(s5, _mm_unpackhi_epi8(v2, zero));
            s6 = _mm_add_epi16(s6, _mm_unpacklo_epi8(v3, zero));
            s7 = _mm_add_epi16(s7, _mm_unpackhi_epi8(v3, zero));
        }
        __m128i* out = reinterpret_cast<__m128i*>(sums + i);
        _mm_storeu_si128(out, s0);
        _mm_storeu_si128(out + 1, s1);
        _mm_storeu_si128(out + 2, s2);
        _mm_storeu_si128(out + 3, s3);
        _mm_storeu_si128(out + 4, s4);
        _mm_storeu_si128(out + 5, s5);
        _mm_storeu_si128(out + 6, s6);
        _mm_storeu_si128(out + 7, s7);
    }
    if (i < count)
        sumColumnsPlain(sums + i, first + i, stride, rows, count - i);
}

// A pixel's four channels stay one vector from the sums to the rounded mean.
void averageBoxes(const std::uint16_t* sums, const int* columns, const float* columnWeights, float rowWeight,
                  int count, std::uint32_t* out)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128 half = _mm_set1_ps(0.5f);
    const int origin = columns[0];
    for (int i = 0; i < count; ++i) {
        const std::uint16_t* s = sums + (columns[i] - origin) * channels;
        const std::uint16_t* end = sums + (columns[i + 1] - origin) * channels;
        const int step = columnStep(columns[i + 1] - columns[i]) * channels;
        __m128i total = zero;
        if (step == channels) {
            for (; s + 2 * channels <= end; s += 2 * channels) {
                const __m128i two = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
                total = _mm_add_epi32(total, _mm_unpacklo_epi16(two, zero));
                total = _mm_add_epi32(total, _mm_unpackhi_epi16(two, zero));
            }
        }
        for (; s < end; s += step)
            total = _mm_add_epi32(
                total, _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s)), zero));
        const __m128 weight = _mm_set1_ps(columnWeights[i] * rowWeight);
        __m128i mean = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(total), weight), half));
        mean = _mm_packus_epi16(_mm_packs_epi32(mean, mean), zero);
        out[i] = 0xFF000000u | std::uint32_t(_mm_cvtsi128_si32(mean));
    }
}

#else

void sumColumns(std::uint16_t* sums, const unsigned char* first, std::ptrdiff_t stride, int rows, int count)
{
    sumColumnsPlain(sums, first, stride, rows, count);
}

void averageBoxes(const std::uint16_t* sums, const int* columns, const float* columnWeights, float rowWeight,
                  int count, std::uint32_t* out)
{
    averageBoxesPlain(sums, columns, columnWeights, rowWeight, count, out);
}

#endif

// Boxes taller than 16-bit sums allow, which only tiny pictures have, take the plain way.
void sumColumns(std::uint32_t* sums, const unsigned char* first, std::ptrdiff_t stride, int rows, int count)
{
    sumColumnsPlain(sums, first, stride, rows, count);
}

void averageBoxes(const std::uint32_t* sums, const int* columns, const float* columnWeights, float rowWeight,
                  int count, std::uint32_t* out)
{
    averageBoxesPlain(sums, columns, columnWeights, rowWeight, count, out);
}

// Where target pixel i's box starts: the boxes split \a source as evenly as whole pixels allow.
std::vector<int> boxStarts(int source, int target)
{
    std::vector<int> starts(std::size_t(target) + 1);
    for (int i = 0; i <= target; ++i)
        starts[std::size_t(i)] = int(std::int64_t(i) * source / target);
    return starts;
}

// 1 / the number of columns (rows) of each box that are read.
std::vector<float> inverseWidths(const std::vector<int>& starts)
{
    std::vector<float> weights(starts.size() - 1);
    for (std::size_t i = 0; i + 1 < starts.size(); ++i)
        weights[i] = 1.0f / float(sampled(starts[i + 1] - starts[i]));
    return weights;
}

} // namespace

void FrameScaler::setGeometry(QSize source, QSize target)
{
    if (source.isEmpty()) {
        *this = FrameScaler();
        return;
    }
    target = target.boundedTo(source).expandedTo(QSize(1, 1));
    if (source == m_source && target == m_target)
        return;
    m_source = source;
    m_target = target;
    m_columns = boxStarts(source.width(), target.width());
    m_rows = boxStarts(source.height(), target.height());
    m_columnWeights = inverseWidths(m_columns);
    m_rowWeights = inverseWidths(m_rows);
    // The boxes are as tall as the ratio, rounded up.
    const int tallest = (source.height() + target.height() - 1) / target.height();
    m_tallBoxes = tallest > shortBoxLimit;
    const std::size_t row = std::size_t(source.width()) * channels;
    m_sums16.assign(m_tallBoxes ? 0 : row, 0);
    m_sums32.assign(m_tallBoxes ? row : 0, 0);
}

int FrameScaler::columnOf(int x) const
{
    // The last box that starts at or before x.
    const std::int64_t w = m_source.width(), t = m_target.width();
    return int(((x + 1) * t + w - 1) / w - 1);
}

int FrameScaler::rowOf(int y) const
{
    const std::int64_t h = m_source.height(), t = m_target.height();
    return int(((y + 1) * t + h - 1) / h - 1);
}

QRect FrameScaler::targetArea(const QRect& area) const
{
    const QRect inside = area & QRect(QPoint(0, 0), m_source);
    if (inside.isEmpty())
        return {};
    return QRect(QPoint(columnOf(inside.left()), rowOf(inside.top())),
                 QPoint(columnOf(inside.right()), rowOf(inside.bottom())));
}

void FrameScaler::scale(const unsigned char* pixels, int stride, const QRect& area, QImage& target)
{
    const QRect inside = area & QRect(QPoint(0, 0), m_target);
    if (inside.isEmpty() || target.size() != m_target || target.format() != QImage::Format_RGB32)
        return;
    if (m_source == m_target) {
        copy(pixels, stride, inside, target);
        return;
    }
    const int* columns = m_columns.data() + inside.left();
    const int first = columns[0];
    const int count = (m_columns[std::size_t(inside.right()) + 1] - first) * channels;
    const float* columnWeights = m_columnWeights.data() + inside.left();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const int top = m_rows[std::size_t(y)];
        const int height = m_rows[std::size_t(y) + 1] - top;
        const int step = columnStep(height);
        const int rows = sampled(height);
        const unsigned char* band = pixels + std::ptrdiff_t(top) * stride + std::ptrdiff_t(first) * channels;
        auto* out = reinterpret_cast<std::uint32_t*>(target.scanLine(y)) + inside.left();
        const float rowWeight = m_rowWeights[std::size_t(y)];
        if (m_tallBoxes) {
            sumColumns(m_sums32.data(), band, stride * step, rows, count);
            averageBoxes(m_sums32.data(), columns, columnWeights, rowWeight, inside.width(), out);
        } else {
            sumColumns(m_sums16.data(), band, stride * step, rows, count);
            averageBoxes(m_sums16.data(), columns, columnWeights, rowWeight, inside.width(), out);
        }
    }
}

void FrameScaler::copy(const unsigned char* pixels, int stride, const QRect& area, QImage& target) const
{
    // The producer leaves the fourth byte undefined; RGB32 wants it opaque.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const unsigned char* in =
            pixels + std::ptrdiff_t(y) * stride + std::ptrdiff_t(area.left()) * channels;
        auto* out = reinterpret_cast<std::uint32_t*>(target.scanLine(y)) + area.left();
        int x = 0;
#ifdef __SSE2__
        const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
        for (; x + 4 <= area.width(); x += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x * channels));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(v, alpha));
        }
#endif
        for (; x < area.width(); ++x) {
            std::uint32_t pixel;
            std::memcpy(&pixel, in + x * channels, sizeof pixel);
            out[x] = pixel | 0xFF000000u;
        }
    }
}

} // namespace lumbra
