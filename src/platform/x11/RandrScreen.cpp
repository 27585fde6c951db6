/*
 * Speaks RandR over one XCB connection: it reads the screen's outputs, CRTCs, modes and monitors
 * into a snapshot, and sends the requests that change them. The changing requests wait for the
 * server's verdict and hand a refusal back as false or as nothing. The framebuffer's size in
 * pixels and millimetres is kept in two members that start from the connection setup and are then
 * replaced by a successful resize or by a screen change event. Both snapshot reads and
 * takeScreenChanges() drain events through absorb(), which sets one flag that stays up until
 * takeScreenChanges() takes it down.
 */
#include "platform/x11/RandrScreen.h"

#include "platform/x11/XcbConnection.h"

#include <cmath>
#include <utility>
#include <vector>

#include <sys/uio.h>
#include <xcb/randr.h>
#include <xcb/xcbext.h>

namespace lumbra {

namespace {

// 96 dots per inch, at 25.4 mm to the inch: about 3.78 pixels per millimetre.
constexpr double defaultDotsPerMM = 96 / 25.4;

// Takes a cookie, not an atom, so that a caller can send many requests before it waits for the
// first reply. An error reply gives an empty name.
QString atomName(xcb_connection_t* c, xcb_get_atom_name_cookie_t cookie)
{
    const XcbReply<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(c, cookie, nullptr));
    if (!reply)
        return {};
    // The name in the reply is counted and has no terminating zero, so the length must go with it.
    return QString::fromUtf8(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
}

// Keeps the density of the reference: 3840 pixels against 1920 pixels on 508 mm give 1016 mm. It
// works on one axis, so a screen with different densities across and down keeps both.
int scaledMM(int pixels, int fromPixels, int fromMM)
{
    if (fromPixels > 0 && fromMM > 0)
        return int(std::lround(double(pixels) * fromMM / fromPixels));
    // Without a usable reference the default density decides: 1920 pixels become 508 mm.
    return int(std::lround(pixels / defaultDotsPerMM));
}

RandrState::Output::Connection connectionOf(std::uint8_t connection)
{
    switch (connection) {
    case XCB_RANDR_CONNECTION_CONNECTED:
        return RandrState::Output::Connection::Connected;
    case XCB_RANDR_CONNECTION_DISCONNECTED:
        return RandrState::Output::Connection::Disconnected;
    // Also takes any value the protocol does not define. OutputMark::reusable() leaves out only
    // disconnected outputs, so one that ends up here may still be found reusable there.
    default:
        return RandrState::Output::Connection::Unknown;
    }
}

// Sync polarity is read from the positive flags alone: a mode that sets neither flag of a pair
// counts as negative. Interlace, double scan and skew are not carried over, so two modes that
// differ only in these get equal timings.
ModeTimings timingsOf(const xcb_randr_mode_info_t& m)
{
    ModeTimings t;
    t.width = m.width;
    t.height = m.height;
    t.dotClock = m.dot_clock;
    t.hsyncStart = m.hsync_start;
    t.hsyncEnd = m.hsync_end;
    t.htotal = m.htotal;
    t.vsyncStart = m.vsync_start;
    t.vsyncEnd = m.vsync_end;
    t.vtotal = m.vtotal;
    t.positiveHSync = (m.mode_flags & XCB_RANDR_MODE_FLAG_HSYNC_POSITIVE) != 0;
    t.positiveVSync = (m.mode_flags & XCB_RANDR_MODE_FLAG_VSYNC_POSITIVE) != 0;
    return t;
}

// Longest output property read, in 32-bit units: an EDID with many extension blocks.
constexpr std::uint32_t maxPropertyWords = 1024;

} // namespace

std::unique_ptr<RandrScreen> RandrScreen::attach(XcbConnection& connection)
{
    xcb_connection_t* c = connection.get();
    // This reply belongs to the connection's cache and must not be freed, which is why it is not
    // held in an XcbReply.
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_randr_id);
    if (!extension || !extension->present)
        return nullptr;
    const XcbReply<xcb_randr_query_version_reply_t> version(
        xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
    // The monitor requests came with RandR 1.5, so 1.4 is turned down while 1.5, 1.6 and any 2.x
    // pass.
    if (!version || version->major_version < 1 || (version->major_version == 1 && version->minor_version < 5))
        return nullptr;

    // Event numbers of an extension are given out by the server at run time, so absorb() needs the
    // first one to recognise a screen change.
    auto screen = std::unique_ptr<RandrScreen>(new RandrScreen(connection, extension->first_event));
    // The framebuffer's physical size is only reported in the connection setup and in these
    // events, so they are followed from here on.
    xcb_randr_select_input(c, connection.root(), XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE);
    return screen;
}

// The setup data is what the server said when the connection was opened, and libxcb does not
// update it. It serves only as the first value here.
RandrScreen::RandrScreen(XcbConnection& connection, std::uint8_t firstEvent)
    : m_connection(connection), m_firstEvent(firstEvent),
      m_pixels(connection.screen()->width_in_pixels, connection.screen()->height_in_pixels),
      m_millimetres(connection.screen()->width_in_millimeters, connection.screen()->height_in_millimeters)
{}

// Requests go out in batches and the replies are collected afterwards, so the wait is a few round
// trips and not one per object. Another client can change something between two batches; only a
// server grab held by the caller, as in OutputChangeWatch::repair(), makes the result one
// consistent moment. A part whose reply fails is left at its defaults, and the rest is still
// filled in.
RandrState RandrScreen::state()
{
    xcb_connection_t* c = m_connection.get();
    const xcb_window_t root = m_connection.root();
    const auto geometryCookie = xcb_get_geometry(c, root);
    const auto rangeCookie = xcb_randr_get_screen_size_range(c, root);
    // The 0 asks for inactive monitors as well; monitorGeometry() passes 1 and sees active ones
    // only.
    const auto monitorsCookie = xcb_randr_get_monitors(c, root, 0);
    // The "current" request returns what the server already knows; the plain one may make it probe
    // the hardware, which can take long.
    const auto resourcesCookie = xcb_randr_get_screen_resources_current(c, root);
    const auto primaryCookie = xcb_randr_get_output_primary(c, root);

    RandrState state;
    if (const XcbReply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, geometryCookie, nullptr)); g)
        state.screenSize = QSize(g->width, g->height);
    if (const XcbReply<xcb_randr_get_screen_size_range_reply_t> r(
            xcb_randr_get_screen_size_range_reply(c, rangeCookie, nullptr));
        r) {
        state.minimumSize = QSize(r->min_width, r->min_height);
        state.maximumSize = QSize(r->max_width, r->max_height);
    }

    if (const XcbReply<xcb_randr_get_monitors_reply_t> monitors(
            xcb_randr_get_monitors_reply(c, monitorsCookie, nullptr));
        monitors) {
        // Filled in step with state.monitors, so the same index finds a monitor and the request
        // for its name.
        std::vector<xcb_get_atom_name_cookie_t> names;
        for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem;
             xcb_randr_monitor_info_next(&it)) {
            const xcb_randr_monitor_info_t* m = it.data;
            RandrState::Monitor monitor;
            monitor.atom = m->name;
            monitor.geometry = QRect(m->x, m->y, m->width, m->height);
            monitor.widthMM = m->width_in_millimeters;
            monitor.heightMM = m->height_in_millimeters;
            monitor.outputCount = m->nOutput;
            // The outputs follow the fixed part inside the reply, which is freed at the end of
            // this block, so they are copied.
            const xcb_randr_output_t* listed = xcb_randr_monitor_info_outputs(m);
            monitor.outputs.assign(listed, listed + xcb_randr_monitor_info_outputs_length(m));
            monitor.primary = m->primary != 0;
            monitor.automatic = m->automatic != 0;
            state.monitors.push_back(monitor);
            names.push_back(xcb_get_atom_name(c, m->name));
        }
        for (std::size_t i = 0; i < names.size(); ++i)
            state.monitors[i].name = atomName(c, names[i]);
    }

    if (const XcbReply<xcb_randr_get_screen_resources_current_reply_t> resources(
            xcb_randr_get_screen_resources_current_reply(c, resourcesCookie, nullptr));
        resources) {
        const xcb_timestamp_t when = resources->config_timestamp;
        state.configTimestamp = when;
        const xcb_randr_mode_info_t* modes = xcb_randr_get_screen_resources_current_modes(resources.get());
        const std::uint8_t* names = xcb_randr_get_screen_resources_current_names(resources.get());
        // The mode names lie end to end without separators, and only the lengths tell them apart:
        // with lengths 9 and 8, the first takes bytes 0 to 8 and the second starts at 9. The
        // offset must therefore advance for every mode.
        for (int i = 0, offset = 0; i < resources->num_modes; ++i) {
            RandrState::Mode mode;
            mode.id = modes[i].id;
            mode.name = QString::fromUtf8(reinterpret_cast<const char*>(names + offset), modes[i].name_len);
            mode.timings = timingsOf(modes[i]);
            offset += modes[i].name_len;
            state.modes.push_back(std::move(mode));
        }
        // Both arrays point into the resources reply and are read again in the loops below, so
        // that reply has to live until the last of them ends.
        const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(resources.get());
        const xcb_randr_crtc_t* crtcs = xcb_randr_get_screen_resources_current_crtcs(resources.get());
        std::vector<xcb_randr_get_output_info_cookie_t> outputCookies;
        for (int i = 0; i < resources->num_outputs; ++i)
            outputCookies.push_back(xcb_randr_get_output_info(c, outputs[i], when));
        std::vector<xcb_randr_get_crtc_info_cookie_t> crtcCookies;
        for (int i = 0; i < resources->num_crtcs; ++i)
            crtcCookies.push_back(xcb_randr_get_crtc_info(c, crtcs[i], when));
        for (std::size_t i = 0; i < outputCookies.size(); ++i) {
            const XcbReply<xcb_randr_get_output_info_reply_t> info(
                xcb_randr_get_output_info_reply(c, outputCookies[i], nullptr));
            // An output without a reply is left out, so a position in state.outputs need not match
            // the server's list; look outputs up by id. outputNames stays in step with outputs.
            if (!info)
                continue;
            RandrState::Output output;
            output.id = outputs[i];
            output.name =
                QString::fromUtf8(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get())),
                                  xcb_randr_get_output_info_name_length(info.get()));
            output.connection = connectionOf(info->connection);
            output.crtc = info->crtc;
            const xcb_randr_crtc_t* possible = xcb_randr_get_output_info_crtcs(info.get());
            output.possibleCrtcs.assign(possible,
                                        possible + xcb_randr_get_output_info_crtcs_length(info.get()));
            const xcb_randr_mode_t* offered = xcb_randr_get_output_info_modes(info.get());
            output.modes.assign(offered, offered + xcb_randr_get_output_info_modes_length(info.get()));
            state.outputNames.push_back(output.name);
            state.outputs.push_back(std::move(output));
        }
        for (std::size_t i = 0; i < crtcCookies.size(); ++i) {
            const XcbReply<xcb_randr_get_crtc_info_reply_t> info(
                xcb_randr_get_crtc_info_reply(c, crtcCookies[i], nullptr));
            if (!info)
                continue;
            RandrState::Crtc crtc;
            crtc.id = crtcs[i];
            crtc.mode = info->mode;
            crtc.area = QRect(info->x, info->y, info->width, info->height);
            const xcb_randr_output_t* driven = xcb_randr_get_crtc_info_outputs(info.get());
            crtc.outputs.assign(driven, driven + xcb_randr_get_crtc_info_outputs_length(info.get()));
            // An idle CRTC stays in state.crtcs but has no area to show, so crtcAreas can be
            // shorter and its positions do not match those of crtcs.
            if (crtc.mode != XCB_NONE)
                state.crtcAreas.push_back(crtc.area);
            state.crtcs.push_back(std::move(crtc));
        }
    }
    if (const XcbReply<xcb_randr_get_output_primary_reply_t> primary(
            xcb_randr_get_output_primary_reply(c, primaryCookie, nullptr));
        primary)
        state.primaryOutput = primary->output;
    // Every event sent before these replies is queued by now.
    absorb(false);
    return state;
}

// Costs one round trip where state() takes several. Nothing is returned both when the request
// fails and when no active monitor has that name.
std::optional<QRect> RandrScreen::monitorGeometry(std::uint32_t atom)
{
    xcb_connection_t* c = m_connection.get();
    const XcbReply<xcb_randr_get_monitors_reply_t> monitors(
        xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, m_connection.root(), 1), nullptr));
    // Waiting for the reply may have moved events from the socket into the queue, where the socket
    // no longer announces them. They are taken up before the reply is checked, so a failed request
    // does not leave them behind.
    absorb(false);
    if (!monitors)
        return std::nullopt;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem;
         xcb_randr_monitor_info_next(&it)) {
        if (it.data->name == atom)
            return QRect(it.data->x, it.data->y, it.data->width, it.data->height);
    }
    return std::nullopt;
}

// The millimetres are worked out so that the density stays as it was: a screen of 1920x1080 on
// 508x286 mm that grows to 3840x1080 is reported as 1016x286 mm. The size must fit 16 bits per
// side and the range the server allows, and the server refuses one that would cut off an active
// CRTC.
bool RandrScreen::setScreenSize(QSize size, const ScreenExtent& density)
{
    // One zero side in either size makes the given density unusable as a whole; the extent known
    // so far then stands in for both axes.
    const ScreenExtent from = density.pixels.isEmpty() || density.millimetres.isEmpty() ? extent() : density;
    const QSize mm(scaledMM(size.width(), from.pixels.width(), from.millimetres.width()),
                   scaledMM(size.height(), from.pixels.height(), from.millimetres.height()));
    const bool ok = m_connection.succeeded(xcb_randr_set_screen_size_checked(
        m_connection.get(), m_connection.root(), static_cast<std::uint16_t>(size.width()),
        static_cast<std::uint16_t>(size.height()), static_cast<std::uint32_t>(mm.width()),
        static_cast<std::uint32_t>(mm.height())));
    // Recorded at once, without waiting for the event. That event still arrives later and raises
    // the change flag, but with the size already known here.
    if (ok) {
        m_pixels = size;
        m_millimetres = mm;
    }
    return ok;
}

// Returns false when the server refuses the monitor or the connection is broken. The geometry has
// to fit the protocol's fields: 16 bits signed for the position, unsigned for the size. With
// XCB_NONE as the output the monitor lists none.
bool RandrScreen::setMonitor(std::uint32_t atom, const QRect& geometry, std::uint32_t widthMM,
                             std::uint32_t heightMM, std::uint32_t output, bool primary)
{
    // Sent by hand: xcb_randr_set_monitor of libxcb 1.15 miscounts the request and the
    // connection is closed with XCB_CONN_CLOSED_REQ_LEN_EXCEED.
    xcb_randr_set_monitor_request_t header = {};
    header.window = m_connection.root();
    xcb_randr_monitor_info_t info = {};
    info.name = atom;
    info.primary = primary ? 1 : 0;
    info.automatic = 0;
    info.nOutput = output == XCB_NONE ? 0 : 1;
    info.x = static_cast<std::int16_t>(geometry.x());
    info.y = static_cast<std::int16_t>(geometry.y());
    info.width = static_cast<std::uint16_t>(geometry.width());
    info.height = static_cast<std::uint16_t>(geometry.height());
    info.width_in_millimeters = widthMM;
    info.height_in_millimeters = heightMM;
    // 8 bytes of header and 24 of monitor info make 32; one output adds 4. Each part is a multiple
    // of 4 bytes, so no padding parts are needed.
    static_assert(sizeof(header) + sizeof(info) == 32, "SetMonitor with no outputs is 8 words long");
    xcb_randr_output_t outputs[1] = {output};

    // xcb_send_request may use the two entries before the ones it is given.
    iovec parts[5] = {};
    parts[2].iov_base = &header;
    parts[2].iov_len = sizeof(header);
    parts[3].iov_base = &info;
    parts[3].iov_len = sizeof(info);
    parts[4].iov_base = outputs;
    parts[4].iov_len = sizeof(outputs);
    xcb_protocol_request_t request = {};
    // Has to agree with nOutput: the server checks the request's length against the number of
    // outputs announced and refuses a mismatch.
    request.count = info.nOutput == 0 ? 2 : 3;
    request.ext = &xcb_randr_id;
    request.opcode = XCB_RANDR_SET_MONITOR;
    request.isvoid = 1;
    // Fills in the opcodes and the length in the header part itself, which is why that part is
    // left zero apart from the window. Being checked, an error is kept for the check below and
    // does not land in the event queue.
    const unsigned int sequence =
        xcb_send_request(m_connection.get(), XCB_REQUEST_CHECKED, parts + 2, &request);
    // Sequence 0 means that the connection has failed and nothing was sent, so there is no cookie
    // to check.
    if (sequence == 0)
        return false;
    return m_connection.succeeded(xcb_void_cookie_t{sequence});
}

bool RandrScreen::deleteMonitor(std::uint32_t atom)
{
    return m_connection.succeeded(
        xcb_randr_delete_monitor_checked(m_connection.get(), m_connection.root(), atom));
}

// The new mode belongs to the screen and no output offers it yet: addOutputMode() has to follow
// before setCrtc() can use it on one. To undo this, take it off the output first and destroy it
// afterwards, as the server refuses to destroy a mode in use. The server picks the id, and refuses
// a name that another mode has.
std::optional<std::uint32_t> RandrScreen::createMode(const QString& name, const ModeTimings& timings)
{
    const QByteArray bytes = name.toUtf8();
    xcb_randr_mode_info_t info = {};
    info.width = static_cast<std::uint16_t>(timings.width);
    info.height = static_cast<std::uint16_t>(timings.height);
    info.dot_clock = timings.dotClock;
    info.hsync_start = static_cast<std::uint16_t>(timings.hsyncStart);
    info.hsync_end = static_cast<std::uint16_t>(timings.hsyncEnd);
    info.htotal = static_cast<std::uint16_t>(timings.htotal);
    info.vsync_start = static_cast<std::uint16_t>(timings.vsyncStart);
    info.vsync_end = static_cast<std::uint16_t>(timings.vsyncEnd);
    info.vtotal = static_cast<std::uint16_t>(timings.vtotal);
    // Counted in bytes of UTF-8, not in characters; the request below passes the same count.
    info.name_len = static_cast<std::uint16_t>(bytes.size());
    // One flag of each pair is always set, so timingsOf() reads the same polarity back.
    info.mode_flags =
        (timings.positiveHSync ? XCB_RANDR_MODE_FLAG_HSYNC_POSITIVE : XCB_RANDR_MODE_FLAG_HSYNC_NEGATIVE) |
        (timings.positiveVSync ? XCB_RANDR_MODE_FLAG_VSYNC_POSITIVE : XCB_RANDR_MODE_FLAG_VSYNC_NEGATIVE);
    xcb_connection_t* c = m_connection.get();
    const XcbReply<xcb_randr_create_mode_reply_t> reply(xcb_randr_create_mode_reply(
        c,
        xcb_randr_create_mode(c, m_connection.root(), info, static_cast<std::uint32_t>(bytes.size()),
                              bytes.constData()),
        nullptr));
    if (!reply || reply->mode == XCB_NONE)
        return std::nullopt;
    return reply->mode;
}

bool RandrScreen::destroyMode(std::uint32_t mode)
{
    return m_connection.succeeded(xcb_randr_destroy_mode_checked(m_connection.get(), mode));
}

bool RandrScreen::addOutputMode(std::uint32_t output, std::uint32_t mode)
{
    return m_connection.succeeded(xcb_randr_add_output_mode_checked(m_connection.get(), output, mode));
}

// Works for modes added with addOutputMode(); those the driver lists itself are refused.
bool RandrScreen::deleteOutputMode(std::uint32_t output, std::uint32_t mode)
{
    return m_connection.succeeded(xcb_randr_delete_output_mode_checked(m_connection.get(), output, mode));
}

// Puts the CRTC in this mode, unrotated, with this output alone; others it drove are dropped.
// XCB_NONE for both mode and output switches it off, while one without the other is refused. The
// area must lie inside the framebuffer, so a screen that is too small is grown first, as
// OutputChangeWatch::repair() does.
bool RandrScreen::setCrtc(std::uint32_t crtc, QPoint position, std::uint32_t mode, std::uint32_t output)
{
    xcb_connection_t* c = m_connection.get();
    // The server refuses a configuration made against an older one, so the time is read just before.
    const XcbReply<xcb_randr_get_screen_resources_current_reply_t> resources(
        xcb_randr_get_screen_resources_current_reply(
            c, xcb_randr_get_screen_resources_current(c, m_connection.root()), nullptr));
    if (!resources)
        return false;
    const xcb_timestamp_t configTimestamp = resources->config_timestamp;
    const xcb_randr_output_t outputs[1] = {output};
    const XcbReply<xcb_randr_set_crtc_config_reply_t> reply(xcb_randr_set_crtc_config_reply(
        c,
        xcb_randr_set_crtc_config(c, crtc, XCB_CURRENT_TIME, configTimestamp,
                                  static_cast<std::int16_t>(position.x()),
                                  static_cast<std::int16_t>(position.y()), mode, XCB_RANDR_ROTATION_ROTATE_0,
                                  output == XCB_NONE ? 0 : 1, outputs),
        nullptr));
    // A reply alone is no success: the server also answers with a status when the timestamp is out
    // of date or the driver fails.
    return reply && reply->status == XCB_RANDR_SET_CONFIG_SUCCESS;
}

// Tells a missing property (nothing) from one that is there but empty (an empty array); OutputMark
// relies on that difference. The read stops at 1024 units of 4 bytes, 4096 bytes or 32 EDID blocks
// of 128, and anything longer is cut there without notice.
std::optional<QByteArray> RandrScreen::outputProperty(std::uint32_t output, std::uint32_t property)
{
    xcb_connection_t* c = m_connection.get();
    const XcbReply<xcb_randr_get_output_property_reply_t> reply(xcb_randr_get_output_property_reply(
        c,
        xcb_randr_get_output_property(c, output, property, XCB_GET_PROPERTY_TYPE_ANY, 0, maxPropertyWords, 0,
                                      0),
        nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE)
        return std::nullopt;
    const auto* data = reinterpret_cast<const char*>(xcb_randr_get_output_property_data(reply.get()));
    return QByteArray(data, xcb_randr_get_output_property_data_length(reply.get()));
}

bool RandrScreen::setOutputProperty(std::uint32_t output, std::uint32_t property, const QByteArray& bytes)
{
    return m_connection.succeeded(xcb_randr_change_output_property_checked(
        m_connection.get(), output, property, XCB_ATOM_INTEGER, 8, XCB_PROP_MODE_REPLACE,
        static_cast<std::uint32_t>(bytes.size()), bytes.constData()));
}

bool RandrScreen::deleteOutputProperty(std::uint32_t output, std::uint32_t property)
{
    return m_connection.succeeded(
        xcb_randr_delete_output_property_checked(m_connection.get(), output, property));
}

// Several changes since the last call count as one: after three events this returns true once,
// with the size of the last. Changes that state() or monitorGeometry() came across are included,
// so it can be true with nothing new on the socket.
bool RandrScreen::takeScreenChanges()
{
    absorb(true);
    return std::exchange(m_screenChanged, false);
}

// The descriptor stays the connection's: it may be watched, but not read from or closed.
int RandrScreen::fileDescriptor() const
{
    return xcb_get_file_descriptor(m_connection.get());
}

// Never blocks. With readSocket it also fetches what has arrived on the socket; without, it takes
// only what libxcb has already queued. Everything that is not a screen change is dropped here,
// errors of unchecked requests included, so no other code can count on finding its events on this
// connection.
void RandrScreen::absorb(bool readSocket)
{
    xcb_connection_t* c = m_connection.get();
    for (;;) {
        XcbReply<xcb_generic_event_t> event(readSocket ? xcb_poll_for_event(c)
                                                       : xcb_poll_for_queued_event(c));
        if (!event)
            break;
        // The top bit marks an event sent by another client and is masked off before the
        // comparison.
        if ((event->response_type & 0x7F) != m_firstEvent + XCB_RANDR_SCREEN_CHANGE_NOTIFY)
            continue;
        const auto* change = reinterpret_cast<const xcb_randr_screen_change_notify_event_t*>(event.get());
        if (change->root != m_connection.root())
            continue;
        const QSize pixels(change->width, change->height);
        const QSize mm(change->mwidth, change->mheight);
        // Each event overwrites the one before, so after the loop the members hold the newest
        // size.
        m_pixels = pixels;
        m_millimetres = mm;
        m_screenChanged = true;
    }
}

} // namespace lumbra
