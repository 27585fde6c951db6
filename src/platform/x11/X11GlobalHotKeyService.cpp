#include "platform/x11/X11GlobalHotKeyService.h"

#include "platform/x11/QtKeyMapping.h"
#include "platform/x11/XcbConnection.h"

#include <X11/keysym.h>
#include <xcb/xcb_keysyms.h>

#include <algorithm>
#include <vector>

#include <QMetaObject>
#include <QSocketNotifier>

namespace lumbra {

namespace {

struct KeySymbolsFree {
    void operator()(xcb_key_symbols_t* symbols) const noexcept { xcb_key_symbols_free(symbols); }
};
using KeySymbols = std::unique_ptr<xcb_key_symbols_t, KeySymbolsFree>;

// The key codes that produce \a keysym on the server's current keyboard map.
std::vector<xcb_keycode_t> keycodesOf(xcb_key_symbols_t* symbols, xcb_keysym_t keysym)
{
    std::vector<xcb_keycode_t> keycodes;
    const XcbReply<xcb_keycode_t> list(xcb_key_symbols_get_keycode(symbols, keysym));
    for (const xcb_keycode_t* k = list.get(); k && *k != XCB_NO_SYMBOL; ++k)
        keycodes.push_back(*k);
    return keycodes;
}

// The modifier bit that Num Lock sets: whichever modifier the server's map puts its key on (usually
// Mod2). Zero when no modifier carries it.
std::uint16_t numLockMask(const XcbConnection& connection, xcb_key_symbols_t* symbols)
{
    xcb_connection_t* c = connection.get();
    const XcbReply<xcb_get_modifier_mapping_reply_t> reply(
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
    if (!reply)
        return 0;
    const std::vector<xcb_keycode_t> numLock = keycodesOf(symbols, XK_Num_Lock);
    const xcb_keycode_t* map = xcb_get_modifier_mapping_keycodes(reply.get());
    const int perModifier = reply->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t k = map[modifier * perModifier + i];
            if (k != 0 && std::find(numLock.begin(), numLock.end(), k) != numLock.end())
                return static_cast<std::uint16_t>(1u << modifier);
        }
    }
    return 0;
}

// Key modifiers only: the state of a key event also carries the pointer buttons.
constexpr std::uint16_t keyModifierBits = 0xFF;

} // namespace

class X11GlobalHotKeyService::Grabs final : public std::enable_shared_from_this<Grabs> {
public:
    Grabs(std::unique_ptr<XcbConnection> connection, KeySymbols symbols)
        : m_connection(std::move(connection)), m_symbols(std::move(symbols))
    {
        const std::uint16_t numLock = numLockMask(*m_connection, m_symbols.get());
        m_ignored = XCB_MOD_MASK_LOCK | numLock;
        m_lockStates = {0, XCB_MOD_MASK_LOCK};
        if (numLock != 0)
            m_lockStates.insert(m_lockStates.end(),
                                {numLock, static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | numLock)});
    }

    ~Grabs()
    {
        // The notifier goes before the socket it watches; closing the connection then ends every
        // grab it holds.
        m_notifier.reset();
    }

    // Starts reading events; apart from the constructor, since it needs the shared owner.
    void listen()
    {
        m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection->get()),
                                                       QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                         [weak = weak_from_this()] {
                             if (const auto self = weak.lock())
                                 self->dispatch();
                         });
    }

    // The id of the new combination, or 0 when it cannot be had.
    std::uint64_t add(xcb_keysym_t keysym, std::uint16_t modifiers, std::function<void()> handler)
    {
        Combination combination{0, keycodesOf(m_symbols.get(), keysym), modifiers,
                                std::make_shared<std::function<void()>>(std::move(handler))};
        if (combination.keycodes.empty() || isTaken(combination))
            return 0;
        if (!grabAll(combination))
            return 0;
        combination.id = ++m_lastId;
        m_combinations.push_back(std::move(combination));
        dispatchQueuedLater();
        return m_lastId;
    }

    void remove(std::uint64_t id)
    {
        const auto it = std::find_if(m_combinations.begin(), m_combinations.end(),
                                     [&](const Combination& c) { return c.id == id; });
        if (it == m_combinations.end())
            return;
        for (const xcb_keycode_t keycode : it->keycodes) {
            for (const std::uint16_t locks : m_lockStates)
                xcb_ungrab_key(m_connection->get(), keycode, m_connection->root(), it->modifiers | locks);
        }
        // A round trip, not a flush: once the hot key is gone the combination must be free for
        // every other client, and the server may otherwise serve a key press from another
        // connection before it reads the ungrab.
        xcb_connection_t* c = m_connection->get();
        const XcbReply<xcb_get_input_focus_reply_t> synced(
            xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        m_combinations.erase(it);
        dispatchQueuedLater();
    }

private:
    struct Combination {
        std::uint64_t id;
        std::vector<xcb_keycode_t> keycodes;
        std::uint16_t modifiers;
        std::shared_ptr<std::function<void()>> handler;
    };

    // A second grab of a combination by the same client replaces the first, so two registrations
    // of one combination would share, and the first one destroyed would end both.
    bool isTaken(const Combination& candidate) const
    {
        return std::any_of(m_combinations.begin(), m_combinations.end(), [&](const Combination& c) {
            return c.modifiers == candidate.modifiers &&
                   std::find_first_of(c.keycodes.begin(), c.keycodes.end(), candidate.keycodes.begin(),
                                      candidate.keycodes.end()) != c.keycodes.end();
        });
    }

    // Grabs the combination with every lock state; on any refusal releases those it got.
    bool grabAll(const Combination& combination)
    {
        xcb_connection_t* c = m_connection->get();
        struct Attempt {
            xcb_keycode_t keycode;
            std::uint16_t modifiers;
            xcb_void_cookie_t cookie;
        };
        std::vector<Attempt> attempts;
        for (const xcb_keycode_t keycode : combination.keycodes) {
            for (const std::uint16_t locks : m_lockStates) {
                const auto modifiers = static_cast<std::uint16_t>(combination.modifiers | locks);
                attempts.push_back({keycode, modifiers,
                                    xcb_grab_key_checked(c, 0, m_connection->root(), modifiers, keycode,
                                                         XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)});
            }
        }
        std::vector<const Attempt*> granted;
        for (const Attempt& attempt : attempts) {
            if (m_connection->succeeded(attempt.cookie))
                granted.push_back(&attempt);
        }
        if (granted.size() == attempts.size())
            return true;
        for (const Attempt* attempt : granted)
            xcb_ungrab_key(c, attempt->keycode, m_connection->root(), attempt->modifiers);
        xcb_flush(c);
        return false;
    }

    // Waiting for a reply may have read events into xcb's queue, which the socket will not announce
    // again.
    void dispatchQueuedLater()
    {
        QMetaObject::invokeMethod(
            m_notifier.get(),
            [weak = weak_from_this()] {
                if (const auto self = weak.lock())
                    self->dispatch();
            },
            Qt::QueuedConnection);
    }

    void dispatch()
    {
        xcb_connection_t* c = m_connection->get();
        while (const XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(c)}) {
            if ((event->response_type & 0x7F) != XCB_KEY_PRESS)
                continue;
            const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event.get());
            const auto held = static_cast<std::uint16_t>(press->state & keyModifierBits & ~m_ignored);
            const auto it =
                std::find_if(m_combinations.begin(), m_combinations.end(), [&](const Combination& c) {
                    return c.modifiers == held &&
                           std::find(c.keycodes.begin(), c.keycodes.end(), press->detail) != c.keycodes.end();
                });
            if (it == m_combinations.end())
                continue;
            // Held by copy: the handler may end its own registration.
            const std::shared_ptr<std::function<void()>> handler = it->handler;
            (*handler)();
        }
        // A lost server keeps the socket readable for good.
        if (!m_connection->isAlive())
            m_notifier->setEnabled(false);
    }

    std::unique_ptr<XcbConnection> m_connection;
    KeySymbols m_symbols;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::uint16_t m_ignored = XCB_MOD_MASK_LOCK;
    std::vector<std::uint16_t> m_lockStates;
    std::vector<Combination> m_combinations;
    std::uint64_t m_lastId = 0;
};

class X11GlobalHotKeyService::Registration final : public HotKeyRegistration {
public:
    Registration(std::weak_ptr<Grabs> grabs, std::uint64_t id) : m_grabs(std::move(grabs)), m_id(id) {}
    ~Registration() override
    {
        if (const auto grabs = m_grabs.lock())
            grabs->remove(m_id);
    }

private:
    std::weak_ptr<Grabs> m_grabs;
    std::uint64_t m_id;
};

std::unique_ptr<X11GlobalHotKeyService> X11GlobalHotKeyService::connect(const char* displayName)
{
    std::unique_ptr<XcbConnection> connection = XcbConnection::open(displayName);
    if (!connection)
        return nullptr;
    KeySymbols symbols(xcb_key_symbols_alloc(connection->get()));
    if (!symbols)
        return nullptr;
    auto grabs = std::make_shared<Grabs>(std::move(connection), std::move(symbols));
    grabs->listen();
    return std::unique_ptr<X11GlobalHotKeyService>(new X11GlobalHotKeyService(std::move(grabs)));
}

X11GlobalHotKeyService::X11GlobalHotKeyService(std::shared_ptr<Grabs> grabs) : m_grabs(std::move(grabs)) {}

X11GlobalHotKeyService::~X11GlobalHotKeyService() = default;

std::unique_ptr<HotKeyRegistration> X11GlobalHotKeyService::registerHotKey(QKeyCombination combination,
                                                                           std::function<void()> handler)
{
    const std::optional<xcb_keysym_t> keysym = QtKeyMapping::keysymFor(combination.key());
    const std::optional<std::uint16_t> x11Modifiers =
        QtKeyMapping::modifiersFor(combination.keyboardModifiers());
    if (!keysym || !x11Modifiers || !handler)
        return nullptr;
    const std::uint64_t id = m_grabs->add(*keysym, *x11Modifiers, std::move(handler));
    if (id == 0)
        return nullptr;
    return std::make_unique<Registration>(m_grabs, id);
}

} // namespace lumbra
