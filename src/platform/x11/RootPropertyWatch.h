#pragma once

#include <functional>

#include <QAbstractNativeEventFilter>

#include <xcb/xcb.h>

namespace lumbra {

/// Calls back each time a property of the root window changes, among the events the toolkit
/// reads from its own connection (it already asks for the root window's property changes).
class RootPropertyWatch final : public QAbstractNativeEventFilter {
public:
    RootPropertyWatch(xcb_window_t root, xcb_atom_t property, std::function<void()> onChange);
    ~RootPropertyWatch() override;
    RootPropertyWatch(const RootPropertyWatch&) = delete;
    RootPropertyWatch& operator=(const RootPropertyWatch&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    xcb_window_t m_root;
    xcb_atom_t m_property;
    std::function<void()> m_onChange;
};

} // namespace lumbra
