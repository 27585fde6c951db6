#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QRect>
#include <QRegion>
#include <QSize>

#include <xcb/render.h>

namespace lumbra {

class XcbConnection;

/// The server-side half of a frame: one area of the screen (the root window with everything on
/// it) drawn into a 32-bit pixmap of the picture's size, scaled with a bilinear filter, opaque.
/// The pixmap keeps the last picture, so only what changed since is drawn again. Nothing but the
/// finished picture ever leaves the server.
class RootScaler final {
public:
    /// Nothing when the server lacks RENDER 0.6 (transforms and filters) or a 32-bit format.
    static std::unique_ptr<RootScaler> create(XcbConnection& connection);
    ~RootScaler();

    RootScaler(const RootScaler&) = delete;
    RootScaler& operator=(const RootScaler&) = delete;

    /// Scales \a source of the root window to \a size from now on.
    void setGeometry(const QRect& source, QSize size);
    const QRect& source() const { return m_source; }
    QSize size() const { return m_size; }

    /// Queues the requests that bring the picture up to date where \a changed (root pixels) says
    /// the screen changed, with \a blackened (picture pixels) filled black. The first picture after
    /// a new geometry is drawn whole.
    void draw(const QRegion& changed, const std::vector<QRect>& blackened);

    /// The pixmap the picture is drawn in, to be read with GetImage.
    xcb_pixmap_t pixmap() const { return m_pixmap; }

private:
    RootScaler(XcbConnection& connection, xcb_render_picture_t root, xcb_render_pictformat_t pictureFormat);
    void freeTarget();
    QRect toPicture(const QRect& root) const;
    void composite(const QRect& area);

    XcbConnection& m_connection;
    xcb_render_picture_t m_root;
    xcb_render_pictformat_t m_pictureFormat;
    QRect m_source;
    QSize m_size;
    bool m_scaled = false;
    bool m_whole = true;
    std::vector<QRect> m_blackened;
    xcb_pixmap_t m_pixmap = XCB_NONE;
    xcb_render_picture_t m_picture = XCB_NONE;
};

} // namespace lumbra
