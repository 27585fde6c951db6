#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace lumbra {

/// Bits of a hot key's modifier mask. The mask keeps the classic layout, so a combination reads the
/// same on every platform; each backend maps the bits to its own modifier keys.
namespace HotKeyModifier {
inline constexpr std::uint32_t Command = 0x0100; ///< Super (Mod4) on X11
inline constexpr std::uint32_t Shift = 0x0200;
inline constexpr std::uint32_t Option = 0x0800; ///< Alt (Mod1) on X11
inline constexpr std::uint32_t Control = 0x1000;
} // namespace HotKeyModifier

/// Classic virtual key codes of the keys a hot key may use; each backend maps them to its own keys.
namespace HotKeyCode {
inline constexpr std::uint32_t Escape = 53;
} // namespace HotKeyCode

/// A combination held for its owner; destroying it gives the combination back.
class HotKeyRegistration {
public:
    virtual ~HotKeyRegistration() = default;
};

/// Key combinations that reach the program whichever application has the keyboard focus.
class GlobalHotKeyService {
public:
    virtual ~GlobalHotKeyService() = default;

    /// Calls \a handler on the main thread at each press of \a keyCode (a HotKeyCode) while exactly
    /// \a modifiers (HotKeyModifier bits) are held, until the returned registration is destroyed.
    /// The call comes from the event handling itself, so a handler that does real work posts it.
    /// Returns nothing when the combination cannot be had: an unknown key or modifier, or one that
    /// another client holds; nothing is held then.
    virtual std::unique_ptr<HotKeyRegistration> registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                                               std::function<void()> handler) = 0;
};

} // namespace lumbra
