#include "FakeKeyboard.h"
#include "KeyReceiver.h"
#include "X11Session.h"

#include "manager/EmergencyHotKey.h"
#include "platform/QtScheduler.h"
#include "platform/x11/X11GlobalHotKeyService.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <vector>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>

namespace lumbra {
namespace {

using namespace std::chrono_literals;
using test::FakeKeyboard;
using test::KeyReceiver;

constexpr auto deadline = 5s;

// The keys that make up the hot key, as the fake keyboard presses them.
const std::initializer_list<xcb_keysym_t> combination = {XK_Control_L, XK_Alt_L, XK_Super_L};

// Other clients and the server act on their own time, so results are awaited with the event loop
// running, up to a deadline.
template <typename Done> bool pollUntil(Done done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > std::chrono::milliseconds(deadline).count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Messages logged while installed: a refused combination must log nothing. Qt takes a plain
// function, so the count has to live outside the test.
std::atomic<int> loggedMessages{0};
void countMessage(QtMsgType, const QMessageLogContext&, const QString&)
{
    ++loggedMessages;
}

// Passes registrations through, and tells whether a handler call is under way: the hot key's
// action must run after the call, not inside it.
class HandlerWatch final : public GlobalHotKeyService {
public:
    explicit HandlerWatch(GlobalHotKeyService& inner) : m_inner(inner) {}

    std::unique_ptr<HotKeyRegistration> registerHotKey(QKeyCombination combination,
                                                       std::function<void()> handler) override
    {
        return m_inner.registerHotKey(combination, [this, handler = std::move(handler)] {
            ++m_calls;
            m_inHandler = true;
            handler();
            m_inHandler = false;
        });
    }

    bool inHandler() const { return m_inHandler; }
    int calls() const { return m_calls; }

private:
    GlobalHotKeyService& m_inner;
    bool m_inHandler = false;
    int m_calls = 0;
};

// Lights lock keys for a scope and puts them out again, so the next case starts unlit.
class LitLocks final {
public:
    LitLocks(FakeKeyboard& keyboard, std::vector<xcb_keysym_t> locks)
        : m_keyboard(keyboard), m_locks(std::move(locks))
    {
        toggle();
    }
    ~LitLocks() { toggle(); }

    LitLocks(const LitLocks&) = delete;
    LitLocks& operator=(const LitLocks&) = delete;

private:
    void toggle()
    {
        for (const xcb_keysym_t lock : m_locks)
            m_keyboard.press({}, lock);
    }

    FakeKeyboard& m_keyboard;
    std::vector<xcb_keysym_t> m_locks;
};

class X11GlobalHotKeyServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LUMBRA_REQUIRE_X11_SESSION();
        qputenv("QT_QPA_PLATFORM", "xcb");
        m_app = std::make_unique<QGuiApplication>(m_argc, m_argv);
        m_keyboard = FakeKeyboard::open();
        ASSERT_TRUE(m_keyboard) << "no XTest";
        m_escape = m_keyboard->keycodeOf(XK_Escape);
        ASSERT_NE(m_escape, XCB_NO_SYMBOL);
        m_numLock = m_keyboard->modifierOf(XK_Num_Lock);
        ASSERT_NE(m_numLock, 0) << "Num Lock is on no modifier";
        ASSERT_EQ(m_keyboard->modifierOf(XK_Super_L), XCB_MOD_MASK_4);
        ASSERT_EQ(m_keyboard->modifierOf(XK_Alt_L), XCB_MOD_MASK_1);
        ASSERT_EQ(m_keyboard->modifierState(), 0) << "a key or lock is still down from before";
        // The keys go to another application's window unless something grabs them.
        m_focused = KeyReceiver::open();
        ASSERT_TRUE(m_focused);
        ASSERT_TRUE(m_focused->focusWindow(deadline));
        m_service = X11GlobalHotKeyService::connect();
        ASSERT_TRUE(m_service);
        m_watch = std::make_unique<HandlerWatch>(*m_service);
        m_scheduler = std::make_unique<QtScheduler>();
    }

    void TearDown() override
    {
        m_hotKey.reset();
        m_scheduler.reset();
        m_watch.reset();
        m_service.reset();
        m_focused.reset();
        m_keyboard.reset();
        m_app.reset();
    }

    void makeHotKey()
    {
        m_hotKey = std::make_unique<EmergencyHotKey>(
            *m_watch, *m_scheduler, EmergencyHotKey::standardCombination, [this] {
                ++m_runs;
                m_ranInHandler = m_ranInHandler || m_watch->inHandler();
                m_ranOffMainThread = m_ranOffMainThread || QThread::currentThread() != m_app->thread();
            });
    }

    // Presses the hot key and waits for its action; false when it does not come.
    bool pressAndAwaitAction()
    {
        const int before = m_runs;
        m_keyboard->press(combination, XK_Escape);
        return pollUntil([&] { return m_runs > before; });
    }

    // Presses \a held + Escape and waits until \a receiver has the press.
    bool pressAndAwaitAt(KeyReceiver& receiver, std::initializer_list<xcb_keysym_t> held)
    {
        const int before = receiver.presses(m_escape);
        m_keyboard->press(held, XK_Escape);
        return pollUntil([&] { return receiver.presses(m_escape) > before; });
    }

    int m_argc = 1;
    char m_arg0[32] = "lumbra_x11_tests";
    char* m_argv[2] = {m_arg0, nullptr};
    std::unique_ptr<QGuiApplication> m_app;
    std::unique_ptr<FakeKeyboard> m_keyboard;
    xcb_keycode_t m_escape = XCB_NO_SYMBOL;
    std::uint16_t m_numLock = 0;
    std::unique_ptr<KeyReceiver> m_focused;
    std::unique_ptr<X11GlobalHotKeyService> m_service;
    std::unique_ptr<HandlerWatch> m_watch;
    std::unique_ptr<QtScheduler> m_scheduler;
    std::unique_ptr<EmergencyHotKey> m_hotKey;
    int m_runs = 0;
    bool m_ranInHandler = false;
    bool m_ranOffMainThread = false;
};

TEST_F(X11GlobalHotKeyServiceTest, EachPressRunsTheActionOnceAfterTheEventWhateverLocksAreLit)
{
    makeHotKey();
    ASSERT_TRUE(m_hotKey->isRegistered());
    struct Case {
        const char* name;
        std::vector<xcb_keysym_t> locks;
        std::uint16_t state;
    };
    const Case cases[] = {
        {"no lock", {}, 0},
        {"Num Lock", {XK_Num_Lock}, m_numLock},
        {"Caps Lock", {XK_Caps_Lock}, XCB_MOD_MASK_LOCK},
        {"both locks",
         {XK_Num_Lock, XK_Caps_Lock},
         static_cast<std::uint16_t>(m_numLock | XCB_MOD_MASK_LOCK)},
    };
    int presses = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LitLocks lit(*m_keyboard, c.locks);
        ASSERT_EQ(m_keyboard->modifierState(), c.state);
        for (int i = 0; i < 2; ++i) {
            m_keyboard->press(combination, XK_Escape);
            ++presses;
        }
        EXPECT_TRUE(pollUntil([&] { return m_runs == presses; })) << m_runs << " of " << presses << " ran";
        EXPECT_EQ(m_watch->calls(), presses);
    }
    EXPECT_EQ(m_runs, presses);
    EXPECT_FALSE(m_ranInHandler) << "the action ran inside the event handling";
    EXPECT_FALSE(m_ranOffMainThread);
    EXPECT_EQ(m_focused->presses(m_escape), 0) << "the focused window saw the hot key";
}

TEST_F(X11GlobalHotKeyServiceTest, OtherModifiersWithEscapeReachTheFocusedWindow)
{
    makeHotKey();
    ASSERT_TRUE(m_hotKey->isRegistered());
    // Alt alone with Escape is left out: the window manager binds it.
    const std::initializer_list<xcb_keysym_t> others[] = {
        {},
        {XK_Control_L, XK_Alt_L},
        {XK_Control_L, XK_Super_L},
        {XK_Alt_L, XK_Super_L},
        {XK_Control_L, XK_Alt_L, XK_Super_L, XK_Shift_L},
    };
    int expected = 0;
    for (const auto& held : others) {
        SCOPED_TRACE(::testing::Message() << held.size() << " modifiers, starting with " << std::hex
                                          << (held.size() ? *held.begin() : 0));
        EXPECT_TRUE(pressAndAwaitAt(*m_focused, held));
        // The hot key's own press comes after, on the same connection: once its action has run,
        // any action of the press before would have run too.
        EXPECT_TRUE(pressAndAwaitAction());
        ++expected;
        EXPECT_EQ(m_runs, expected);
    }
}

TEST_F(X11GlobalHotKeyServiceTest, DestroyedHotKeyGivesTheCombinationBack)
{
    makeHotKey();
    ASSERT_TRUE(pressAndAwaitAction());
    m_hotKey.reset();
    // The service lives on, so only the ungrab can have let the key through.
    EXPECT_TRUE(pressAndAwaitAt(*m_focused, combination));
    {
        const LitLocks lit(*m_keyboard, {XK_Num_Lock});
        EXPECT_TRUE(pressAndAwaitAt(*m_focused, combination));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(m_runs, 1);
    EXPECT_EQ(m_watch->calls(), 1);

    // The combination is free again, for this service as for any client.
    makeHotKey();
    ASSERT_TRUE(m_hotKey->isRegistered());
    EXPECT_TRUE(pressAndAwaitAction());
}

TEST_F(X11GlobalHotKeyServiceTest, CombinationHeldElsewhereLeavesAQuietHotKeyAndTheHolderUntouched)
{
    struct Case {
        const char* name;
        std::vector<xcb_keysym_t> heldLocks; // the lock state the other client grabbed
        std::uint16_t heldState;
        std::vector<xcb_keysym_t> freeLocks; // a lock state it did not
    };
    const Case cases[] = {
        {"without locks", {}, 0, {XK_Num_Lock}},
        {"with Num Lock", {XK_Num_Lock}, m_numLock, {}},
        {"with Caps Lock", {XK_Caps_Lock}, XCB_MOD_MASK_LOCK, {}},
    };
    const auto mine = static_cast<std::uint16_t>(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<KeyReceiver> holder = KeyReceiver::open();
        ASSERT_TRUE(holder);
        ASSERT_TRUE(holder->grab(m_escape, mine | c.heldState));

        loggedMessages = 0;
        const QtMessageHandler previous = qInstallMessageHandler(countMessage);
        makeHotKey();
        QCoreApplication::processEvents();
        qInstallMessageHandler(previous);
        EXPECT_FALSE(m_hotKey->isRegistered());
        EXPECT_EQ(loggedMessages, 0);

        {
            const LitLocks lit(*m_keyboard, c.heldLocks);
            EXPECT_TRUE(pressAndAwaitAt(*holder, combination));
        }
        {
            // Where the other client holds nothing, no grab of ours may be left over either.
            const LitLocks lit(*m_keyboard, c.freeLocks);
            EXPECT_TRUE(pressAndAwaitAt(*m_focused, combination));
        }
        m_hotKey.reset();
        {
            const LitLocks lit(*m_keyboard, c.heldLocks);
            EXPECT_TRUE(pressAndAwaitAt(*holder, combination)) << "the other client lost its grab";
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(m_watch->calls(), 0);
        EXPECT_EQ(m_runs, 0);
    }
}

TEST_F(X11GlobalHotKeyServiceTest, OneCombinationIsHeldOnceAndUnknownKeysAreRefused)
{
    makeHotKey();
    ASSERT_TRUE(m_hotKey->isRegistered());
    // A second grab by the same client would replace the first, and releasing either would end both.
    const QKeyCombination standard = EmergencyHotKey::standardCombination;
    EXPECT_FALSE(m_service->registerHotKey(standard, [] {}));
    EXPECT_FALSE(
        m_service->registerHotKey(QKeyCombination(standard.keyboardModifiers(), Qt::Key_unknown), [] {}));
    EXPECT_FALSE(m_service->registerHotKey(QKeyCombination(Qt::KeypadModifier, Qt::Key_Escape), [] {}));
    EXPECT_TRUE(pressAndAwaitAction());
    EXPECT_EQ(m_runs, 1);
}

TEST_F(X11GlobalHotKeyServiceTest, HotKeyOutlivingTheServiceIsHarmless)
{
    makeHotKey();
    ASSERT_TRUE(m_hotKey->isRegistered());
    m_service.reset();
    // The closed connection took the grab with it.
    EXPECT_TRUE(pressAndAwaitAt(*m_focused, combination));
    m_hotKey.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_runs, 0);
}

} // namespace
} // namespace lumbra
