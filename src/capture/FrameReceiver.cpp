#include "capture/FrameReceiver.h"

#include <QMetaObject>

namespace lumbra {

FrameReceiver::FrameReceiver(const Scheduler& clock, QObject* parent)
    : QObject(parent), m_clock(clock), m_lastFrameTime(clock.now())
{}

void FrameReceiver::frameArrived(const CapturedFrame& frame, MediaKind kind)
{
    if (kind != MediaKind::Video || !frame.isValid)
        return;
    // Every valid frame is a sign of life, also one that brings no new picture.
    m_lastFrameTime = m_clock.now();

    if (frame.status != FrameStatus::Complete || !frame.surface)
        return;
    if (m_targetPicture)
        m_targetPicture->setSurface(frame.surface);
}

void FrameReceiver::streamStopped(const CaptureError& error)
{
    // Queued to this object: Qt drops the call if the receiver is destroyed before it runs.
    QMetaObject::invokeMethod(
        this,
        [this, error] {
            if (m_onStop)
                m_onStop(error);
        },
        Qt::QueuedConnection);
}

} // namespace lumbra
