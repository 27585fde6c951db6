/*
 * Describes the active monitors of an X server as online displays, with their size, modes and
 * name, and finds a monitor's number from its name. onlineDisplays() reads the registry's records
 * first, then sends its requests in batches and collects the replies afterwards, so that the waits
 * for the server do not add up monitor by monitor. Each monitor is then described from its record,
 * from its first output, or from its own data when it has neither. The number of a display is the
 * atom of its monitor's name, which is also what screenNumber() returns.
 */
#include "platform/x11/X11DisplayQueryService.h"

#include "platform/Edid.h"
#include "platform/x11/ActiveMonitors.h"
#include "platform/x11/MonitorRegistry.h"
#include "platform/x11/OutputModes.h"
#include "platform/x11/ScreenNaming.h"
#include "platform/x11/XcbConnection.h"

#include <algorithm>
#include <limits>

#include <xcb/randr.h>

namespace lumbra {

namespace {

constexpr char edidPropertyName[] = "EDID";
// In 32-bit units: the base block and three extension blocks, more than a panel sends.
constexpr std::uint32_t edidWords = 128;

// Waits for the reply to a request sent earlier. The name in it has no closing zero, so its length
// must go along; a failed request gives an empty string.
QString atomName(xcb_connection_t* c, xcb_get_atom_name_cookie_t cookie)
{
    const XcbReply<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(c, cookie, nullptr));
    if (!reply)
        return {};
    return QString::fromUtf8(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
}

// Outputs list their modes by id only; this table, one for the whole screen, has the timings that
// belong to the ids. It is empty when the resources could not be read.
std::vector<OutputModes::Timing> screenModes(const xcb_randr_get_screen_resources_current_reply_t* resources)
{
    std::vector<OutputModes::Timing> timings;
    if (!resources)
        return timings;
    const xcb_randr_mode_info_t* modes = xcb_randr_get_screen_resources_current_modes(resources);
    const int count = xcb_randr_get_screen_resources_current_modes_length(resources);
    for (int i = 0; i < count; ++i) {
        const xcb_randr_mode_info_t& m = modes[i];
        // A refresh rate follows from the clock and the totals, not from the visible size:
        // 148,500,000 / (2200 × 1125) is 60 Hz. Interlaced and double-scanned modes need their
        // flags as well, since the same numbers mean another rate there.
        timings.push_back({m.id, m.width, m.height, m.dot_clock, m.htotal, m.vtotal,
                           (m.mode_flags & XCB_RANDR_MODE_FLAG_INTERLACE) != 0,
                           (m.mode_flags & XCB_RANDR_MODE_FLAG_DOUBLE_SCAN) != 0});
    }
    return timings;
}

std::optional<EdidInfo> edidOf(const xcb_randr_get_output_property_reply_t* property)
{
    // A property the output does not have comes back with format 0, so it ends here too.
    if (!property || property->format != 8)
        return std::nullopt;
    const auto* data = reinterpret_cast<const char*>(xcb_randr_get_output_property_data(property));
    return Edid::parse(QByteArray(data, xcb_randr_get_output_property_data_length(property)));
}

// The EDID's identity and size, where it has them; the monitor's size otherwise.
void describe(OnlineDisplay& display, const std::optional<EdidInfo>& edid,
              const xcb_randr_monitor_info_t& monitor)
{
    // The monitor's own size is set first, so it stands whenever the EDID is missing or has no
    // usable size.
    display.widthMM = monitor.width_in_millimeters;
    display.heightMM = monitor.height_in_millimeters;
    if (!edid)
        return;
    display.vendorNumber = edid->manufacturer;
    display.modelNumber = edid->productCode;
    // The two are taken as a pair: an EDID saying 600 by 0 leaves both of the monitor's values in
    // place.
    if (edid->widthMM > 0 && edid->heightMM > 0) {
        display.widthMM = edid->widthMM;
        display.heightMM = edid->heightMM;
    }
}

const MonitorRecord* recordOf(const std::vector<MonitorRecord>& records,
                              const xcb_randr_monitor_info_t& monitor)
{
    // A display of Lumbra's on a spare output is read as any output is (the EDID there is ours); a
    // monitor with outputs under a record's name that has none took the name of a monitor someone
    // else deleted.
    if (monitor.nOutput != 0)
        return nullptr;
    const auto it = std::find_if(records.begin(), records.end(),
                                 [&](const MonitorRecord& r) { return r.atom == monitor.name; });
    // Points into the caller's vector, which must stay unchanged as long as the result is used.
    return it == records.end() ? nullptr : &*it;
}

// The requests made for one monitor, answered together.
struct MonitorQuery {
    // Points into the monitors reply, which has to outlive the query.
    const xcb_randr_monitor_info_t* monitor = nullptr;
    const MonitorRecord* record = nullptr;
    xcb_get_atom_name_cookie_t name = {};
    std::optional<xcb_randr_get_output_info_cookie_t> output;
    std::optional<xcb_randr_get_output_property_cookie_t> edid;
    // Kept whole, because it names the CRTC to ask about next and lists the output's modes, read
    // at the end.
    XcbReply<xcb_randr_get_output_info_reply_t> outputInfo;
    std::optional<xcb_randr_get_crtc_info_cookie_t> crtc;
};

} // namespace

std::unique_ptr<X11DisplayQueryService> X11DisplayQueryService::connect(const char* displayName)
{
    std::unique_ptr<XcbConnection> connection = XcbConnection::open(displayName);
    if (!connection || !ActiveMonitors::supported(*connection))
        return nullptr;
    std::unique_ptr<MonitorRegistry> registry = MonitorRegistry::attach(*connection);
    if (!registry)
        return nullptr;
    // Moving the pointer leaves the connection object where it is, so the registry, attached to it
    // above, is not affected.
    return std::unique_ptr<X11DisplayQueryService>(
        new X11DisplayQueryService(std::move(connection), std::move(registry)));
}

X11DisplayQueryService::X11DisplayQueryService(std::unique_ptr<XcbConnection> connection,
                                               std::unique_ptr<MonitorRegistry> registry)
    : m_connection(std::move(connection)), m_registry(std::move(registry))
{}

X11DisplayQueryService::~X11DisplayQueryService() = default;

std::optional<std::vector<OnlineDisplay>> X11DisplayQueryService::onlineDisplays()
{
    // A lost connection gives no answer at all, which is not the same as an empty list of
    // displays.
    if (!m_connection->isAlive())
        return std::nullopt;
    xcb_connection_t* c = m_connection->get();
    const xcb_window_t root = m_connection->root();

    // Read before the monitors: a Lumbra process records a monitor before it sets it and deletes
    // the monitor before the record, so each of its monitors seen here has a record.
    const std::vector<MonitorRecord> records = m_registry->read();

    // The 1 asks for active monitors only. All three requests are sent before the first reply is
    // waited for, so they share one round trip.
    const auto monitorsCookie = xcb_randr_get_monitors(c, root, 1);
    const auto resourcesCookie = xcb_randr_get_screen_resources_current(c, root);
    // The 1 keeps the server from making the atom when there is none. sizeof counts the closing
    // zero, so 5 - 1 = 4 bytes are sent.
    const auto edidAtomCookie = xcb_intern_atom(c, 1, sizeof edidPropertyName - 1, edidPropertyName);
    const XcbReply<xcb_randr_get_monitors_reply_t> monitors(
        xcb_randr_get_monitors_reply(c, monitorsCookie, nullptr));
    const XcbReply<xcb_randr_get_screen_resources_current_reply_t> resources(
        xcb_randr_get_screen_resources_current_reply(c, resourcesCookie, nullptr));
    const XcbReply<xcb_intern_atom_reply_t> edidAtom(xcb_intern_atom_reply(c, edidAtomCookie, nullptr));
    if (!monitors)
        return std::nullopt;
    // Without the atom no output has an EDID.
    const xcb_atom_t edidProperty = edidAtom ? edidAtom->atom : xcb_atom_t(XCB_ATOM_NONE);
    // The output and CRTC requests below carry the time of the configuration the modes were read
    // from.
    const xcb_timestamp_t configTime = resources ? resources->config_timestamp : XCB_CURRENT_TIME;
    const std::vector<OutputModes::Timing> timings = screenModes(resources.get());

    std::vector<MonitorQuery> queries;
    // This loop only sends. The reference q holds until the next emplace_back, so it must not be
    // kept beyond its own round.
    for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem;
         xcb_randr_monitor_info_next(&it)) {
        MonitorQuery& q = queries.emplace_back();
        q.monitor = it.data;
        q.record = recordOf(records, *it.data);
        q.name = xcb_get_atom_name(c, it.data->name);
        if (it.data->nOutput > 0) {
            // The first output stands for a monitor that spans several.
            const xcb_randr_output_t output = xcb_randr_monitor_info_outputs(it.data)[0];
            q.output = xcb_randr_get_output_info(c, output, configTime);
            if (edidProperty != XCB_ATOM_NONE) {
                // The read starts at offset 0 and covers at most 128 × 4 = 512 bytes. The last two
                // zeros leave the property in place and ask for its current value, not a pending
                // one.
                q.edid = xcb_randr_get_output_property(c, output, edidProperty, XCB_GET_PROPERTY_TYPE_ANY, 0,
                                                       edidWords, 0, 0);
            }
        }
    }
    // A second round is needed because the CRTC is known only from the output's reply. An output
    // without a CRTC, or whose reply failed, sends no request here and so ends up without a
    // current mode from this service.
    for (MonitorQuery& q : queries) {
        if (!q.output)
            continue;
        q.outputInfo.reset(xcb_randr_get_output_info_reply(c, *q.output, nullptr));
        if (q.outputInfo && q.outputInfo->crtc != XCB_NONE)
            q.crtc = xcb_randr_get_crtc_info(c, q.outputInfo->crtc, configTime);
    }

    std::vector<OnlineDisplay> displays;
    for (MonitorQuery& q : queries) {
        const xcb_randr_monitor_info_t& m = *q.monitor;
        const QString monitorName = atomName(c, q.name);
        XcbReply<xcb_randr_get_output_property_reply_t> edidReply;
        if (q.edid)
            edidReply.reset(xcb_randr_get_output_property_reply(c, *q.edid, nullptr));
        XcbReply<xcb_randr_get_crtc_info_reply_t> crtc;
        if (q.crtc)
            crtc.reset(xcb_randr_get_crtc_info_reply(c, *q.crtc, nullptr));

        OnlineDisplay& display = displays.emplace_back();
        display.number = m.name;
        display.pixelSize = QSize(m.width, m.height);
        // A record is matched only to a monitor without outputs, so there is no mode list to read:
        // the monitor's size at the recorded rate is its one mode and the current one.
        if (q.record) {
            const std::optional<EdidInfo> edid = Edid::parse(q.record->edid);
            describe(display, edid, m);
            const OnlineDisplayMode mode = {m.width, m.height, q.record->refreshRate, true};
            display.modes = {mode};
            display.currentMode = mode;
            display.screenName = ScreenNaming::ofRecord(q.record->displayName, edid, monitorName);
        } else if (q.output) {
            const std::optional<EdidInfo> edid = edidOf(edidReply.get());
            describe(display, edid, m);
            // Without the output's reply the display is still listed, with its size and name but
            // no modes filled in.
            if (q.outputInfo) {
                const xcb_randr_mode_t* ids = xcb_randr_get_output_info_modes(q.outputInfo.get());
                const int count = xcb_randr_get_output_info_modes_length(q.outputInfo.get());
                // The first num_preferred ids are the ones the server marks as preferred; the
                // EDID's own preferred mode goes along when there is one.
                const OutputModes modes(timings, std::vector<std::uint32_t>(ids, ids + count),
                                        q.outputInfo->num_preferred,
                                        edid ? edid->preferredMode : std::nullopt);
                display.modes = modes.modes();
                if (crtc)
                    display.currentMode = modes.modeOf(crtc->mode);
            }
            display.screenName = ScreenNaming::ofOutput(edid, monitorName);
        } else {
            // Neither a record nor an output: the monitor's own size and name are all there is to
            // tell.
            describe(display, std::nullopt, m);
            display.screenName = monitorName;
        }
    }
    return displays;
}

std::optional<std::uint32_t> X11DisplayQueryService::screenNumber(const QString& screenName)
{
    xcb_connection_t* c = m_connection->get();
    const QByteArray name = screenName.toUtf8();
    // The request has 16 bits for the length: without this check 65,537 bytes would be cast to 1,
    // and another name would be looked up.
    if (name.isEmpty() || name.size() > std::numeric_limits<std::uint16_t>::max())
        return std::nullopt;
    // Only an existing atom can name a monitor; asking must not create one.
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 1, static_cast<std::uint16_t>(name.size()), name.constData()), nullptr));
    if (!reply || reply->atom == XCB_ATOM_NONE)
        return std::nullopt;
    // The atom shows that the name is known to the server, not that a monitor bears it now.
    return reply->atom;
}

} // namespace lumbra
