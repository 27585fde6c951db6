/*
 * Each frame goes through geometry, damage, scaling and pacing in turn: frameArrived() scales what
 * changed into m_kept, and publishIfDue() hands on a surface from the ring once the pacer allows
 * it. A change that cannot go out yet stays marked in m_unpublished until a later frame or retry()
 * delivers it. The wanted size and origin are only stored by their setters and take effect at the
 * next frame.
 */
#include "platform/ScaledFrameSink.h"

#include "platform/OutputSize.h"

namespace lumbra {

namespace {

// A busy screen reports many small areas; past some number one box is cheaper.
constexpr std::size_t maximumDamageRects = 64;

} // namespace

ScaledFrameSink::ScaledFrameSink(Clock::duration interval, std::function<Clock::time_point()> clock,
                                 Handlers handlers)
    : m_clock(std::move(clock)), m_handlers(std::move(handlers)), m_pacer(interval)
{}

void ScaledFrameSink::setOutputSize(QSize size)
{
    const std::lock_guard lock(m_wantedLock);
    m_wanted = size;
}

void ScaledFrameSink::setMonitorOrigin(std::optional<QPoint> origin)
{
    const std::lock_guard lock(m_wantedLock);
    m_origin = origin;
}

void ScaledFrameSink::retry()
{
    const std::lock_guard lock(m_lock);
    // Cleared first, so that publishIfDue() can ask for another retry if the picture still cannot
    // go out.
    m_retryAsked = false;
    publishIfDue(m_clock());
}

void ScaledFrameSink::frameArrived(const SourceFrame& frame)
{
    // A pixel takes four bytes, so a frame 1920 wide needs a stride of at least 7680; a shorter
    // one would make the rows overlap.
    if (!frame.pixels || frame.size.isEmpty() || frame.stride < frame.size.width() * 4)
        return;
    const std::lock_guard lock(m_lock);
    applyGeometry(frame.size);
    if (m_kept.isNull())
        return;
    const QRegion changed = m_whole ? QRegion(m_kept.rect()) : changedArea(frame);
    m_whole = false;
    const Clock::time_point now = m_clock();
    if (changed.isEmpty()) {
        // A waiting picture goes before an idle notice, which uses up a turn of the pacer just as
        // a picture does.
        if (m_unpublished) {
            publishIfDue(now);
        } else if (m_pacer.isDue(now)) {
            m_pacer.consume(now);
            m_handlers.picture(FrameStatus::Idle, nullptr);
        }
        return;
    }
    for (const QRect& r : changed)
        m_scaler.scale(frame.pixels, frame.stride, r, m_kept);
    m_ring.markChanged(changed);
    m_unpublished = true;
    publishIfDue(now);
}

void ScaledFrameSink::streamFailed(const QString& why)
{
    m_handlers.failed(why);
}

void ScaledFrameSink::applyGeometry(QSize frameSize)
{
    QSize wanted;
    std::optional<QPoint> origin;
    {
        // Taken while m_lock is held; the setters take this lock alone, so the two are never
        // locked in the opposite order.
        const std::lock_guard lock(m_wantedLock);
        wanted = m_wanted;
        origin = m_origin;
    }
    if (origin != m_damage.origin()) {
        // Damage read against the old place may have missed what changed.
        m_damage.setOrigin(origin);
        m_whole = true;
    }
    const QSize target = OutputSize::fit(frameSize, wanted);
    if (frameSize == m_scaler.source() && target == m_scaler.target())
        return;
    m_scaler.setGeometry(frameSize, target);
    m_kept = QImage(m_scaler.target(), QImage::Format_RGB32);
    m_ring.setSize(m_scaler.target());
    m_whole = true;
}

QRegion ScaledFrameSink::changedArea(const SourceFrame& frame)
{
    if (!frame.damageKnown)
        return QRegion(m_kept.rect());
    const std::optional<std::vector<QRect>> damage = m_damage.changed(frame.damage, frame.size);
    if (!damage)
        return QRegion(m_kept.rect());
    QRegion changed;
    // With 65 areas the bounding box is scaled once; it may cover unchanged pixels, which costs
    // work but leaves the picture right.
    if (damage->size() > maximumDamageRects) {
        QRect all;
        for (const QRect& r : *damage)
            all |= r;
        changed = m_scaler.targetArea(all);
    } else {
        for (const QRect& r : *damage)
            changed += m_scaler.targetArea(r);
    }
    return changed;
}

void ScaledFrameSink::publishIfDue(Clock::time_point now)
{
    if (!m_unpublished)
        return;
    if (!m_pacer.isDue(now)) {
        askForRetry();
        return;
    }
    m_pacer.consume(now);
    FrameSurfacePtr surface = m_ring.refresh(m_kept);
    if (!surface) {
        // Every picture is still shown somewhere: this turn is skipped and the change stays due.
        askForRetry();
        return;
    }
    m_unpublished = false;
    m_handlers.picture(FrameStatus::Complete, std::move(surface));
}

void ScaledFrameSink::askForRetry()
{
    // One request stands for all frames that arrive before the turn: three early frames ask once.
    if (m_retryAsked)
        return;
    m_retryAsked = true;
    m_handlers.retryAt(m_pacer.nextDue());
}

} // namespace lumbra
