#include "ColourWindow.h"
#include "CreatedDisplay.h"
#include "EdidTiming.h"
#include "EventLoop.h"
#include "XorgSession.h"
#include "XrandrProbe.h"

#include "platform/Edid.h"
#include "platform/x11/MonitorRegistry.h"
#include "platform/x11/OutputMark.h"
#include "platform/x11/RandrScreen.h"
#include "platform/x11/SpareOutputs.h"
#include "platform/x11/X11CaptureService.h"
#include "platform/x11/X11DisplayQueryService.h"
#include "platform/x11/X11VirtualDisplayService.h"
#include "platform/x11/XcbConnection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include <QCoreApplication>
#include <QProcess>

namespace lumbra {
namespace {

// The width also becomes the serial number and part of the name, so two calls with the same
// arguments describe identical displays. The millimetre sizes are what the tests later look for in
// the EDID on the output.
DisplayDescriptor descriptor(std::uint32_t width, std::uint32_t height, double widthMM, double heightMM)
{
    DisplayDescriptor d;
    d.name = QStringLiteral("Desk %1").arg(width);
    d.maxPixelsWide = width;
    d.maxPixelsHigh = height;
    d.widthMM = widthMM;
    d.heightMM = heightMM;
    d.vendorID = 0xA5C1;
    d.productID = 0xD01;
    d.serialNum = width;
    return d;
}

// What RandR says about one output, read on a connection of the test's own.
struct OutputView {
    SpareOutput output;
    bool on = false;
    QRect area;
    QString modeName;
    ModeTimings modeTimings; ///< of the mode its CRTC shows
    QStringList lumbraModes; ///< every mode of ours the server knows
    std::optional<QByteArray> edid;
    // Size of the whole X screen, not of this output. A 1280 wide display placed at x 1920 needs a
    // screen at least 3200 wide, so comparing this later shows whether the screen was shrunk
    // again.
    QSize screen;
};

// Where the pointer is, as another client reads it.
std::optional<QPoint> pointerPosition()
{
    // Returns nothing if xdotool does not finish within five seconds or prints no X or Y line.
    // With --shell it prints lines such as X=2559, so the number starts after the first two
    // characters.
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("getmouselocation"), QStringLiteral("--shell")});
    if (!xdotool.waitForFinished(5000))
        return std::nullopt;
    // Optional, so that a coordinate that was never printed is not mistaken for a real 0.
    std::optional<int> x, y;
    for (const QByteArray& line : xdotool.readAllStandardOutput().split('\n')) {
        if (line.startsWith("X="))
            x = line.mid(2).toInt();
        else if (line.startsWith("Y="))
            y = line.mid(2).toInt();
    }
    if (!x || !y)
        return std::nullopt;
    return QPoint(*x, *y);
}

class ServerView {
public:
    ServerView()
        : m_connection(XcbConnection::open(nullptr)),
          m_randr(m_connection ? RandrScreen::attach(*m_connection) : nullptr),
          m_marks(m_randr ? OutputMark::attach(*m_connection, *m_randr) : nullptr)
    {}

    bool ok() const { return m_marks != nullptr; }

    // As the backend finds them, outputs it drove before included.
    std::vector<SpareOutput> spare()
    {
        const RandrState state = m_randr->state();
        return SpareOutputs::in(state, m_marks->reusable(state));
    }

    std::optional<SpareOutput> firstSpare()
    {
        const std::vector<SpareOutput> all = spare();
        return all.empty() ? std::nullopt : std::optional<SpareOutput>(all.front());
    }

    RandrState::Output::Connection connection(const SpareOutput& spare)
    {
        const RandrState state = m_randr->state();
        const RandrState::Output* o = state.output(spare.output);
        return o ? o->connection : RandrState::Output::Connection::Unknown;
    }

    OutputView view(const SpareOutput& spare)
    {
        const RandrState state = m_randr->state();
        OutputView v;
        v.output = spare;
        v.screen = state.screenSize;
        const auto nameOf = [&](std::uint32_t id) {
            const auto it = std::find_if(state.modes.begin(), state.modes.end(),
                                         [&](const RandrState::Mode& m) { return m.id == id; });
            return it == state.modes.end() ? QString() : it->name;
        };
        for (const RandrState::Mode& m : state.modes) {
            if (m.name.startsWith(QStringLiteral("LUMBRA-")))
                v.lumbraModes << m.name;
        }
        if (const RandrState::Output* o = state.output(spare.output)) {
            if (const RandrState::Crtc* crtc = state.crtc(o->crtc); crtc && crtc->mode != 0) {
                v.on = true;
                v.area = crtc->area;
                v.modeName = nameOf(crtc->mode);
                const auto mode = std::find_if(state.modes.begin(), state.modes.end(),
                                               [&](const RandrState::Mode& m) { return m.id == crtc->mode; });
                if (mode != state.modes.end())
                    v.modeTimings = mode->timings;
            }
        }
        v.edid = m_randr->outputProperty(spare.output, m_connection->intern("EDID"));
        return v;
    }

    // The tests expect a display on an output to have the atom of the output's name as its
    // displayID, so this gives the number to compare with.
    std::uint32_t atom(const QString& name) { return m_connection->intern(name.toUtf8()); }

    bool dropEdid(const SpareOutput& spare)
    {
        return m_randr->deleteOutputProperty(spare.output, m_connection->intern("EDID"));
    }

    // The mark a display leaves, as though it had found \a edid on the output.
    bool markLeftWith(const SpareOutput& spare, const std::optional<QByteArray>& edid)
    {
        return m_marks->set(spare.output, edid);
    }

    std::vector<MonitorRecord> records() { return MonitorRegistry::attach(*m_connection)->read(); }

    bool putEdid(const SpareOutput& spare, const QByteArray& edid)
    {
        return m_randr->setOutputProperty(spare.output, m_connection->intern("EDID"), edid);
    }

private:
    std::unique_ptr<XcbConnection> m_connection;
    std::unique_ptr<RandrScreen> m_randr;
    std::unique_ptr<OutputMark> m_marks;
};

// One fresh Xorg serves all of these: each test takes the first output still spare, which is the one
// a display drove before (the dummy driver calls it "connected" from then on) as long as the last
// test gave it back as it found it.
class SpareOutputDisplaysXorg : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so the bodies can use m_server and
    // m_spare unchecked. The snapshot has to be taken before the body changes anything.
    void SetUp() override
    {
        LUMBRA_REQUIRE_XORG_SESSION();
        // Made once DISPLAY names the session.
        m_server = std::make_unique<ServerView>();
        ASSERT_TRUE(m_server->ok());
        const std::optional<SpareOutput> spare = m_server->firstSpare();
        ASSERT_TRUE(spare) << "no spare output left on the test server";
        m_spare = *spare;
        m_before = m_server->view(m_spare);
        ASSERT_FALSE(m_before.on);
    }

    void expectPutBack()
    {
        const OutputView after = m_server->view(m_spare);
        EXPECT_FALSE(after.on);
        // A mode still offered by an output would still be listed. What the output offers besides
        // is the driver's: once probed connected it offers all of its own modes.
        EXPECT_TRUE(after.lumbraModes.isEmpty()) << after.lumbraModes.join(u' ').toStdString();
        EXPECT_EQ(after.edid, m_before.edid);
        EXPECT_EQ(after.screen, m_before.screen);
        // A monitor of ours left behind would still be listed, at its fixed place.
        EXPECT_FALSE(test::XrandrProbe::monitorListing(m_spare.name));
    }

    // A run of the crash helper that makes one display and is then killed (SIGKILL: nothing of it
    // puts anything back); \a readyLine gets what it said once its display was made.
    void crashAHelperRun(QByteArray* readyLine = nullptr)
    {
        QProcess helper;
        helper.start(QStringLiteral(LUMBRA_X11_CRASH_HELPER), {QStringLiteral("1")});
        ASSERT_TRUE(helper.waitForStarted());
        ASSERT_TRUE(helper.waitForReadyRead(10000)) << helper.readAllStandardError().toStdString();
        const QByteArray line = helper.readLine().trimmed();
        ASSERT_TRUE(line.startsWith("ready")) << line.toStdString();
        if (readyLine)
            *readyLine = line;
        helper.kill();
        ASSERT_TRUE(helper.waitForFinished());
    }

    std::unique_ptr<ServerView> m_server;
    SpareOutput m_spare;
    OutputView m_before;
};

TEST_F(SpareOutputDisplaysXorg, ADisplayTakesASpareOutputAtItsSizeAndReleasePutsItAllBack)
{
    int argc = 0;
    QCoreApplication app(argc, nullptr); // the backend follows screen changes on the main loop
    {
        const auto service = X11VirtualDisplayService::connect();
        ASSERT_TRUE(service);
        EXPECT_TRUE(service->offersSpareOutputs());
        const auto display = madeHandle(service->createDisplay(descriptor(1280, 720, 600, 340)));
        ASSERT_TRUE(display);
        EXPECT_EQ(display->kind(), DisplayKind::Output);

        // The number the rest of the program finds the display's screen by.
        const auto query = X11DisplayQueryService::connect();
        ASSERT_TRUE(query);
        // The server refuses a monitor the output's name: ours has the display's.
        EXPECT_EQ(display->serverName(), QStringLiteral("Desk 1280"));
        EXPECT_EQ(display->displayID(), m_server->atom(display->serverName()));
        EXPECT_EQ(query->screenNumber(display->serverName()), display->displayID());

        const auto listed = test::XrandrProbe::monitorListing(m_spare.name);
        ASSERT_TRUE(listed);
        EXPECT_EQ(listed->name, display->serverName()) << "ours, in place of the output's automatic one";
        EXPECT_FALSE(listed->automatic);
        EXPECT_FALSE(listed->primary) << "as the output is not";
        EXPECT_EQ(listed->geometry, QRect(1920, 0, 1280, 720)) << "right of the physical monitor";
        EXPECT_EQ(listed->millimetres, QSize(600, 340)) << "the size in the EDID, not the screen's density";
        EXPECT_EQ(display->geometry(), listed->geometry);
        // The pointer enters it: the server keeps the pointer inside what CRTCs show.
        const QPoint centre = listed->geometry.center();
        EXPECT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                                    {QStringLiteral("mousemove"), QString::number(centre.x()),
                                     QString::number(centre.y())}),
                  0);
        EXPECT_EQ(pointerPosition(), centre);
        OutputView on = m_server->view(m_spare);
        EXPECT_TRUE(on.on);
        EXPECT_EQ(on.modeName, QStringLiteral("LUMBRA-1280x720@60"));
        ASSERT_TRUE(on.edid);
        const std::optional<EdidInfo> edid = Edid::parse(*on.edid);
        ASSERT_TRUE(edid);
        EXPECT_EQ(edid->widthMM, 600);
        EXPECT_EQ(edid->heightMM, 340);

        const std::vector<MonitorRecord> records = m_server->records();
        ASSERT_EQ(records.size(), 1u);
        ASSERT_TRUE(records[0].output) << "the record names what was changed";
        EXPECT_EQ(records[0].output->output, m_spare.output);
        EXPECT_EQ(records[0].output->crtc, m_spare.crtc);
        EXPECT_TRUE(records[0].output->modeCreated);
        EXPECT_TRUE(records[0].output->modeAdded);
        EXPECT_EQ(records[0].output->edidChange, OutputUse::EdidChange::Created);

        ASSERT_TRUE(display->applySettings({0, {{1024, 576, 50}}}));
        on = m_server->view(m_spare);
        EXPECT_EQ(on.modeName, QStringLiteral("LUMBRA-1024x576@50"));
        EXPECT_EQ(on.area, QRect(1920, 0, 1024, 576));
        EXPECT_EQ(on.lumbraModes.join(u' '), QStringLiteral("LUMBRA-1024x576@50"))
            << "the first mode is gone";
        const auto edited = test::XrandrProbe::monitorListing(m_spare.name);
        ASSERT_TRUE(edited);
        EXPECT_EQ(edited->name, display->serverName());
        EXPECT_EQ(edited->geometry, QRect(1920, 0, 1024, 576)) << "the monitor follows the mode";
        EXPECT_EQ(edited->millimetres, QSize(600, 340));

        // Moved by the user, as a desktop's display settings would: the display says where it is now.
        ASSERT_TRUE(test::XrandrProbe::run({"--output", m_spare.name, "--pos", "1920x300"}));
        EXPECT_TRUE(test::pollUntil([&] { return display->geometry() == QRect(1920, 300, 1024, 576); }))
            << "the monitor follows the output";
        EXPECT_EQ(test::XrandrProbe::monitorListing(m_spare.name)->geometry, display->geometry());

        // Made primary by the user: so is the monitor, as the automatic one would be.
        ASSERT_TRUE(test::XrandrProbe::run({"--output", m_spare.name, "--primary"}));
        EXPECT_TRUE(test::pollUntil([&] {
            const auto primary = test::XrandrProbe::monitorListing(m_spare.name);
            return primary && primary->primary && primary->millimetres == QSize(600, 340);
        }));
        ASSERT_TRUE(test::XrandrProbe::run({"--output", "DUMMY0", "--primary"}));
    }
    expectPutBack();
}

// What a program reading the output's EDID expects is the mode the output runs, clock and
// blanking included, at the sizes and rates users pick.
TEST_F(SpareOutputDisplaysXorg, TheEdidOnTheOutputDescribesTheModeItRuns)
{
    const DisplayMode modes[] = {{2560, 1440, 60}, {1920, 1080, 60}, {1366, 768, 59.94},
                                 {1280, 720, 144}, {800, 600, 75},   {3840, 2160, 30}};
    {
        const auto service = X11VirtualDisplayService::connect();
        ASSERT_TRUE(service);
        const auto display = madeHandle(service->createDisplay(descriptor(3840, 2160, 600, 340)));
        ASSERT_TRUE(display);
        ASSERT_EQ(display->kind(), DisplayKind::Output);
        for (const DisplayMode& mode : modes) {
            SCOPED_TRACE(testing::Message() << mode.width << "x" << mode.height << "@" << mode.refreshRate);
            ASSERT_TRUE(display->applySettings({0, {mode}}));
            const OutputView on = m_server->view(m_spare);
            ASSERT_TRUE(on.on && on.edid);
            EXPECT_EQ(on.modeTimings.width, mode.width);
            EXPECT_EQ(test::describedMode(*on.edid), on.modeTimings);
        }
    }
    expectPutBack();
}

// Another program switching the output off (a desktop re-applying its configuration) gets it
// switched on again once; the second time the display is reported lost, and displays made from then
// on are monitors.
TEST_F(SpareOutputDisplaysXorg, AnOutputSwitchedOffByAnotherProgramIsSwitchedOnAgainOnceThenGivenUp)
{
    int argc = 0;
    QCoreApplication app(argc, nullptr); // the backend follows screen changes on the main loop
    {
        const auto service = X11VirtualDisplayService::connect();
        ASSERT_TRUE(service);
        const auto display = madeHandle(service->createDisplay(descriptor(1280, 720, 600, 340)));
        ASSERT_TRUE(display);
        ASSERT_EQ(display->kind(), DisplayKind::Output);
        bool lost = false;
        display->setOnLost([&] { lost = true; });
        const auto switchOff = [&] {
            return QProcess::execute(QStringLiteral("xrandr"),
                                     {QStringLiteral("--output"), m_spare.name, QStringLiteral("--off")});
        };
        ASSERT_EQ(switchOff(), 0);
        EXPECT_TRUE(test::pollUntil([&] { return m_server->view(m_spare).on; }, std::chrono::seconds(3)))
            << "switched on again";
        EXPECT_EQ(m_server->view(m_spare).area, QRect(1920, 0, 1280, 720));

        EXPECT_FALSE(lost);
        ASSERT_EQ(switchOff(), 0);
        EXPECT_TRUE(test::pollUntil([&] { return lost; }, std::chrono::seconds(3))) << "the second time";
        EXPECT_FALSE(m_server->view(m_spare).on) << "and it stays off";
        const auto again = madeHandle(service->createDisplay(descriptor(1280, 720, 600, 340)));
        ASSERT_TRUE(again);
        EXPECT_EQ(again->kind(), DisplayKind::Monitor) << "a desktop that takes outputs away gets monitors";
    }
    expectPutBack();
}

// A desktop applying a layout of its own gives the output another mode: ours is set again once; the
// second time the display is lost, and what was ours goes with it though the output stays in the
// other program's mode.
TEST_F(SpareOutputDisplaysXorg, AModeSetByAnotherProgramIsUndoneOnceThenTheOutputIsLeftToItWithoutOurs)
{
    int argc = 0;
    QCoreApplication app(argc, nullptr); // the backend follows screen changes on the main loop
    {
        const auto service = X11VirtualDisplayService::connect();
        ASSERT_TRUE(service);
        auto display = madeHandle(service->createDisplay(descriptor(1280, 720, 600, 340)));
        ASSERT_TRUE(display);
        ASSERT_EQ(display->kind(), DisplayKind::Output);
        bool lost = false;
        display->setOnLost([&] { lost = true; });
        // A mode of the driver's, which it offers once a probe has found the output connected, and a
        // place of the other program's.
        const auto otherMode = [&] {
            return test::XrandrProbe::run({}) && test::XrandrProbe::run({"--output", m_spare.name, "--mode",
                                                                         "1024x768", "--pos", "1920x300"});
        };
        ASSERT_TRUE(otherMode());
        EXPECT_TRUE(test::pollUntil([&] {
            return m_server->view(m_spare).modeName == QStringLiteral("LUMBRA-1280x720@60");
        })) << "ours set again";
        EXPECT_EQ(m_server->view(m_spare).area, QRect(1920, 300, 1280, 720))
            << "where the other program put it";
        EXPECT_EQ(display->geometry(), QRect(1920, 300, 1280, 720));

        EXPECT_FALSE(lost);
        ASSERT_TRUE(otherMode());
        EXPECT_TRUE(test::pollUntil([&] { return lost; })) << "the second time";
        EXPECT_EQ(m_server->view(m_spare).modeName, QStringLiteral("1024x768")) << "and it is not fought";
        EXPECT_EQ(m_server->view(m_spare).screen, QSize(1920 + 1024, 1080)) << "as the other program left it";

        display.reset(); // as the manager ends a lost display
        const OutputView after = m_server->view(m_spare);
        EXPECT_TRUE(after.on) << "the other program's configuration stays";
        EXPECT_EQ(after.modeName, QStringLiteral("1024x768"));
        EXPECT_TRUE(after.lumbraModes.isEmpty()) << after.lumbraModes.join(u' ').toStdString();
        EXPECT_EQ(after.edid, m_before.edid);

        const auto again = madeHandle(service->createDisplay(descriptor(1280, 720, 600, 340)));
        ASSERT_TRUE(again);
        EXPECT_EQ(again->kind(), DisplayKind::Monitor);
    }
    // Leaves the server to later tests as it was.
    ASSERT_TRUE(test::XrandrProbe::run({"--output", m_spare.name, "--off", "--fb", "1920x1080"}));
    expectPutBack();
}

TEST_F(SpareOutputDisplaysXorg, WithEverySpareOutputTakenTheNextDisplayIsAMonitor)
{
    const auto service = X11VirtualDisplayService::connect();
    ASSERT_TRUE(service);
    std::vector<std::unique_ptr<VirtualDisplayHandle>> held;
    for (std::size_t spare = m_server->spare().size(); spare > 0; --spare) {
        held.push_back(madeHandle(service->createDisplay(descriptor(320, 240, 85, 64))));
        ASSERT_TRUE(held.back());
        ASSERT_EQ(held.back()->kind(), DisplayKind::Output);
    }
    const auto next = madeHandle(service->createDisplay(descriptor(320, 240, 85, 64)));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->kind(), DisplayKind::Monitor);
}

// The dummy driver calls an output connected for good once it was on: run after run, after a quit
// as after a crash, a display still takes that output rather than the next one.
TEST_F(SpareOutputDisplaysXorg, RunAfterRunADisplayTakesTheOutputItDroveBefore)
{
    const auto outputTaken = [] {
        const auto service = X11VirtualDisplayService::connect();
        if (!service)
            return QStringLiteral("(no service)");
        const auto display = madeHandle(service->createDisplay(descriptor(1280, 720, 600, 340)));
        if (!display || display->kind() != DisplayKind::Output)
            return QStringLiteral("(no display on an output)");
        const auto listed = test::XrandrProbe::monitor(display->serverName());
        return listed ? listed->outputs : QStringLiteral("(no monitor)");
    };
    EXPECT_EQ(outputTaken(), m_spare.name);
    ASSERT_TRUE(test::XrandrProbe::run({})); // a desktop's probe, after which the driver says connected
    ASSERT_EQ(m_server->connection(m_spare), RandrState::Output::Connection::Connected);
    EXPECT_EQ(outputTaken(), m_spare.name) << "after a quit";

    QProcess helper;
    helper.start(QStringLiteral(LUMBRA_X11_CRASH_HELPER), {QStringLiteral("1")});
    ASSERT_TRUE(helper.waitForStarted());
    ASSERT_TRUE(helper.waitForReadyRead(10000)) << helper.readAllStandardError().toStdString();
    ASSERT_TRUE(helper.readLine().startsWith("ready"));
    EXPECT_TRUE(m_server->view(m_spare).on);
    helper.kill();
    ASSERT_TRUE(helper.waitForFinished());
    EXPECT_EQ(outputTaken(), m_spare.name) << "after a crash";
    expectPutBack();
}

// A monitor plugged into a port a display drove before brings an EDID of its own: that output is
// the user's, even though it was spare once.
TEST_F(SpareOutputDisplaysXorg, AnOutputDrivenBeforeThatGotAnotherEdidIsLeftAlone)
{
    {
        const auto service = X11VirtualDisplayService::connect();
        ASSERT_TRUE(service);
        const auto display = madeHandle(service->createDisplay(descriptor(1280, 720, 600, 340)));
        ASSERT_TRUE(display);
        ASSERT_TRUE(m_server->view(m_spare).on);
    }
    ASSERT_TRUE(test::XrandrProbe::run({}));
    const QByteArray plugged = Edid::build(descriptor(1920, 1080, 510, 290), nullptr);
    ASSERT_TRUE(m_server->putEdid(m_spare, plugged));
    {
        const auto service = X11VirtualDisplayService::connect();
        ASSERT_TRUE(service);
        const auto display = madeHandle(service->createDisplay(descriptor(1280, 720, 600, 340)));
        ASSERT_TRUE(display);
        EXPECT_FALSE(m_server->view(m_spare).on);
        EXPECT_EQ(m_server->view(m_spare).edid, plugged);
    }
    // Unplugged again, the output is spare to later tests.
    ASSERT_TRUE(m_server->dropEdid(m_spare));
}

// The capture finds a display on an output as it finds a monitor: a window drawn there shows.
TEST_F(SpareOutputDisplaysXorg, ADisplayOnAnOutputIsCaptured)
{
    int argc = 0;
    QCoreApplication app(argc, nullptr); // the capture delivers on the main loop
    const auto service = X11VirtualDisplayService::connect();
    ASSERT_TRUE(service);
    const auto display = madeHandle(service->createDisplay(descriptor(1280, 720, 600, 340)));
    ASSERT_TRUE(display);
    ASSERT_EQ(display->kind(), DisplayKind::Output);
    const auto window = test::ColourWindow::show(QRect(1920, 0, 1280, 720), 0xFF0000);
    ASSERT_TRUE(window);

    struct Centre final : FrameListener {
        QRgb seen = 0;
        void frameArrived(const CapturedFrame& frame, MediaKind) override
        {
            if (frame.surface) {
                const QImage& image = frame.surface->image();
                seen = image.pixel(image.width() / 2, image.height() / 2) & 0xFFFFFF;
            }
        }
    };
    const auto capture = X11CaptureService::connect();
    ASSERT_TRUE(capture);
    EXPECT_EQ(capture->displayPixelSize(display->displayID()), QSize(1280, 720));
    StreamSettings settings;
    settings.width = 1280;
    settings.height = 720;
    const auto centre = std::make_shared<Centre>();
    const auto stream = capture->makeStream({display->displayID(), {}}, settings, {});
    stream->addFrameListener(centre, MediaKind::Video);
    stream->setOutputSize(QSize(320, 180));
    stream->start([](CaptureResult) {});
    EXPECT_TRUE(test::pollUntil([&] { return centre->seen == 0xFF0000u; }, std::chrono::seconds(2)))
        << std::hex << centre->seen;
    bool stopped = false;
    stream->stop([&] { stopped = true; });
    test::pollUntil([&] { return stopped; }, std::chrono::seconds(2));
}

TEST_F(SpareOutputDisplaysXorg, WithThePreferenceOffADisplayIsAMonitor)
{
    const auto service = X11VirtualDisplayService::connect();
    ASSERT_TRUE(service);
    service->setUsesSpareOutputs(false);
    const auto display = madeHandle(service->createDisplay(descriptor(800, 600, 200, 150)));
    ASSERT_TRUE(display);
    EXPECT_EQ(display->kind(), DisplayKind::Monitor);
    EXPECT_NE(display->displayID(), m_server->atom(m_spare.name));
    EXPECT_FALSE(m_server->view(m_spare).on);
}

TEST_F(SpareOutputDisplaysXorg, AfterACrashTheNextServicePutsTheOutputBack)
{
    QByteArray line;
    ASSERT_NO_FATAL_FAILURE(crashAHelperRun(&line));
    const OutputView left = m_server->view(m_spare);
    EXPECT_TRUE(left.on);
    EXPECT_EQ(left.modeName, QStringLiteral("LUMBRA-800x600@60"));
    const std::vector<MonitorRecord> records = m_server->records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(line, "ready " + QByteArray::number(records[0].atom));
    const auto monitorLeft = test::XrandrProbe::monitorListing(m_spare.name);
    ASSERT_TRUE(monitorLeft);
    EXPECT_EQ(monitorLeft->name, records[0].name) << "the crashed run's monitor is left behind";
    EXPECT_EQ(monitorLeft->millimetres, QSize(211, 158));

    const auto sweeper = X11VirtualDisplayService::connect();
    ASSERT_TRUE(sweeper);
    expectPutBack();
}

TEST_F(SpareOutputDisplaysXorg, EndingTheServiceFirstPutsTheOutputBack)
{
    auto service = X11VirtualDisplayService::connect();
    ASSERT_TRUE(service);
    const auto display = madeHandle(service->createDisplay(descriptor(1024, 768, 300, 225)));
    ASSERT_TRUE(display);
    ASSERT_EQ(display->kind(), DisplayKind::Output);
    service.reset(); // as on quit
    expectPutBack();
}

// A monitor under the crashed run's name that someone else set since, of a size of their own, is
// theirs: the sweep puts the output back and leaves that monitor.
TEST_F(SpareOutputDisplaysXorg, TheSweepLeavesAMonitorSomeoneElseSetUnderTheCrashedRunsName)
{
    ASSERT_NO_FATAL_FAILURE(crashAHelperRun());
    const std::vector<MonitorRecord> records = m_server->records();
    ASSERT_EQ(records.size(), 1u);
    const QString name = records[0].name;
    ASSERT_TRUE(test::XrandrProbe::run({"--delmonitor", name}));
    ASSERT_TRUE(test::XrandrProbe::run({"--setmonitor", name, "800/300x600/200+1920+0", m_spare.name}));

    const auto sweeper = X11VirtualDisplayService::connect();
    ASSERT_TRUE(sweeper);
    const auto theirs = test::XrandrProbe::monitor(name);
    ASSERT_TRUE(theirs);
    EXPECT_EQ(theirs->millimetres, QSize(300, 200));
    EXPECT_FALSE(m_server->view(m_spare).on) << "the output is put back all the same";

    // Their monitor kept the screen's room for it.
    ASSERT_TRUE(test::XrandrProbe::run({"--delmonitor", name, "--fb", "1920x1080"}));
    expectPutBack();
}

// The user took the output over after the crash: the output stays as the user set it, but the mode
// and the EDID of the crashed run go.
TEST_F(SpareOutputDisplaysXorg, TheSweepLeavesAnOutputSomeoneElseSetSinceAndTakesOursOffIt)
{
    ASSERT_NO_FATAL_FAILURE(crashAHelperRun());
    // The user takes the output over with a mode of the driver's, which it offers once a probe found
    // it connected.
    ASSERT_TRUE(test::XrandrProbe::run({}));
    ASSERT_TRUE(test::XrandrProbe::run({"--output", m_spare.name, "--mode", "1280x720"}));

    const auto sweeper = X11VirtualDisplayService::connect();
    ASSERT_TRUE(sweeper);
    const OutputView after = m_server->view(m_spare);
    EXPECT_TRUE(after.on);
    EXPECT_EQ(after.modeName, QStringLiteral("1280x720"));
    EXPECT_TRUE(after.lumbraModes.isEmpty()) << after.lumbraModes.join(u' ').toStdString();
    EXPECT_EQ(after.edid, m_before.edid);
    const auto listed = test::XrandrProbe::monitorListing(m_spare.name);
    ASSERT_TRUE(listed);
    EXPECT_TRUE(listed->automatic) << "the crashed run's monitor is gone: " << listed->name.toStdString();

    // Leaves the server to later tests as it was.
    ASSERT_TRUE(test::XrandrProbe::run({"--output", m_spare.name, "--off", "--fb", "1920x1080"}));
}

TEST_F(SpareOutputDisplaysXorg, TwoDisplaysOfOneSizeShareTheModeAndTakeItAlongWhenBothAreGone)
{
    const auto service = X11VirtualDisplayService::connect();
    ASSERT_TRUE(service);
    auto first = madeHandle(service->createDisplay(descriptor(1280, 720, 600, 340)));
    auto second = madeHandle(service->createDisplay(descriptor(1280, 720, 600, 340)));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->kind(), DisplayKind::Output);
    EXPECT_EQ(second->kind(), DisplayKind::Output);
    EXPECT_NE(first->displayID(), second->displayID());
    EXPECT_EQ(m_server->view(m_spare).lumbraModes.join(u' '), QStringLiteral("LUMBRA-1280x720@60"));
    first.reset(); // the one that made the mode goes first
    second.reset();
    expectPutBack();
}

TEST_F(SpareOutputDisplaysXorg, AnEdidOnTheOutputIsReplacedAndGivenBack)
{
    const QByteArray panel = Edid::build(descriptor(1920, 1080, 510, 290), nullptr);
    ASSERT_TRUE(m_server->putEdid(m_spare, panel));
    // An output a display drove before counts as spare only with the EDID it was given back: as
    // though it had this one when it was first taken.
    ASSERT_TRUE(m_server->markLeftWith(m_spare, panel));
    m_before = m_server->view(m_spare);
    {
        const auto service = X11VirtualDisplayService::connect();
        ASSERT_TRUE(service);
        const auto display = madeHandle(service->createDisplay(descriptor(800, 600, 200, 150)));
        ASSERT_TRUE(display);
        ASSERT_EQ(display->kind(), DisplayKind::Output);
        const OutputView on = m_server->view(m_spare);
        ASSERT_TRUE(on.edid);
        EXPECT_NE(*on.edid, panel);
        const std::optional<EdidInfo> edid = Edid::parse(*on.edid);
        ASSERT_TRUE(edid);
        EXPECT_EQ(edid->widthMM, 200u);
    }
    EXPECT_EQ(m_server->view(m_spare).edid, panel);
    expectPutBack();
    // An output switched off again may be spare to a later test.
    EXPECT_TRUE(m_server->dropEdid(m_spare));
    EXPECT_TRUE(m_server->markLeftWith(m_spare, std::nullopt));
}

} // namespace
} // namespace lumbra
