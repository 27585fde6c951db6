/*
 * Creates virtual displays on a live X server and compares what was asked for with what others
 * then see: xrandr's monitor list, the screen size, Qt's screens and the published records.
 * Displays live as long as their handles and the service, so releasing either must bring the
 * server back to the state the fixture noted at the start. Changes that arrive through events are
 * polled with the event loop running. Further tests plant monitors and records of other clients or
 * dead processes, to check that the service removes its own and leaves the rest.
 */
#include "CreatedDisplay.h"
#include "ServerProbe.h"
#include "X11Session.h"
#include "XrandrProbe.h"

#include "platform/Edid.h"
#include "platform/x11/MonitorRecordCodec.h"
#include "platform/x11/MonitorRegistry.h"
#include "platform/ProcessIdentity.h"
#include "platform/x11/X11VirtualDisplayService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>

namespace lumbra {
namespace {

using namespace std::chrono_literals;
using test::ListedMonitor;
using test::ServerProbe;
using test::XrandrProbe;

// An upper limit and not a delay: pollUntil() returns as soon as its condition holds.
constexpr auto deadline = 10s;

// The vendor ID has its top bit set, which an EDID cannot carry: 0xA5C1 is published as 0x25C1.
// The product ID follows the serial number, so serial 2 gives 0xD02 and mixed-up displays show.
DisplayDescriptor descriptor(QString name, std::uint32_t width, std::uint32_t height, double widthMM,
                             double heightMM, std::uint32_t serial)
{
    DisplayDescriptor d;
    d.name = std::move(name);
    d.maxPixelsWide = width;
    d.maxPixelsHigh = height;
    d.widthMM = widthMM;
    d.heightMM = heightMM;
    d.vendorID = 0xA5C1;
    d.productID = 0xD00 + serial;
    d.serialNum = serial;
    d.whitePoint = {0.3127, 0.3290};
    d.redPrimary = {0.64, 0.33};
    d.greenPrimary = {0.30, 0.60};
    d.bluePrimary = {0.15, 0.06};
    return d;
}

// Nothing is checked here, so the tests can also build settings that must be refused, such as a
// height of 0.
DisplaySettings settings(std::uint32_t width, std::uint32_t height, double refreshRate)
{
    return DisplaySettings{0, {DisplayMode{width, height, refreshRate}}};
}

// Other processes (the X server, Qt's event reader) change what is checked, so it is polled
// with the event loop running, up to a deadline.
template <typename Done> bool pollUntil(Done done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        // Asks one last time at the deadline, since the latest events may have brought the change.
        if (timer.elapsed() > std::chrono::milliseconds(deadline).count())
            return done();
        // The 20 ms keep a steady stream of events from holding up the next look at the condition.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The screen belongs to Qt and is deleted when its monitor goes, so look it up again after the
// event loop has run instead of keeping the pointer.
QScreen* qtScreen(const QString& name)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    const auto it =
        std::find_if(screens.begin(), screens.end(), [&](QScreen* s) { return s->name() == name; });
    return it == screens.end() ? nullptr : *it;
}

// The warnings printed while a test gathers them.
QStringList& warnings()
{
    // Shared state, because a Qt message handler is a plain function and cannot capture a test's
    // variables. It keeps its content between tests, so clear it before gathering.
    static QStringList gathered;
    return gathered;
}

// Passes nothing on to the previous handler: while it is installed, messages of other types are
// dropped.
void gatherWarning(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg)
        warnings().push_back(text);
}

// Holds the application, the probe and the service for one test, together with the server's state
// from before the service connected.
class X11VirtualDisplayServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LUMBRA_REQUIRE_X11_SESSION();
        // Has to be set before the application is constructed, which is when Qt chooses its
        // platform plugin.
        qputenv("QT_QPA_PLATFORM", "xcb");
        m_app = std::make_unique<QGuiApplication>(m_argc, m_argv);
        m_probe = ServerProbe::open();
        ASSERT_TRUE(m_probe);
        const auto monitors = XrandrProbe::monitors();
        const auto size = XrandrProbe::screenSize();
        ASSERT_TRUE(monitors && size);
        // Read before the service connects, so that expectServerAsAtStart() also covers whatever
        // connecting changes.
        m_initialMonitors = *monitors;
        m_initialSize = *size;
        // If the size cannot be read, an empty QSize is kept. That does not equal an empty
        // optional, so the later comparison fails instead of passing unnoticed.
        m_initialMillimetres = ServerProbe::screenMillimetres().value_or(QSize());
        m_service = X11VirtualDisplayService::connect();
        ASSERT_TRUE(m_service);
        // connect() has already swept what dead processes left, so a record found here has a
        // creator that counts as running. It would upset the exact record counts in the tests.
        ASSERT_TRUE(m_probe->records().empty()) << "a live process holds monitors on the test server";
    }

    void TearDown() override
    {
        // The reverse order of SetUp(), so the application still exists while the service
        // withdraws its displays.
        m_service.reset();
        m_probe.reset();
        m_app.reset();
    }

    // Returns null when creation fails, so callers check before use. A handle whose settings were
    // refused is still returned, with the failure noted. Tests that look at the state between
    // creation and settings call createDisplay() themselves.
    std::unique_ptr<VirtualDisplayHandle> create(const DisplayDescriptor& d, const DisplaySettings& s)
    {
        auto display = madeHandle(m_service->createDisplay(d));
        EXPECT_TRUE(display) << d.name.toStdString();
        if (display) {
            EXPECT_TRUE(display->applySettings(s)) << d.name.toStdString();
        }
        return display;
    }

    // Compares whole lists, so a session monitor that moved fails just as a leftover display does.
    // Release the handles or the service first.
    void expectServerAsAtStart() const
    {
        EXPECT_EQ(XrandrProbe::monitors(), m_initialMonitors);
        EXPECT_EQ(XrandrProbe::screenSize(), m_initialSize);
        EXPECT_EQ(ServerProbe::screenMillimetres(), m_initialMillimetres) << "the screen's density changed";
        EXPECT_TRUE(m_probe->records().empty());
    }

    // QGuiApplication refers to argc and argv for its whole life, so they are members declared
    // before m_app. The name is a writable array because argv holds non-const pointers.
    int m_argc = 1;
    char m_arg0[32] = "lumbra_x11_tests";
    char* m_argv[2] = {m_arg0, nullptr};
    std::unique_ptr<QGuiApplication> m_app;
    std::unique_ptr<ServerProbe> m_probe;
    std::vector<ListedMonitor> m_initialMonitors;
    QSize m_initialSize;
    QSize m_initialMillimetres;
    std::unique_ptr<X11VirtualDisplayService> m_service;
};

struct Wanted {
    DisplayDescriptor descriptor;
    DisplayMode mode;
};

// Names, serials, sizes and rates all differ, so values swapped between displays show. Middle's
// fractions test the rounding: 477.4 x 268.5 mm becomes 477 x 269.
const std::vector<Wanted> threeDisplays = {
    {descriptor("Left", 1280, 720, 300, 170, 1), {1280, 720, 60}},
    {descriptor("Middle", 1920, 1080, 477.4, 268.5, 2), {1920, 1080, 75}},
    {descriptor("Right", 2560, 1440, 597, 336, 3), {2560, 1440, 144}},
};

TEST_F(X11VirtualDisplayServiceTest, DisplaysAppearInXrandrAndQtUntilReleased)
{
    std::vector<std::unique_ptr<VirtualDisplayHandle>> displays;
    for (const Wanted& w : threeDisplays)
        displays.push_back(create(w.descriptor, settings(w.mode.width, w.mode.height, w.mode.refreshRate)));
    // Checked here because the loop below dereferences the handles.
    ASSERT_TRUE(std::all_of(displays.begin(), displays.end(), [](const auto& d) { return d != nullptr; }));

    for (std::size_t i = 0; i < threeDisplays.size(); ++i) {
        const Wanted& w = threeDisplays[i];
        const std::optional<ListedMonitor> m = XrandrProbe::monitor(w.descriptor.name);
        ASSERT_TRUE(m) << w.descriptor.name.toStdString();
        EXPECT_EQ(m->geometry.size(), QSize(w.mode.width, w.mode.height));
        EXPECT_EQ(m->millimetres,
                  QSize(std::lround(w.descriptor.widthMM), std::lround(w.descriptor.heightMM)));
        EXPECT_EQ(m->outputs, QString()) << "a monitor without outputs";
        EXPECT_EQ(displays[i]->kind(), DisplayKind::Monitor) << "Xvfb has no spare output";
        // A display's ID is the atom of its monitor's name, which the probe looks up on its own.
        EXPECT_EQ(displays[i]->displayID(), m_probe->atomOf(w.descriptor.name));
        // What the row shows, as xrandr lists it.
        EXPECT_EQ(displays[i]->serverName(), m->name);
        EXPECT_EQ(displays[i]->geometry(), m->geometry);

        ASSERT_TRUE(pollUntil([&] { return qtScreen(w.descriptor.name) != nullptr; }))
            << w.descriptor.name.toStdString() << " never became a QScreen";
        const QScreen* screen = qtScreen(w.descriptor.name);
        EXPECT_EQ(screen->geometry(), m->geometry);
        EXPECT_EQ(screen->physicalSize(), QSizeF(m->millimetres));
    }

    // Nothing overlaps, ours or the session's, and everything lies on the screen.
    const auto monitors = XrandrProbe::monitors();
    const auto size = XrandrProbe::screenSize();
    ASSERT_TRUE(monitors && size);
    // The session's monitors count too, so the placement checks below also compare the new
    // displays with them.
    ASSERT_EQ(monitors->size(), m_initialMonitors.size() + 3);
    for (std::size_t a = 0; a < monitors->size(); ++a) {
        EXPECT_TRUE(QRect(QPoint(), *size).contains((*monitors)[a].geometry))
            << (*monitors)[a].name.toStdString();
        // Starting at a + 1 compares each pair once and no monitor with itself.
        for (std::size_t b = a + 1; b < monitors->size(); ++b)
            EXPECT_FALSE((*monitors)[a].geometry.intersects((*monitors)[b].geometry));
    }

    // Releases the one created between the others, to show that both neighbours and their records
    // stay.
    displays[1].reset();
    // xrandr asks the server afresh and must see the removal at once, while Qt learns of it
    // through an event and is polled.
    EXPECT_FALSE(XrandrProbe::monitor("Middle"));
    EXPECT_TRUE(pollUntil([] { return qtScreen("Middle") == nullptr; })) << "the QScreen stayed";
    EXPECT_TRUE(XrandrProbe::monitor("Left") && XrandrProbe::monitor("Right"));
    EXPECT_EQ(m_probe->records().size(), 2u);

    displays.clear();
    expectServerAsAtStart();
}

TEST_F(X11VirtualDisplayServiceTest, PublishesEachDisplaysEdidAndRate)
{
    std::vector<std::unique_ptr<VirtualDisplayHandle>> displays;
    for (const Wanted& w : threeDisplays)
        displays.push_back(create(w.descriptor, settings(w.mode.width, w.mode.height, w.mode.refreshRate)));

    const std::vector<MonitorRecord> records = m_probe->records();
    ASSERT_EQ(records.size(), threeDisplays.size());
    const ProcessIdentity self = ProcessIdentity::current();
    for (std::size_t i = 0; i < threeDisplays.size(); ++i) {
        const Wanted& w = threeDisplays[i];
        const DisplayDescriptor& d = w.descriptor;
        SCOPED_TRACE(d.name.toStdString());
        // Found by atom, so the test does not depend on the order of the list.
        const auto r = std::find_if(records.begin(), records.end(), [&](const MonitorRecord& r) {
            return r.atom == displays[i]->displayID();
        });
        ASSERT_NE(r, records.end());
        EXPECT_EQ(r->name, d.name);
        EXPECT_EQ(r->creator, self);
        // The record keeps the rate exactly. The EDID's rate below gets a tolerance, because a
        // detailed timing stores a pixel clock in 10 kHz steps and the rate is worked out from it.
        EXPECT_EQ(r->refreshRate, w.mode.refreshRate);
        const std::optional<ListedMonitor> m = XrandrProbe::monitor(d.name);
        ASSERT_TRUE(m);
        EXPECT_EQ(r->geometry, m->geometry);

        const std::optional<EdidInfo> edid = Edid::parse(r->edid);
        ASSERT_TRUE(edid);
        EXPECT_EQ(edid->manufacturer, d.vendorID & 0x7FFF) << "the reserved top bit stays clear";
        EXPECT_EQ(edid->productCode, d.productID & 0xFFFF);
        EXPECT_EQ(edid->serialNumber, d.serialNum);
        EXPECT_EQ(edid->widthMM, std::lround(d.widthMM));
        EXPECT_EQ(edid->heightMM, std::lround(d.heightMM));
        // An EDID stores these coordinates in steps of 1/1024: 0.3127 becomes 320/1024, or 0.3125.
        // One step is therefore the allowed difference.
        EXPECT_NEAR(edid->whitePoint.x, d.whitePoint.x, 1.0 / 1024);
        EXPECT_NEAR(edid->redPrimary.y, d.redPrimary.y, 1.0 / 1024);
        EXPECT_NEAR(edid->bluePrimary.x, d.bluePrimary.x, 1.0 / 1024);
        EXPECT_EQ(edid->monitorName, d.name);
        ASSERT_TRUE(edid->preferredMode);
        EXPECT_EQ(edid->preferredMode->width, w.mode.width);
        EXPECT_EQ(edid->preferredMode->height, w.mode.height);
        EXPECT_NEAR(edid->preferredMode->refreshRate, w.mode.refreshRate, 0.05);
    }
}

TEST_F(X11VirtualDisplayServiceTest, ApplyingSettingsResizesTheMonitorAndRepublishes)
{
    // Made without create(), which would apply settings at once and hide the state in between.
    auto display = madeHandle(m_service->createDisplay(descriptor("Resized", 3840, 2160, 600, 340, 9)));
    ASSERT_TRUE(display);
    const std::optional<ListedMonitor> created = XrandrProbe::monitor("Resized");
    ASSERT_TRUE(created);
    EXPECT_EQ(created->geometry.size(), QSize(3840, 2160)) << "created at its largest size";
    const std::vector<MonitorRecord> before = m_probe->records();
    ASSERT_EQ(before.size(), 1u);
    const std::optional<EdidInfo> edidBefore = Edid::parse(before[0].edid);
    ASSERT_TRUE(edidBefore);
    EXPECT_FALSE(edidBefore->preferredMode) << "no timing before the mode is known";

    ASSERT_TRUE(display->applySettings(settings(1920, 1080, 50)));
    const std::optional<ListedMonitor> resized = XrandrProbe::monitor("Resized");
    ASSERT_TRUE(resized);
    // Only the size changes; the top left corner stays where the display was first placed.
    EXPECT_EQ(resized->geometry, QRect(created->geometry.topLeft(), QSize(1920, 1080)));
    EXPECT_EQ(display->geometry(), resized->geometry);
    // Qt 6.4 does not pass on a later size change of a monitor it already lists, but one that
    // is resized before Qt's next look at the monitors shows at its final size.
    ASSERT_TRUE(pollUntil([] { return qtScreen("Resized") != nullptr; }));
    EXPECT_EQ(qtScreen("Resized")->geometry(), resized->geometry);
    EXPECT_EQ(resized->millimetres, QSize(600, 340)) << "the physical size stays the descriptor's";
    // QRect::right() is the last pixel inside, hence the + 1: a monitor at x = 1280 that is 1920
    // wide has right() 3199 and needs 3200 pixels. expandedTo() keeps the screen from going below
    // its first size.
    EXPECT_EQ(XrandrProbe::screenSize(),
              m_initialSize.expandedTo(QSize(resized->geometry.right() + 1, resized->geometry.bottom() + 1)))
        << "the screen shrinks with the monitor";
    const std::vector<MonitorRecord> records = m_probe->records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].refreshRate, 50);
    const std::optional<EdidInfo> edid = Edid::parse(records[0].edid);
    ASSERT_TRUE(edid && edid->preferredMode);
    EXPECT_EQ(edid->preferredMode->width, 1920u);
    EXPECT_NEAR(edid->preferredMode->refreshRate, 50, 0.05);

    // Refused settings change nothing.
    const DisplaySettings refused[] = {
        DisplaySettings{},        settings(3841, 2160, 60),           settings(1920, 0, 60),
        settings(1920, 1080, -1), settings(1920, 1080, std::nan("")),
    };
    // In turn: no mode at all, one pixel wider than the descriptor's 3840, no height, a negative
    // rate, and NaN. NaN compares false with any number, so a test for a rate below zero alone
    // would let it through.
    for (const DisplaySettings& s : refused)
        EXPECT_FALSE(display->applySettings(s));
    EXPECT_EQ(XrandrProbe::monitor("Resized"), resized);
    EXPECT_EQ(m_probe->records(), records);
}

TEST_F(X11VirtualDisplayServiceTest, ManyCyclesLeaveTheServerAsTheyFoundIt)
{
    for (int i = 0; i < 50; ++i) {
        // Alternating sizes make the screen grow in one direction or both, and shrink back.
        const bool large = i % 2 == 0;
        const std::uint32_t w = large ? 3840 : 1920;
        const std::uint32_t h = large ? 2160 : 1080;
        // The handle goes at the end of each pass, so at most one of these displays exists at a
        // time. At 0.25 mm a pixel, 3840 pixels give 960 mm.
        auto display = create(descriptor(QStringLiteral("Cycle %1").arg(i), w, h, w * 0.25, h * 0.25, i),
                              settings(w, h, 60));
        ASSERT_TRUE(display) << "cycle " << i;
        // Cycles 0, 10, 20, 30 and 40 are looked at, which are all of the large size.
        if (i % 10 == 0) {
            EXPECT_TRUE(XrandrProbe::monitor(QStringLiteral("Cycle %1").arg(i))) << "cycle " << i;
        }
    }
    expectServerAsAtStart();
}

TEST_F(X11VirtualDisplayServiceTest, RefusesASizeTheServerCannotHoldAndLeavesNothing)
{
    auto kept = create(descriptor("Kept", 1920, 1080, 477, 268, 1), settings(1920, 1080, 60));
    ASSERT_TRUE(kept);
    // Taken with one display in place: a refusal must leave both that display and the session's
    // monitors as they are.
    const auto monitors = XrandrProbe::monitors();
    const auto size = XrandrProbe::screenSize();
    const std::vector<MonitorRecord> records = m_probe->records();

    // Larger than the server's largest screen, and too large for what is left beside the monitors.
    const VirtualDisplayService::Created huge =
        m_service->createDisplay(descriptor("Huge", 8192, 8192, 2000, 2000, 2));
    // 8192 rows exceed the 4320 of the largest screen, so this size would not fit even on an empty
    // one.
    EXPECT_FALSE(huge);
    EXPECT_EQ(refusalOf(huge), DisplayRefusal::UnsupportedSize);
    const VirtualDisplayService::Created wide =
        m_service->createDisplay(descriptor("Wide", 8192, 4320, 2000, 1000, 3));
    // This size equals the largest screen and would fit alone, but the existing monitors already
    // take part of it. The reason given is therefore a different one.
    EXPECT_FALSE(wide);
    EXPECT_EQ(refusalOf(wide), DisplayRefusal::NoRoom);
    EXPECT_EQ(m_service->largestScreen(), QSize(8192, 4320)) << "Xvfb's framebuffer, which cannot grow";
    EXPECT_EQ(XrandrProbe::monitors(), monitors);
    EXPECT_EQ(XrandrProbe::screenSize(), size);
    EXPECT_EQ(m_probe->records(), records);

    kept.reset();
    expectServerAsAtStart();
}

// The published list has room for so many; one more is refused with that reason, not left
// unrecorded.
TEST_F(X11VirtualDisplayServiceTest, RefusesADisplayBeyondWhatTheListCanRecord)
{
    std::vector<std::unique_ptr<VirtualDisplayHandle>> held;
    // Counts from 1 up to and including maxRecords, which fills the list exactly.
    for (std::uint32_t i = 1; i <= MonitorRecordCodec::maxRecords; ++i) {
        held.push_back(create(descriptor(QStringLiteral("Small %1").arg(i), 320, 240, 85, 64, i),
                              settings(320, 240, 60)));
        ASSERT_TRUE(held.back()) << "display " << i;
    }
    const VirtualDisplayService::Created oneMore =
        m_service->createDisplay(descriptor("One more", 320, 240, 85, 64, 99));
    EXPECT_FALSE(oneMore);
    // The displays are small so that the list fills before the screen does; otherwise the refusal
    // would be NoRoom.
    EXPECT_EQ(refusalOf(oneMore), DisplayRefusal::TooMany);
    EXPECT_EQ(m_probe->records().size(), MonitorRecordCodec::maxRecords);
    held.clear();
    expectServerAsAtStart();
}

TEST_F(X11VirtualDisplayServiceTest, NamesTakenByMonitorsOrOutputsGetANumber)
{
    ASSERT_FALSE(m_initialMonitors.empty());
    // A copy, compared at the end with what xrandr then lists under the same name.
    const ListedMonitor physical = m_initialMonitors.front();
    const std::vector<QString> outputs = m_probe->outputNames();
    ASSERT_FALSE(outputs.empty());

    auto first = create(descriptor(physical.name, 1280, 720, 300, 170, 1), settings(1280, 720, 60));
    auto second = create(descriptor(physical.name, 1280, 720, 300, 170, 2), settings(1280, 720, 60));
    auto third = create(descriptor(outputs.front(), 1280, 720, 300, 170, 3), settings(1280, 720, 60));
    ASSERT_TRUE(first && second && third);

    // The first display finds the monitor's name taken and gets (2); the second finds (2) taken as
    // well and gets (3). The third asks for an output's name, which counts as taken too.
    const QString firstName = physical.name + " (2)";
    const QString secondName = physical.name + " (3)";
    const QString thirdName = outputs.front() + " (2)";
    EXPECT_TRUE(XrandrProbe::monitor(firstName));
    EXPECT_TRUE(XrandrProbe::monitor(secondName));
    EXPECT_TRUE(XrandrProbe::monitor(thirdName));
    EXPECT_EQ(first->displayID(), m_probe->atomOf(firstName));
    EXPECT_EQ(second->displayID(), m_probe->atomOf(secondName));
    EXPECT_EQ(third->displayID(), m_probe->atomOf(thirdName));
    EXPECT_EQ(second->serverName(), secondName) << "the name the server knows, not the one asked for";
    EXPECT_EQ(XrandrProbe::monitor(physical.name), physical) << "the existing monitor is untouched";
}

// xrandr and every other client list the monitor under a name without control or direction
// characters; the record keeps the display's name as it was given.
TEST_F(X11VirtualDisplayServiceTest, TheMonitorsNameHoldsNoControlOrDirectionCharacters)
{
    const QString given = QStringLiteral("Desk") + QChar(0) + QStringLiteral("\u202Eleft\u2069");
    auto display = create(descriptor(given, 1280, 720, 300, 170, 1), settings(1280, 720, 60));
    ASSERT_TRUE(display);
    // The nul and the direction mark after "Desk" together become one space, and the mark at the
    // end leaves nothing behind.
    EXPECT_EQ(display->serverName(), QStringLiteral("Desk left"));
    EXPECT_TRUE(XrandrProbe::monitor(QStringLiteral("Desk left")));
    EXPECT_EQ(display->displayID(), m_probe->atomOf(QStringLiteral("Desk left")));
    const std::vector<MonitorRecord> records = m_probe->records();
    ASSERT_EQ(records.size(), 1u);
    // The nul and the marks have to survive encoding and decoding of the record.
    EXPECT_EQ(records.front().displayName, given);
}

TEST_F(X11VirtualDisplayServiceTest, EndingTheServiceFirstEndsItsDisplays)
{
    auto display = create(descriptor("Orphan", 1920, 1080, 477, 268, 1), settings(1920, 1080, 60));
    ASSERT_TRUE(display);
    // The handle is still alive here, so ending the service has to remove the display by itself.
    m_service.reset();
    expectServerAsAtStart();
    // The handle outlives its service: using it must fail cleanly, and releasing it afterwards
    // must change nothing on the server.
    EXPECT_FALSE(display->applySettings(settings(1280, 720, 60)));
    display.reset();
    expectServerAsAtStart();
}

TEST_F(X11VirtualDisplayServiceTest, CrashedProcessesLeaveMonitorsThatTheNextConnectSweeps)
{
    // Two at once, so that their records are written in turns and neither may lose the other's.
    std::vector<std::unique_ptr<QProcess>> helpers;
    for (int i = 0; i < 2; ++i) {
        helpers.push_back(std::make_unique<QProcess>());
        helpers.back()->start(QStringLiteral(LUMBRA_X11_CRASH_HELPER), {QStringLiteral("3")});
    }
    for (const auto& helper : helpers) {
        ASSERT_TRUE(helper->waitForStarted());
        // Also stops waiting when the helper ends, so one that dies early fails the test at once
        // instead of at the deadline.
        ASSERT_TRUE(pollUntil([&] { return helper->canReadLine() || helper->state() != QProcess::Running; }));
        const QByteArray line = helper->readLine().trimmed();
        ASSERT_TRUE(line.startsWith("ready"))
            << line.toStdString() << helper->readAllStandardError().toStdString();
    }
    const std::vector<MonitorRecord> records = m_probe->records();
    EXPECT_EQ(records.size(), 6u);
    // Three records for each helper's pid, six in all: if one process had overwritten the other's
    // list, these counts would fall short.
    for (const auto& helper : helpers) {
        EXPECT_EQ(std::count_if(records.begin(), records.end(),
                                [&](const MonitorRecord& r) { return r.creator.pid == helper->processId(); }),
                  3);
    }

    for (const auto& helper : helpers) {
        helper->kill(); // SIGKILL: nothing of the helper runs any more
        // Waiting also reaps the process, so its pid no longer names one when the sweep looks for
        // the creators.
        ASSERT_TRUE(helper->waitForFinished());
    }
    const auto left = XrandrProbe::monitors();
    ASSERT_TRUE(left);
    // A monitor set through RandR is not tied to the connection that set it, which is why a crash
    // leaves it behind.
    EXPECT_EQ(left->size(), m_initialMonitors.size() + 6) << "the X server keeps the monitors";
    EXPECT_EQ(m_probe->records(), records);

    // Sweeping happens in connect(), and m_service connected before the crash, so a new service is
    // needed.
    const auto sweeper = X11VirtualDisplayService::connect();
    ASSERT_TRUE(sweeper);
    expectServerAsAtStart();
}

TEST_F(X11VirtualDisplayServiceTest, TheSweepLeavesMonitorsThatAreNotAsRecorded)
{
    // Another client's monitor without outputs, and a record of a gone run that names its atom.
    const QString theirs = QStringLiteral("Theirs");
    const QRect geometry(0, 0, 800, 600);
    const QSize millimetres(211, 158);
    // The pid is that of this running process. The different start time alone makes the creator
    // count as gone, so the sweep takes up the record.
    ProcessIdentity gone = ProcessIdentity::current();
    gone.startTime += 1; // an earlier process under this pid
    struct Case {
        const char* what;
        QString name;
        QRect geometry;
        QSize millimetres;
    };
    // Each record differs from the real monitor in one respect only, so every comparison the sweep
    // makes is tested alone.
    const Case cases[] = {
        {"another geometry", theirs, QRect(0, 0, 1024, 768), millimetres},
        {"another physical size", theirs, geometry, QSize(300, 200)},
        {"the atom of another name", QStringLiteral("Bait"), geometry, millimetres},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(XrandrProbe::run({QStringLiteral("--setmonitor"), theirs,
                                      QStringLiteral("800/211x600/158+0+0"), QStringLiteral("none")}));
        // A failed ASSERT returns from the test early; the guard removes the monitor then as well.
        const auto removeTheirs = qScopeGuard([&] {
            XrandrProbe::run({QStringLiteral("--delmonitor"), theirs});
        });
        const std::optional<ListedMonitor> before = XrandrProbe::monitor(theirs);
        ASSERT_TRUE(before);
        MonitorRecord record;
        record.name = c.name;
        // The atom is the real monitor's in all three cases, so a sweep that went by the atom
        // alone would delete it.
        record.atom = m_probe->atomOf(theirs);
        record.creator = gone;
        record.geometry = c.geometry;
        record.widthMM = std::uint32_t(c.millimetres.width());
        record.heightMM = std::uint32_t(c.millimetres.height());
        ASSERT_TRUE(m_probe->setRecordText(MonitorRecordCodec::encode({record})));
        ASSERT_EQ(m_probe->records().size(), 1u);

        // The sweep runs inside connect(), and the temporary service ends with this statement.
        ASSERT_TRUE(X11VirtualDisplayService::connect());
        EXPECT_EQ(XrandrProbe::monitor(theirs), before);
        // The record goes although the monitor stays: its creator is gone, so nobody else would
        // remove it.
        EXPECT_TRUE(m_probe->records().empty()) << "the stale record stays";
    }
}

TEST_F(X11VirtualDisplayServiceTest, ReleasingLeavesAMonitorThatAnotherClientSetUnderItsName)
{
    auto display = create(descriptor("Retaken", 1280, 720, 300, 170, 1), settings(1280, 720, 60));
    ASSERT_TRUE(display);
    ASSERT_TRUE(XrandrProbe::run({QStringLiteral("--delmonitor"), QStringLiteral("Retaken")}));
    ASSERT_TRUE(XrandrProbe::run({QStringLiteral("--setmonitor"), QStringLiteral("Retaken"),
                                  QStringLiteral("800/211x600/158+0+0"), QStringLiteral("none")}));
    const auto removeTheirs = qScopeGuard([] {
        XrandrProbe::run({QStringLiteral("--delmonitor"), QStringLiteral("Retaken")});
    });
    const std::optional<ListedMonitor> theirs = XrandrProbe::monitor("Retaken");
    ASSERT_TRUE(theirs);

    // The same name gives the same atom, so the atom cannot tell the two monitors apart. The
    // geometry can: the new one is 800 x 600, where the display was 1280 x 720.
    display.reset();
    EXPECT_EQ(XrandrProbe::monitor("Retaken"), theirs);
    EXPECT_TRUE(m_probe->records().empty());
}

TEST_F(X11VirtualDisplayServiceTest, AValueLongerThanAListOfOursIsReplacedByTheNextChange)
{
    // A record of a process on another host counts as running: a reader that took in the whole
    // value would keep it.
    MonitorRecord foreign;
    foreign.name = QStringLiteral("Elsewhere");
    foreign.atom = m_probe->atomOf(foreign.name);
    foreign.creator = {1, 1, QStringLiteral("elsewhere.invalid")};
    const QByteArray list = MonitorRecordCodec::encode({foreign});
    // One byte over the limit, and a value of 25690112 bytes that is far beyond it.
    const qsizetype sizes[] = {MonitorRecordCodec::maxBytes + 1, qsizetype(24.5 * 1024 * 1024)};
    for (const qsizetype size : sizes) {
        SCOPED_TRACE(size);
        // The padding follows a valid list, so a reader that cut the value off at the limit would
        // still find the foreign record.
        ASSERT_TRUE(m_probe->setRecordText(list + QByteArray(size - list.size(), ' ')));
        warnings().clear();
        const QtMessageHandler previous = qInstallMessageHandler(gatherWarning);
        // Puts the handler back if one of the ASSERTs below returns early.
        auto restore = qScopeGuard([&] { qInstallMessageHandler(previous); });
        const auto service = X11VirtualDisplayService::connect();
        ASSERT_TRUE(service);
        auto display = madeHandle(service->createDisplay(descriptor("Own", 1280, 720, 300, 170, 1)));
        ASSERT_TRUE(display);
        // On the normal path the handler goes back by hand before the checks, so only warnings
        // from connect() and createDisplay() are counted.
        restore.dismiss();
        qInstallMessageHandler(previous);

        const std::vector<MonitorRecord> records = m_probe->records();
        // Just the new display's record is left; the foreign one went with the oversized value.
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].atom, display->displayID());
        EXPECT_EQ(records[0].creator, ProcessIdentity::current());
        // One warning for connecting and creating together: the first change replaces the value,
        // and later reads find a list of normal length.
        ASSERT_EQ(warnings().size(), 1) << warnings().join('\n').toStdString();
        EXPECT_TRUE(warnings()[0].contains(QLatin1String(MonitorRegistry::propertyName)) &&
                    warnings()[0].contains(QString::number(size)))
            << warnings()[0].toStdString();
    }
    expectServerAsAtStart();
}

TEST_F(X11VirtualDisplayServiceTest, RegrowsTheScreenWhenADesktopShrinksIt)
{
    auto display = create(descriptor("Beside", 1920, 1080, 477, 268, 1), settings(1920, 1080, 60));
    ASSERT_TRUE(display);
    const auto grown = XrandrProbe::screenSize();
    ASSERT_TRUE(grown);
    // If the display fitted on the first screen, shrinking back to that size would change nothing
    // and the test would prove nothing.
    ASSERT_NE(*grown, m_initialSize) << "the display did not need a larger screen";

    // xrandr reports an error for the CRTC it cannot fit, but the screen takes the size.
    XrandrProbe::run({QStringLiteral("--fb"),
                      QStringLiteral("%1x%2").arg(m_initialSize.width()).arg(m_initialSize.height())});
    // The service answers the shrink from the event loop, so its correction is polled for. The
    // size must return to exactly what it was with the display in place.
    EXPECT_TRUE(pollUntil([&] { return XrandrProbe::screenSize() == grown; }))
        << "the screen stays at " << XrandrProbe::screenSize()->width() << "x"
        << XrandrProbe::screenSize()->height();
}

} // namespace
} // namespace lumbra
