#pragma once

#include <functional>
#include <memory>

#include <QKeyCombination>

namespace lumbra {

/// A combination held for its owner; destroying it gives the combination back.
class HotKeyRegistration {
public:
    virtual ~HotKeyRegistration() = default;
};

/// Key combinations that reach the program whichever application has the keyboard focus.
class GlobalHotKeyService {
public:
    virtual ~GlobalHotKeyService() = default;

    /// Calls \a handler on the main thread at each press of \a combination's key while exactly its
    /// modifiers are held (Qt's Meta is the Super key), until the returned registration is
    /// destroyed. The call comes from the event handling itself, so a handler that does real work
    /// posts it. Returns nothing when the combination cannot be had: a key or modifier the backend
    /// cannot grab, or a combination another client holds; nothing is held then.
    virtual std::unique_ptr<HotKeyRegistration> registerHotKey(QKeyCombination combination,
                                                               std::function<void()> handler) = 0;
};

} // namespace lumbra
