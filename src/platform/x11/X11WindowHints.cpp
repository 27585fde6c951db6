#include "platform/x11/X11WindowHints.h"

#include "platform/x11/XcbReply.h"

#include <QGuiApplication>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <numeric>

namespace lumbra {

namespace {

// WM_SIZE_HINTS: 18 32-bit fields; the aspect pairs are fields 11 to 14 and their flag is PAspect.
constexpr std::size_t sizeHintsFields = 18;
constexpr std::uint32_t aspectFlag = 1u << 7;
constexpr std::size_t minimumAspect = 11;
constexpr std::size_t maximumAspect = 13;

} // namespace

std::unique_ptr<X11WindowHints> X11WindowHints::connect()
{
    const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    const auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return nullptr;
    return std::make_unique<X11WindowHints>(x11->connection());
}

X11WindowHints::X11WindowHints(xcb_connection_t* connection) : m_connection(connection) {}

void X11WindowHints::keepAspectRatio(const QWindow& window, QSize aspect)
{
    if (aspect.width() <= 0 || aspect.height() <= 0 || !window.handle())
        return;
    xcb_connection_t* c = m_connection;
    const auto id = static_cast<xcb_window_t>(window.winId());
    std::array<std::uint32_t, sizeHintsFields> hints{};
    const XcbReply<xcb_get_property_reply_t> current(xcb_get_property_reply(
        c, xcb_get_property(c, 0, id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, sizeHintsFields),
        nullptr));
    if (current && current->format == 32) {
        const auto count =
            std::min<std::size_t>(sizeHintsFields, xcb_get_property_value_length(current.get()) / 4);
        std::memcpy(hints.data(), xcb_get_property_value(current.get()), count * 4);
    }
    // Reduced, so that window managers doing the comparison in 32 bits do not overflow.
    const int divisor = std::gcd(aspect.width(), aspect.height());
    const auto across = static_cast<std::uint32_t>(aspect.width() / divisor);
    const auto down = static_cast<std::uint32_t>(aspect.height() / divisor);
    hints[0] |= aspectFlag;
    hints[minimumAspect] = across;
    hints[minimumAspect + 1] = down;
    hints[maximumAspect] = across;
    hints[maximumAspect + 1] = down;
    // On the toolkit's connection, so it reaches the server before the resize request that follows.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
                        sizeHintsFields, hints.data());
    xcb_flush(c);
}

} // namespace lumbra
