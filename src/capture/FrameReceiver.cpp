#include "capture/FrameReceiver.h"

#include <QMetaObject>

namespace lumbra {

FrameReceiver::FrameReceiver(const Scheduler& clock, QObject* parent)
    : QObject(parent), m_clock(clock), m_lastFrameDate(clock.now())
{}

void FrameReceiver::streamDidOutputSampleBuffer(const SampleBuffer& buffer, StreamOutputType type)
{
    if (type != StreamOutputType::Screen || !buffer.isValid)
        return;
    // Every valid buffer is a sign of life, also one that brings no new picture.
    m_lastFrameDate = m_clock.now();

    if (!buffer.attachments || buffer.attachments->empty())
        return;
    const QVariant status =
        buffer.attachments->front().value(QString::fromLatin1(SampleBuffer::frameStatusKey));
    const auto kind = status.typeId();
    const bool isInteger = kind == QMetaType::Int || kind == QMetaType::LongLong || kind == QMetaType::UInt ||
                           kind == QMetaType::ULongLong;
    if (!isInteger || status.toLongLong() != static_cast<std::int64_t>(FrameStatus::Complete))
        return;
    if (!buffer.imageSurface)
        return;
    if (m_targetLayer)
        m_targetLayer->setContents(buffer.imageSurface);
}

void FrameReceiver::streamDidStopWithError(const CaptureError& error)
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
