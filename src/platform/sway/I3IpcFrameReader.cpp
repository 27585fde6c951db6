/*
 * Gathers the bytes read so far in one buffer and cuts whole messages off its front, so that after
 * an append() the caller takes next() until it gives nothing; a bad header breaks the stream for
 * good and drops what was gathered.
 */
#include "platform/sway/I3IpcFrameReader.h"

#include <cstring>

namespace lumbra {

void I3IpcFrameReader::append(const QByteArray& bytes)
{
    if (!m_broken)
        m_pending.append(bytes);
}

std::optional<I3IpcFrame> I3IpcFrameReader::next()
{
    if (m_broken || m_pending.size() < I3IpcFrame::headerLength)
        return std::nullopt;
    if (std::memcmp(m_pending.constData(), I3IpcFrame::magic, I3IpcFrame::magicLength) != 0) {
        m_broken = true;
        m_pending.clear();
        return std::nullopt;
    }
    std::uint32_t length = 0;
    std::uint32_t type = 0;
    std::memcpy(&length, m_pending.constData() + I3IpcFrame::magicLength, sizeof length);
    std::memcpy(&type, m_pending.constData() + I3IpcFrame::magicLength + 4, sizeof type);
    // Judged from the header alone, so that an overlong payload is refused without waiting for it
    // to arrive.
    if (length > I3IpcFrame::maxPayload) {
        m_broken = true;
        m_pending.clear();
        return std::nullopt;
    }
    if (m_pending.size() - I3IpcFrame::headerLength < qsizetype(length))
        return std::nullopt;
    I3IpcFrame frame{type, m_pending.mid(I3IpcFrame::headerLength, length)};
    m_pending.remove(0, I3IpcFrame::headerLength + length);
    return frame;
}

} // namespace lumbra
