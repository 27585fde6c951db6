/*
 * Has the X server scale a screen area and write the result into memory shared with this process,
 * one round trip per frame. create() sets up the connection, scaler and segment and attaches the
 * segment to the server; frame() then reuses them. The pixels are not looked at here, since only
 * the cost of producing them counts.
 */
#include "ScaleFloor.h"

#include "platform/x11/RootScaler.h"
#include "platform/x11/ShmSegment.h"
#include "platform/x11/XcbConnection.h"

#include <cstdlib>

#include <QRegion>

#include <xcb/shm.h>

namespace lumbra::bench {

std::unique_ptr<ScaleFloor> ScaleFloor::create(const QRect& area, QSize size)
{
    std::unique_ptr<XcbConnection> connection = XcbConnection::open(nullptr);
    if (!connection)
        return nullptr;
    std::unique_ptr<RootScaler> scaler = RootScaler::create(*connection);
    std::unique_ptr<ShmSegment> segment = ShmSegment::create(std::size_t(size.width()) * size.height() * 4);
    if (!scaler || !segment)
        return nullptr;
    xcb_connection_t* c = connection->get();
    // The server must be able to write the picture, so the last argument of the attach, read-only,
    // is 0. The check waits for the server's answer, so the segment is already attached when it is
    // marked for removal.
    const std::uint32_t shmSeg = xcb_generate_id(c);
    if (xcb_generic_error_t* error =
            xcb_request_check(c, xcb_shm_attach_checked(c, shmSeg, std::uint32_t(segment->id()), 0))) {
        std::free(error);
        return nullptr;
    }
    segment->markForRemoval();
    scaler->setGeometry(area, size);
    return std::unique_ptr<ScaleFloor>(
        new ScaleFloor(std::move(connection), std::move(scaler), std::move(segment), shmSeg, area, size));
}

ScaleFloor::ScaleFloor(std::unique_ptr<XcbConnection> connection, std::unique_ptr<RootScaler> scaler,
                       std::unique_ptr<ShmSegment> segment, std::uint32_t shmSeg, const QRect& area,
                       QSize size)
    : m_connection(std::move(connection)), m_scaler(std::move(scaler)), m_segment(std::move(segment)),
      m_shmSeg(shmSeg), m_area(area), m_size(size)
{}

ScaleFloor::~ScaleFloor()
{
    // Members are destroyed after this body, so the connection is still open; the flush sends the
    // buffered detach.
    xcb_shm_detach(m_connection->get(), m_shmSeg);
    xcb_flush(m_connection->get());
}

bool ScaleFloor::frame()
{
    xcb_connection_t* c = m_connection->get();
    m_scaler->draw(QRegion(m_area), {});
    // Waiting for the reply keeps frames from piling up in the server.
    std::free(xcb_shm_get_image_reply(
        c,
        xcb_shm_get_image(c, m_scaler->pixmap(), 0, 0, std::uint16_t(m_size.width()),
                          std::uint16_t(m_size.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, m_shmSeg, 0),
        nullptr));
    return !xcb_connection_has_error(c);
}

} // namespace lumbra::bench
