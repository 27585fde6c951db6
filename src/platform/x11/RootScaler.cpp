/*
 * Keeps a scaled copy of part of the root window in a server-side pixmap, using RENDER requests.
 * The factory checks what the server offers and wraps the root window in a picture; setGeometry()
 * then sizes the pixmap and puts transform and filter on that root picture, and draw() composites
 * the outdated areas and paints the black ones. Changes arrive in root pixels and are converted to
 * picture pixels before use. Until a geometry that isn't empty has been set, draw() does nothing.
 */
#include "platform/x11/RootScaler.h"

#include "platform/x11/XcbConnection.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <xcb/xcb_renderutil.h>

namespace lumbra {

namespace {

constexpr char bilinear[] = "bilinear";
constexpr char nearest[] = "nearest";
// A region of 17 or more rectangles is replaced by its bounding box in draw().
constexpr int maximumRequests = 16;

xcb_render_fixed_t fixed(double value)
{
    // RENDER's fixed-point numbers have 16 fractional bits: 1.5 becomes 98304.
    return static_cast<xcb_render_fixed_t>(std::lround(value * 65536.0));
}

} // namespace

std::unique_ptr<RootScaler> RootScaler::create(XcbConnection& connection)
{
    xcb_connection_t* c = connection.get();
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_render_id);
    if (!extension || !extension->present)
        return nullptr;
    const XcbReply<xcb_render_query_version_reply_t> version(
        xcb_render_query_version_reply(c, xcb_render_query_version(c, 0, 11), nullptr));
    // Versions 0.6 to 0.11 pass, as does any with a major number above 0.
    if (!version || (version->major_version == 0 && version->minor_version < 6))
        return nullptr;

    // Cached by render-util for this connection until xcb_render_util_disconnect.
    const xcb_render_query_pict_formats_reply_t* formats = xcb_render_util_query_formats(c);
    if (!formats)
        return nullptr;
    const xcb_render_pictvisual_t* rootVisual =
        xcb_render_util_find_visual_format(formats, connection.screen()->root_visual);
    const xcb_render_pictforminfo_t* argb =
        xcb_render_util_find_standard_format(formats, XCB_PICT_STANDARD_ARGB_32);
    // From here on, each failing path has to release the formats that render-util cached for the
    // connection.
    if (!rootVisual || !argb) {
        xcb_render_util_disconnect(c);
        return nullptr;
    }

    const xcb_render_picture_t root = xcb_generate_id(c);
    // Child windows are drawn into the screen's picture, as the user sees them.
    const std::uint32_t subwindowMode = XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS;
    // The checked form reports a refusal here, before an object exists that relies on the picture.
    if (!connection.succeeded(xcb_render_create_picture_checked(
            c, root, connection.root(), rootVisual->format, XCB_RENDER_CP_SUBWINDOW_MODE, &subwindowMode))) {
        xcb_render_util_disconnect(c);
        return nullptr;
    }
    return std::unique_ptr<RootScaler>(new RootScaler(connection, root, argb->id));
}

RootScaler::RootScaler(XcbConnection& connection, xcb_render_picture_t root,
                       xcb_render_pictformat_t pictureFormat)
    : m_connection(connection), m_root(root), m_pictureFormat(pictureFormat)
{}

RootScaler::~RootScaler()
{
    freeTarget();
    xcb_connection_t* c = m_connection.get();
    // Requests need a live connection, whereas the render-util cache is client memory and is
    // released either way.
    if (m_connection.isAlive())
        xcb_render_free_picture(c, m_root);
    xcb_render_util_disconnect(c);
}

void RootScaler::setGeometry(const QRect& source, QSize size)
{
    if (source == m_source && size == m_size)
        return;
    xcb_connection_t* c = m_connection.get();
    // A source that only moves or changes size keeps the pixmap. A new picture size replaces it,
    // so an id taken from pixmap() earlier is no longer valid. With an empty size both ids stay
    // XCB_NONE.
    if (size != m_size) {
        freeTarget();
        m_size = size;
        if (!size.isEmpty()) {
            m_pixmap = xcb_generate_id(c);
            xcb_create_pixmap(c, 32, m_pixmap, m_connection.root(), static_cast<std::uint16_t>(size.width()),
                              static_cast<std::uint16_t>(size.height()));
            m_picture = xcb_generate_id(c);
            xcb_render_create_picture(c, m_picture, m_pixmap, m_pictureFormat, 0, nullptr);
        }
    }
    m_source = source;
    // The old contents show another geometry, so the next draw() covers the whole picture, and the
    // remembered black areas, given in old picture pixels, have no use.
    m_whole = true;
    m_blackened.clear();
    if (m_source.isEmpty() || m_size.isEmpty())
        return;

    m_scaled = m_source.size() != m_size;
    // The transform maps each picture pixel's centre to the centre of the area it stands for
    // on the root window; unscaled, the offset goes to the composite request instead.
    xcb_render_transform_t transform = {};
    // Example: a source 1920 wide at x 100, shown 960 wide, gives factor 2 and offset 100. The
    // centre of picture pixel 10, at 10.5, lands on root x 121, the middle of root pixels 120 and
    // 121.
    transform.matrix11 = fixed(m_scaled ? double(m_source.width()) / m_size.width() : 1.0);
    transform.matrix13 = fixed(m_scaled ? m_source.x() : 0);
    transform.matrix22 = fixed(m_scaled ? double(m_source.height()) / m_size.height() : 1.0);
    transform.matrix23 = fixed(m_scaled ? m_source.y() : 0);
    transform.matrix33 = fixed(1.0);
    xcb_render_set_picture_transform(c, m_root, transform);
    // Transform and filter stay on the root picture between draws, so an unscaled geometry must
    // set both back explicitly.
    const char* filter = m_scaled ? bilinear : nearest;
    xcb_render_set_picture_filter(c, m_root, static_cast<std::uint16_t>(std::strlen(filter)), filter, 0,
                                  nullptr);
}

void RootScaler::draw(const QRegion& changed, const std::vector<QRect>& blackened)
{
    if (m_picture == XCB_NONE || m_source.isEmpty())
        return;
    const QRect whole(QPoint(0, 0), m_size);
    QRegion area;
    if (m_whole) {
        area = whole;
        m_whole = false;
    } else {
        for (const QRect& r : changed)
            area += toPicture(r);
        // What was blacked out last time may be uncovered now.
        for (const QRect& r : m_blackened)
            area += r;
    }
    // Many small requests cost the server more than one that covers them.
    if (area.rectCount() > maximumRequests)
        area = area.boundingRect();
    // The remembered black areas come from the caller unclipped, hence the cut to the picture's
    // bounds.
    for (const QRect& r : area)
        composite(r & whole);

    // Replaced only after the loop above has used the previous list, and also when the new one is
    // empty, so that uncovered areas aren't redrawn on each later call.
    m_blackened = blackened;
    if (blackened.empty())
        return;
    std::vector<xcb_rectangle_t> rects;
    rects.reserve(blackened.size());
    for (const QRect& r : blackened) {
        rects.push_back({static_cast<std::int16_t>(r.x()), static_cast<std::int16_t>(r.y()),
                         static_cast<std::uint16_t>(r.width()), static_cast<std::uint16_t>(r.height())});
    }
    // Filled after the composites, which would otherwise paint the screen's contents over the
    // black.
    const xcb_render_color_t black = {0, 0, 0, 0xFFFF};
    xcb_render_fill_rectangles(m_connection.get(), XCB_RENDER_PICT_OP_SRC, m_picture, black,
                               static_cast<std::uint32_t>(rects.size()), rects.data());
}

QRect RootScaler::toPicture(const QRect& root) const
{
    // Clipped to the source first, so a change elsewhere on the root window yields an empty
    // rectangle and costs no request.
    const QRect inside = root.translated(-m_source.topLeft()) & QRect(QPoint(0, 0), m_source.size());
    if (inside.isEmpty() || !m_scaled)
        return inside;
    // Edges round outwards so that partly covered pixels are included. At a factor of 0.5, a
    // change from x 100 to 111 covers 50 to 55.5, which becomes 50 to 56 and, with the margin, 49
    // to 57.
    const double sx = double(m_size.width()) / m_source.width();
    const double sy = double(m_size.height()) / m_source.height();
    // One pixel more on each side: the filter reaches that far into the neighbours.
    const int left = int(std::floor(inside.x() * sx)) - 1;
    const int top = int(std::floor(inside.y() * sy)) - 1;
    const int right = int(std::ceil((inside.x() + inside.width()) * sx)) + 1;
    const int bottom = int(std::ceil((inside.y() + inside.height()) * sy)) + 1;
    return QRect(left, top, right - left, bottom - top) & QRect(QPoint(0, 0), m_size);
}

void RootScaler::composite(const QRect& area)
{
    if (area.isEmpty())
        return;
    // Scaled, the transform maps picture coordinates to the root's, so source and destination
    // share the offset; unscaled, the source is the same area on the root.
    const int sourceX = m_scaled ? area.x() : area.x() + m_source.x();
    // Example: unscaled with the source at y 50, picture row 10 is read from root row 60.
    const int sourceY = m_scaled ? area.y() : area.y() + m_source.y();
    xcb_render_composite(m_connection.get(), XCB_RENDER_PICT_OP_SRC, m_root, XCB_NONE, m_picture,
                         static_cast<std::int16_t>(sourceX), static_cast<std::int16_t>(sourceY), 0, 0,
                         static_cast<std::int16_t>(area.x()), static_cast<std::int16_t>(area.y()),
                         static_cast<std::uint16_t>(area.width()), static_cast<std::uint16_t>(area.height()));
}

void RootScaler::freeTarget()
{
    if (m_pixmap == XCB_NONE)
        return;
    if (m_connection.isAlive()) {
        xcb_render_free_picture(m_connection.get(), m_picture);
        xcb_free_pixmap(m_connection.get(), m_pixmap);
    }
    // Cleared ids turn a repeated call into a no-op and make draw() return early.
    m_pixmap = XCB_NONE;
    m_picture = XCB_NONE;
}

} // namespace lumbra
