/*
 * Runs the wake notifier against private system and session buses, where the test itself plays
 * logind and the screen savers. The fixture first puts the fake services on the buses, then
 * creates the notifier and waits until it has learned its session path. Tests register counting
 * observers, send signals from a chosen connection and compare the counts once a marker signal has
 * come through behind them. That marker is what makes "nothing was called" a real result rather
 * than a matter of waiting long enough. A last test needs no bus and checks that an unreachable
 * one is passed over without a message.
 */
#include "platform/DBusWakeNotifier.h"
#include "platform/DBusSignalWatch.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>

#include "EventLoop.h"
#include "PrivateBus.h"

#include <gtest/gtest.h>

using namespace lumbra;
using lumbra::test::PrivateBus;

namespace {

const QString login1 = QStringLiteral("org.freedesktop.login1");
const QString ourSession = QStringLiteral("/org/freedesktop/login1/session/_32");
// Differs from our session only in the path, so a signal from it shows whether the path is looked
// at.
const QString otherSession = QStringLiteral("/org/freedesktop/login1/session/c7");

/// Once the bus has answered a call on \a connection, it has also handled everything sent before.
void sync(const QDBusConnection& connection)
{
    // The call blocks until the reply is there, and the bus handles the messages of one connection
    // in order.
    connection.call(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
}

QDBusMessage signal(const QString& path, const QString& interface, const QString& name,
                    QVariantList arguments)
{
    QDBusMessage message = QDBusMessage::createSignal(path, interface, name);
    message.setArguments(arguments);
    return message;
}

QDBusMessage sessionChanged(const QString& path, const QString& interface, bool active)
{
    // The interface whose property changed is the first argument, not the interface of the signal,
    // which is the same for all objects. The empty list at the end stands for the invalidated
    // properties and keeps the signature complete.
    return signal(path, QStringLiteral("org.freedesktop.DBus.Properties"),
                  QStringLiteral("PropertiesChanged"),
                  {interface, QVariantMap{{QStringLiteral("Active"), active}}, QStringList()});
}

QDBusMessage prepareForSleep(bool starting)
{
    // logind sends true before the machine sleeps and false after it has resumed, so only false
    // means a wake-up.
    return signal(QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
                  QStringLiteral("PrepareForSleep"), {starting});
}

QDBusMessage screenSaver(const QString& service, const QString& path, bool active)
{
    // For both screen savers the interface is spelled like the service name, so one string serves
    // for both; the paths differ.
    return signal(path, service, QStringLiteral("ActiveChanged"), {active});
}

} // namespace

/// Answers GetSession as logind does, with the object path of the caller's session.
class FakeLoginManager final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    QStringList requested;

public slots:
    QDBusObjectPath GetSession(const QString& id)
    {
        // Kept so that the fixture can check that the session was asked for exactly once, as
        // "auto".
        requested << id;
        return QDBusObjectPath(ourSession);
    }
};

namespace {

class DBusWakeNotifierTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_system.isRunning() && m_session.isRunning())
            << "dbus-daemon is missing or did not start; scripts/install-deps installs it";
        // The name and the object must be on the bus before the notifier is made, or its question
        // for the session would find nobody to answer.
        ASSERT_TRUE(m_logind.registerService(login1));
        ASSERT_TRUE(m_logind.registerObject(QStringLiteral("/org/freedesktop/login1"), &m_manager,
                                            QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(m_saver.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
        ASSERT_TRUE(m_saver.registerService(QStringLiteral("org.gnome.ScreenSaver")));
        m_notifier = std::make_unique<DBusWakeNotifier>(m_watchedSystem, m_watchedSession);
        // The fake answers on this same thread, so the path stays empty until the event loop has
        // run.
        ASSERT_TRUE(test::pollUntil([&] { return !m_notifier->sessionPath().isEmpty(); }));
        EXPECT_EQ(m_notifier->sessionPath(), ourSession);
        EXPECT_EQ(m_manager.requested, QStringList{QStringLiteral("auto")});
    }

    struct Counter {
        int calls = 0;
        // Turns false at the first call from another thread and stays so.
        bool onMainThread = true;
    };

    std::unique_ptr<WakeObservation> observe(WakeEvent event, Counter& counter)
    {
        // The callback keeps a reference, so the counter must outlive the returned observation.
        return m_notifier->observe(event, [&counter] {
            ++counter.calls;
            counter.onMainThread = counter.onMainThread && QThread::currentThread() == qApp->thread();
        });
    }

    /// Sends \a messages from \a emitter, then waits until \a watched has handled all of them.
    void deliver(QDBusConnection& emitter, QDBusConnection& watched,
                 const std::vector<QDBusMessage>& messages)
    {
        // Declared before the probe, whose callback writes to it, so that it is destroyed after
        // it.
        bool marked = false;
        const QString marker = QStringLiteral("Marker");
        DBusSignalWatch probe(
            watched, {emitter.baseService(), QStringLiteral("/test"), QStringLiteral("org.test"), marker},
            [&](const QDBusMessage&) { marked = true; });
        sync(watched); // the notifier's and the probe's matches are in place
        for (const QDBusMessage& message : messages)
            emitter.send(message);
        // Sent last and from the same emitter, as the bus keeps order only among the messages of
        // one sender.
        emitter.send(signal(QStringLiteral("/test"), QStringLiteral("org.test"), marker, {}));
        // One connection hands its signals over in order, so the notifier saw everything before the marker.
        ASSERT_TRUE(test::pollUntil([&] { return marked; }));
    }

    // Members are destroyed from the bottom up: the notifier goes first, then the connections, and
    // the buses they need last.
    PrivateBus m_system;
    PrivateBus m_session;
    QDBusConnection m_logind = m_system.connect();
    QDBusConnection m_saver = m_session.connect();
    QDBusConnection m_watchedSystem = m_system.connect();
    QDBusConnection m_watchedSession = m_session.connect();
    FakeLoginManager m_manager;
    std::unique_ptr<DBusWakeNotifier> m_notifier;
};

} // namespace

TEST_F(DBusWakeNotifierTest, EachEventReachesOnlyItsObservers)
{
    Counter system, session, screens, secondSystem;
    const std::unique_ptr<WakeObservation> observations[] = {
        observe(WakeEvent::ResumedFromSleep, system), observe(WakeEvent::SessionActivated, session),
        observe(WakeEvent::ScreenSaverEnded, screens), observe(WakeEvent::ResumedFromSleep, secondSystem)};

    // Someone other than logind: ignored. The call makes sure the bus routed it before logind speaks.
    QDBusConnection impostor = m_system.connect();
    // Same path, interface and member as the real signals that are counted further down; only the
    // sender differs.
    impostor.send(prepareForSleep(false));
    impostor.send(sessionChanged(ourSession, QStringLiteral("org.freedesktop.login1.Session"), true));
    sync(impostor);

    // Four near misses: going to sleep, our session becoming inactive, another session becoming
    // active, and another interface on our session's path.
    deliver(m_logind, m_watchedSystem,
            {prepareForSleep(true),
             sessionChanged(ourSession, QStringLiteral("org.freedesktop.login1.Session"), false),
             sessionChanged(otherSession, QStringLiteral("org.freedesktop.login1.Session"), true),
             sessionChanged(ourSession, QStringLiteral("org.freedesktop.login1.User"), true)});
    // Counts cannot be negative, so a sum of 0 means that each of them is 0.
    EXPECT_EQ(system.calls + session.calls + screens.calls + secondSystem.calls, 0);

    deliver(m_logind, m_watchedSystem, {prepareForSleep(false)});
    EXPECT_EQ(system.calls, 1);
    EXPECT_EQ(secondSystem.calls, 1);
    EXPECT_EQ(session.calls + screens.calls, 0);

    deliver(m_logind, m_watchedSystem,
            {sessionChanged(ourSession, QStringLiteral("org.freedesktop.login1.Session"), true)});
    EXPECT_EQ(session.calls, 1);
    // The 1 is still the resume from before; the session signal added nothing to it.
    EXPECT_EQ(system.calls + screens.calls, 1);

    deliver(m_saver, m_watchedSession,
            {screenSaver(QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/ScreenSaver"), true),
             screenSaver(QStringLiteral("org.gnome.ScreenSaver"), QStringLiteral("/org/gnome/ScreenSaver"),
                         true)});
    EXPECT_EQ(screens.calls, 0);

    // The two services are sent separately, so that the count going to 1 and then 2 shows that
    // each of them is heard by itself.
    deliver(
        m_saver, m_watchedSession,
        {screenSaver(QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/ScreenSaver"), false)});
    EXPECT_EQ(screens.calls, 1);
    deliver(m_saver, m_watchedSession,
            {screenSaver(QStringLiteral("org.gnome.ScreenSaver"), QStringLiteral("/org/gnome/ScreenSaver"),
                         false)});
    EXPECT_EQ(screens.calls, 2);
    EXPECT_EQ(system.calls, 1);
    EXPECT_EQ(session.calls, 1);

    // Each counter has been called at least once by now, so its flag says something.
    for (const Counter* counter : {&system, &session, &screens, &secondSystem})
        EXPECT_TRUE(counter->onMainThread);
}

TEST_F(DBusWakeNotifierTest, DestroyedObservationGetsNothing)
{
    Counter kept, dropped;
    const auto observation = observe(WakeEvent::ResumedFromSleep, kept);
    // Drops the observation at once, while another one for the same event stays registered.
    observe(WakeEvent::ResumedFromSleep, dropped).reset();
    {
        // Both the observation and its counter are gone before the signal is sent, so a late call
        // would write to a dead variable.
        Counter gone;
        const auto sessionObservation = observe(WakeEvent::SessionActivated, gone);
    }
    deliver(m_logind, m_watchedSystem,
            {prepareForSleep(false),
             sessionChanged(ourSession, QStringLiteral("org.freedesktop.login1.Session"), true)});
    // Shows that the signal did arrive, without which the 0 below would prove nothing.
    EXPECT_EQ(kept.calls, 1);
    EXPECT_EQ(dropped.calls, 0);
}

TEST(DBusWakeNotifierAbsentBusTest, NothingToWatchIsSkippedSilently)
{
    static QStringList messages; // a message handler cannot carry state of its own
    // The list is static and would otherwise keep its texts when the test is repeated in one
    // process.
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { messages << text; });
    {
        // connectToBus hands back an existing connection when the name is already known, so the
        // name must be new.
        const QString name = QUuid::createUuid().toString();
        QDBusConnection absent =
            QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), name);
        ASSERT_FALSE(absent.isConnected());
        DBusWakeNotifier notifier(absent, absent);
        bool called = false;
        // An observer gets an observation even without a bus, so callers need no special case for
        // null.
        for (WakeEvent event :
             {WakeEvent::ResumedFromSleep, WakeEvent::ScreenSaverEnded, WakeEvent::SessionActivated})
            EXPECT_NE(notifier.observe(event, [&] { called = true; }), nullptr);
        EXPECT_TRUE(notifier.sessionPath().isEmpty());
        EXPECT_FALSE(called);
        QDBusConnection::disconnectFromBus(name);
    }
    // Restored only after the block, so that messages from destroying the notifier are collected
    // too.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

#include "DBusWakeNotifierTest.moc"
