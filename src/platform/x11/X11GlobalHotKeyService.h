#pragma once

#include "platform/GlobalHotKeyService.h"

#include <memory>

namespace lumbra {

/// Global hot keys on an X server: passive key grabs on the root window, over a connection of the
/// service's own that is read on the main thread. Create it on the main thread, once the
/// application object exists.
///
/// A combination is grabbed with every state of Caps Lock and Num Lock, so that a lit lock does
/// not hide it. Either all of those grabs succeed or none is kept: one another client holds makes
/// the registration fail.
class X11GlobalHotKeyService final : public GlobalHotKeyService {
public:
    /// Connects to \a displayName (nullptr: $DISPLAY); nullptr when no server answers.
    static std::unique_ptr<X11GlobalHotKeyService> connect(const char* displayName = nullptr);
    ~X11GlobalHotKeyService() override;

    X11GlobalHotKeyService(const X11GlobalHotKeyService&) = delete;
    X11GlobalHotKeyService& operator=(const X11GlobalHotKeyService&) = delete;

    std::unique_ptr<HotKeyRegistration> registerHotKey(QKeyCombination combination,
                                                       std::function<void()> handler) override;

private:
    class Grabs;
    class Registration;
    explicit X11GlobalHotKeyService(std::shared_ptr<Grabs> grabs);

    // Shared with the registrations, which hold it weakly: one that outlives the service has
    // nothing left to release, since closing the connection ends its grabs.
    std::shared_ptr<Grabs> m_grabs;
};

} // namespace lumbra
