#include "platform/DamageReading.h"

#include <algorithm>

namespace lumbra {

namespace {

bool allInside(const std::vector<QRect>& rects, const QRect& area)
{
    return std::all_of(rects.begin(), rects.end(), [&](const QRect& r) { return area.contains(r); });
}

bool anyCovers(const std::vector<QRect>& rects, const QRect& area)
{
    return std::any_of(rects.begin(), rects.end(), [&](const QRect& r) { return r.contains(area); });
}

} // namespace

void DamageReading::setOrigin(std::optional<QPoint> origin)
{
    if (origin == m_origin)
        return;
    m_origin = origin;
    m_space = Space::Unknown;
}

std::optional<std::vector<QRect>> DamageReading::changed(const std::vector<QRect>& sent, QSize frameSize)
{
    if (sent.empty())
        return sent;
    // Without the place, a placed rectangle may fit the frame by chance.
    if (!m_origin)
        return std::nullopt;
    const QRect frame(QPoint(0, 0), frameSize);
    const QRect desktop = frame.translated(*m_origin);
    // mutter 48 reports a whole redraw in the frame's coordinates even where it places the rest.
    if (anyCovers(sent, frame) || anyCovers(sent, desktop))
        return std::nullopt;
    const bool fitsFrame = allInside(sent, frame);
    const bool fitsDesktop = allInside(sent, desktop);
    if (m_space == Space::Unknown && fitsFrame != fitsDesktop)
        m_space = fitsFrame ? Space::Frame : Space::Desktop;

    // At the layout's origin both readings are the same.
    const bool samePlace = m_origin == QPoint(0, 0);
    if (fitsFrame && (m_space == Space::Frame || samePlace))
        return sent;
    if (fitsDesktop && m_space == Space::Desktop) {
        std::vector<QRect> inFrame;
        inFrame.reserve(sent.size());
        for (const QRect& r : sent)
            inFrame.push_back(r.translated(-*m_origin));
        return inFrame;
    }
    return std::nullopt;
}

} // namespace lumbra
