/*
 * Sets window-manager hints on the program's windows over the connection Qt uses. State,
 * full-screen monitor and workspace take one of two routes: a window the manager has taken in is
 * changed by a message sent to the root window, any other by writing its property directly. Aspect
 * ratio and identity are written as properties in either case. Keeping windows on top works
 * through a watch on the root's stacking list, which calls back to raise covered windows. Property
 * lists are read through one helper, and atoms are cached by name.
 */
#include "platform/x11/X11WindowHints.h"

#include "platform/x11/XcbReply.h"

#include <QGuiApplication>

#include <xcb/randr.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <numeric>

namespace lumbra {

namespace {

// _NET_WM_STATE's actions, and the source that says "an ordinary application" in requests.
constexpr std::uint32_t stateRemove = 0;
constexpr std::uint32_t stateAdd = 1;
constexpr std::uint32_t sourceApplication = 1;
// The desktop number that means every desktop in _NET_WM_DESKTOP.
constexpr std::uint32_t allDesktops = 0xFFFFFFFFu;
// WM_STATE's value for a window the manager does not hold; Normal is 1 and Iconic is 3.
constexpr std::uint32_t withdrawnState = 0;

const char* stateName(WindowHints::State state)
{
    switch (state) {
    case WindowHints::State::Above:
        return "_NET_WM_STATE_ABOVE";
    case WindowHints::State::FullScreen:
        return "_NET_WM_STATE_FULLSCREEN";
    case WindowHints::State::SkipTaskbar:
        return "_NET_WM_STATE_SKIP_TASKBAR";
    case WindowHints::State::SkipPager:
        return "_NET_WM_STATE_SKIP_PAGER";
    case WindowHints::State::Sticky:
        return "_NET_WM_STATE_STICKY";
    }
    return "";
}

} // namespace

std::unique_ptr<X11WindowHints> X11WindowHints::connect()
{
    // Each step can come up empty: the cast fails without an application or with one that has no
    // GUI, and a platform other than X11, such as Wayland, offers no X11 interface.
    const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    const auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return nullptr;
    return std::make_unique<X11WindowHints>(x11->connection());
}

X11WindowHints::X11WindowHints(xcb_connection_t* connection) : m_connection(connection) {}

X11WindowHints::~X11WindowHints() = default;

void X11WindowHints::keepAspectRatio(const QWindow& window, QSize aspect)
{
    // The handle is tested before winId is called, because winId would create the native window as
    // a side effect. The other setters keep the same order.
    if (aspect.width() <= 0 || aspect.height() <= 0 || !window.handle())
        return;
    xcb_connection_t* c = m_connection;
    const auto id = static_cast<xcb_window_t>(window.winId());
    // The toolkit's own hints (sizes, position, gravity) stay; only the aspect is added.
    xcb_size_hints_t hints{};
    // A window without hints, or a failed read, starts from an empty set, so that the write below
    // carries the aspect alone.
    if (!xcb_icccm_get_wm_normal_hints_reply(c, xcb_icccm_get_wm_normal_hints(c, id), &hints, nullptr))
        hints = xcb_size_hints_t{};
    // Reduced, so that window managers doing the comparison in 32 bits do not overflow.
    const int divisor = std::gcd(aspect.width(), aspect.height());
    // For 1920 by 1080 the divisor is 120, which leaves 16 and 9.
    const auto across = static_cast<std::int32_t>(aspect.width() / divisor);
    const auto down = static_cast<std::int32_t>(aspect.height() / divisor);
    // The same ratio is given as minimum and as maximum, which leaves the manager one shape to
    // allow.
    xcb_icccm_size_hints_set_aspect(&hints, across, down, across, down);
    // On the toolkit's connection, so it reaches the server before the resize request that follows.
    xcb_icccm_set_wm_normal_hints(c, id, &hints);
    xcb_flush(c);
}

// A name costs a round trip at its first use and is answered from the map afterwards. A failed
// lookup is stored too, as XCB_ATOM_NONE.
xcb_atom_t X11WindowHints::atom(const char* name) const
{
    const auto known = m_atoms.find(name);
    if (known != m_atoms.end())
        return known->second;
    // The 0 tells the server to create the atom when the name is new to it.
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    m_atoms.emplace(name, value);
    return value;
}

// The geometry reply names the root of the window's screen, which saves walking up the window
// tree. XCB_WINDOW_NONE comes back when the window no longer exists or the server does not answer.
xcb_window_t X11WindowHints::rootOf(xcb_window_t window) const
{
    const XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    return geometry ? geometry->root : xcb_window_t{XCB_WINDOW_NONE};
}

// Reads a property as a list of 32-bit values and waits for the reply. Nothing means that the
// property is missing or has another type or format; a property that exists but holds no values
// gives an empty list. Callers that take the first value therefore test for both.
std::optional<std::vector<std::uint32_t>> X11WindowHints::cardinals(xcb_window_t window, xcb_atom_t property,
                                                                    xcb_atom_t type) const
{
    // The 1024 counts units of four bytes, so up to 1024 values are read.
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, property, type, 0, 1024), nullptr));
    // For a missing property the server still replies, with format 0 and no type, so the reply
    // alone proves nothing.
    if (!reply || reply->format != 32 || reply->type != type)
        return std::nullopt;
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 12 bytes give 12 / 4 = 3 values.
    return std::vector<std::uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

bool X11WindowHints::managerSupports(xcb_window_t root, xcb_atom_t wanted) const
{
    // The check window names itself when its manager is alive; a stale one left by a manager that
    // ended does not, or is gone.
    const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
    const auto onRoot = cardinals(root, check, XCB_ATOM_WINDOW);
    if (!onRoot || onRoot->empty())
        return false;
    const auto onChild = cardinals(onRoot->front(), check, XCB_ATOM_WINDOW);
    if (!onChild || onChild->empty() || onChild->front() != onRoot->front())
        return false;
    // This list can also outlast the manager that wrote it, so it counts only after both checks
    // have passed.
    const auto supported = cardinals(root, atom("_NET_SUPPORTED"), XCB_ATOM_ATOM);
    return supported && std::find(supported->begin(), supported->end(), wanted) != supported->end();
}

bool X11WindowHints::supports(State state) const
{
    // The toolkit shows every window on the connection's first screen.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    return screen && managerSupports(screen->root, atom(stateName(state)));
}

bool X11WindowHints::isManaged(xcb_window_t window) const
{
    const xcb_atom_t wmState = atom("WM_STATE");
    // WM_STATE is the property's type as well as its name.
    const auto state = cardinals(window, wmState, wmState);
    // A first value of 1 or 3 counts as managed; 0, an empty list or a missing property does not.
    return state && !state->empty() && state->front() != withdrawnState;
}

// Only queues the message; the callers flush once their requests are complete.
void X11WindowHints::sendToManager(xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                                   const std::array<std::uint32_t, 5>& data) const
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    std::copy(data.begin(), data.end(), event.data.data32);
    // The message goes to the root, where the two masks select the clients that listen for
    // substructure events, the window manager among them. The window it concerns is named inside
    // the event.
    xcb_send_event(m_connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
}

void X11WindowHints::setState(const QWindow& window, State state, bool on)
{
    if (!window.handle())
        return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t property = atom("_NET_WM_STATE");
    const xcb_atom_t wanted = atom(stateName(state));
    const xcb_window_t root = rootOf(id);
    if (isManaged(id)) {
        // A managed window's list is the manager's; it changes it on request only.
        sendToManager(root, id, property, {on ? stateAdd : stateRemove, wanted, 0, sourceApplication, 0});
    } else {
        std::vector<std::uint32_t> atoms =
            cardinals(id, property, XCB_ATOM_ATOM).value_or(std::vector<std::uint32_t>{});
        // Taking the state out before adding it keeps it from being listed twice, and the other
        // states stay. Turning Above on for a list of Above, Sticky writes Sticky, Above.
        atoms.erase(std::remove(atoms.begin(), atoms.end(), wanted), atoms.end());
        if (on)
            atoms.push_back(wanted);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, property, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(atoms.size()), atoms.data());
        // Shown but not yet taken in: the manager may have read the list already.
        if (window.isVisible())
            sendToManager(root, id, property, {on ? stateAdd : stateRemove, wanted, 0, sourceApplication, 0});
    }
    // xcb keeps requests in a buffer, so without the flush they could wait there until something
    // else is sent.
    xcb_flush(m_connection);
}

// False means that nothing was sent or written, so the window's earlier setting still holds. That
// is the result without a native window, without a live manager that lists the property, or
// without a monitor whose rectangle equals the wanted one.
bool X11WindowHints::setFullScreenMonitor(const QWindow& window, const QScreen& screen)
{
    if (!window.handle())
        return false;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_window_t root = rootOf(id);
    const xcb_atom_t property = atom("_NET_WM_FULLSCREEN_MONITORS");
    if (!managerSupports(root, property))
        return false;
    // The server lists active monitors in the order of its Xinerama screens.
    const XcbReply<xcb_randr_get_monitors_reply_t> monitors(
        xcb_randr_get_monitors_reply(m_connection, xcb_randr_get_monitors(m_connection, root, 1), nullptr));
    if (!monitors)
        return false;
    const QRect wanted(screen.geometry().topLeft() * screen.devicePixelRatio(),
                       screen.geometry().size() * screen.devicePixelRatio());
    std::optional<std::uint32_t> index;
    std::uint32_t at = 0;
    // The counter moves with the iterator, so a match on the third monitor gives index 2.
    for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem;
         xcb_randr_monitor_info_next(&it), ++at) {
        if (QRect(it.data->x, it.data->y, it.data->width, it.data->height) == wanted) {
            index = at;
            break;
        }
    }
    if (!index)
        return false;
    if (isManaged(id)) {
        // The four values name the monitors that bound the window at the top, bottom, left and
        // right. One index in all four keeps it on a single monitor: index 2 sends 2, 2, 2, 2.
        sendToManager(root, id, property, {*index, *index, *index, *index, sourceApplication});
    } else {
        // The property holds the four edges alone; the source is part of the message only.
        const std::array<std::uint32_t, 4> edges{*index, *index, *index, *index};
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, property, XCB_ATOM_CARDINAL, 32, 4,
                            edges.data());
    }
    xcb_flush(m_connection);
    return true;
}

void X11WindowHints::setOnAllWorkspaces(const QWindow& window, bool all)
{
    if (!window.handle())
        return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_window_t root = rootOf(id);
    const xcb_atom_t property = atom("_NET_WM_DESKTOP");
    const auto current = cardinals(root, atom("_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL);
    // Turning this off moves the window to the desktop in view. Desktop 0 is used when the root
    // does not name a current one.
    const std::uint32_t desktop = all ? allDesktops : (current && !current->empty() ? current->front() : 0);
    if (isManaged(id)) {
        // The source is the second value here, while _NET_WM_STATE has it as the fourth.
        sendToManager(root, id, property, {desktop, sourceApplication, 0, 0, 0});
    } else if (all) {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, property, XCB_ATOM_CARDINAL, 32, 1,
                            &desktop);
    } else {
        // Left to the manager, which puts a new window on the current desktop.
        xcb_delete_property(m_connection, id, property);
    }
    xcb_flush(m_connection);
}

void X11WindowHints::keepOnTop(const QWindow& window, bool on)
{
    // The window is removed before it is added again, so repeated calls list it once. Entries
    // whose window has been destroyed read as null and go in the same pass.
    m_kept.erase(
        std::remove_if(m_kept.begin(), m_kept.end(),
                       [&](const QPointer<const QWindow>& kept) { return !kept || kept == &window; }),
        m_kept.end());
    if (on)
        m_kept.emplace_back(&window);
    if (m_kept.empty()) {
        m_stackingWatch.reset();
        return;
    }
    if (!m_stackingWatch) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        // The callback uses this object, so the watch must not outlive it; as a member it does
        // not.
        m_stackingWatch = std::make_unique<RootPropertyWatch>(screen->root, atom("_NET_CLIENT_LIST_STACKING"),
                                                              [this] { raiseCoveredKept(); });
    }
    // The window may be covered already, and that must not wait for the next change of the
    // stacking list.
    raiseCoveredKept();
}

// A raise changes the stacking list, which can bring the watch back here. Once the manager has
// carried out the raise, the next run finds nothing covered and sends nothing, so the exchange
// comes to rest.
void X11WindowHints::raiseCoveredKept()
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    const auto stacking = cardinals(screen->root, atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
    if (!stacking)
        return;
    // Windows of other programs are not collected, so a kept window stays where it is when one of
    // those covers it.
    std::vector<std::uint32_t> own;
    for (const QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->handle())
            own.push_back(static_cast<std::uint32_t>(window->winId()));
    }
    // The list can hold windows destroyed since the last keepOnTop, or without a native window;
    // both are passed over.
    const auto isKept = [&](std::uint32_t id) {
        return std::any_of(m_kept.begin(), m_kept.end(), [&](const QPointer<const QWindow>& kept) {
            return kept && kept->handle() && static_cast<std::uint32_t>(kept->winId()) == id;
        });
    };
    // Bottom to top: a kept window with one of the program's other windows above it goes up.
    bool raised = false;
    // When two kept windows lie below another window of the program, both are raised, the lower
    // one first, so their order to each other stays the same.
    for (auto it = stacking->begin(); it != stacking->end(); ++it) {
        if (!isKept(*it))
            continue;
        // Kept windows do not count as covering one another; otherwise two that overlap would be
        // raised in turn without end.
        const bool covered = std::any_of(std::next(it), stacking->end(), [&](std::uint32_t above) {
            return !isKept(above) && std::find(own.begin(), own.end(), above) != own.end();
        });
        if (covered) {
            // With no sibling named, this mode asks for the top of the whole stack.
            const std::uint32_t mode = XCB_STACK_MODE_ABOVE;
            xcb_configure_window(m_connection, *it, XCB_CONFIG_WINDOW_STACK_MODE, &mode);
            raised = true;
        }
    }
    if (raised)
        xcb_flush(m_connection);
}

void X11WindowHints::setIdentity(const QWindow& window, const QByteArray& instance,
                                 const QByteArray& className, const QByteArray& role)
{
    if (!window.handle())
        return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    // Two strings, each ending in a zero byte.
    const QByteArray names = instance + '\0' + className + '\0';
    // The size includes both zero bytes: names of 3 and 4 characters give 3 + 1 + 4 + 1 = 9.
    xcb_icccm_set_wm_class(m_connection, id, static_cast<std::uint32_t>(names.size()), names.constData());
    // The role is a single string whose length is passed along, so it needs no closing zero byte.
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, atom("WM_WINDOW_ROLE"), XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(role.size()), role.constData());
    xcb_flush(m_connection);
}

} // namespace lumbra
