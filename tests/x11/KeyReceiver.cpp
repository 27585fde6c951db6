/*
 * Acts as a separate X client that counts key presses by key code. Presses for the focused window
 * and for root window grabs arrive on the same connection and end up in the same counters. Nothing
 * is counted until readArrived() drains the queue, which focusWindow() and presses() both do.
 */
#include "KeyReceiver.h"

#include "platform/x11/XcbConnection.h"

#include <poll.h>

#include <QElapsedTimer>

namespace lumbra::test {

std::unique_ptr<KeyReceiver> KeyReceiver::open()
{
    std::unique_ptr<XcbConnection> connection = XcbConnection::open(nullptr);
    if (!connection)
        return nullptr;
    return std::unique_ptr<KeyReceiver>(new KeyReceiver(std::move(connection)));
}

KeyReceiver::KeyReceiver(std::unique_ptr<XcbConnection> connection) : m_connection(std::move(connection)) {}

KeyReceiver::~KeyReceiver() = default;

bool KeyReceiver::focusWindow(std::chrono::milliseconds deadline)
{
    xcb_connection_t* c = m_connection->get();
    m_window = xcb_generate_id(c);
    // The structure mask brings the MapNotify that m_mapped waits for.
    const std::uint32_t events = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // A plain window, left to the window manager like any application's.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, m_connection->root(), 40, 40, 200, 120, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    xcb_map_window(c, m_window);
    xcb_flush(c);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < deadline.count()) {
        readArrived();
        // The server refuses focus for a window that is not viewable, so the request waits for the
        // map event. The window manager may have given focus already, which is why it is checked
        // first.
        if (m_mapped) {
            if (isFocused())
                return true;
            xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, m_window, XCB_CURRENT_TIME);
            if (isFocused())
                return true;
        }
        // Waits at most 20 ms, so focus is checked again even when no event comes.
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&fd, 1, 20);
    }
    return false;
}

bool KeyReceiver::isFocused() const
{
    xcb_connection_t* c = m_connection->get();
    const XcbReply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return reply && reply->focus == m_window;
}

bool KeyReceiver::grab(xcb_keycode_t keycode, std::uint16_t modifiers)
{
    // The checked request waits for the server's verdict, which is an error when another client
    // already grabs the same combination.
    return m_connection->succeeded(xcb_grab_key_checked(m_connection->get(), 0, m_connection->root(),
                                                        modifiers, keycode, XCB_GRAB_MODE_ASYNC,
                                                        XCB_GRAB_MODE_ASYNC));
}

int KeyReceiver::presses(xcb_keycode_t keycode)
{
    readArrived();
    const auto it = m_presses.find(keycode);
    return it == m_presses.end() ? 0 : it->second;
}

void KeyReceiver::readArrived()
{
    while (const XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(m_connection->get())}) {
        // The top bit marks events sent by another client and is masked off before the type is
        // compared.
        const std::uint8_t type = event->response_type & 0x7F;
        if (type == XCB_KEY_PRESS)
            ++m_presses[reinterpret_cast<const xcb_key_press_event_t*>(event.get())->detail];
        else if (type == XCB_MAP_NOTIFY &&
                 reinterpret_cast<const xcb_map_notify_event_t*>(event.get())->window == m_window)
            m_mapped = true;
    }
}

} // namespace lumbra::test
