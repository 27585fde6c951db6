#include "CreatedDisplay.h"
#include "DisplayLister.h"
#include "OutputEdid.h"
#include "SamplePanel.h"
#include "ServerProbe.h"
#include "TestApplication.h"
#include "X11Session.h"
#include "XrandrProbe.h"

#include "platform/Edid.h"
#include "platform/PlatformFactory.h"
#include "platform/x11/X11DisplayQueryService.h"
#include "platform/x11/X11VirtualDisplayService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include <QGuiApplication>
#include <QScreen>

namespace lumbra {

// gtest finds these printers by argument-dependent lookup, so they stand in the namespace of the
// types they print, outside the unnamed one. Without them a failed comparison would show raw
// bytes.
static void PrintTo(const OnlineDisplayMode& m, std::ostream* os)
{
    *os << m.width << "x" << m.height << "@" << m.refreshRate << (m.isNative ? " native" : "");
}

static void PrintTo(const OnlineDisplay& d, std::ostream* os)
{
    *os << "#" << d.number << " \"" << d.screenName.toStdString() << "\" vendor " << d.vendorNumber
        << " model " << d.modelNumber << " " << d.widthMM << "x" << d.heightMM << " mm, "
        << d.pixelSize.width() << "x" << d.pixelSize.height() << " px, modes";
    for (const OnlineDisplayMode& m : d.modes) {
        *os << " ";
        PrintTo(m, os);
    }
    *os << ", current ";
    if (d.currentMode)
        PrintTo(*d.currentMode, os);
    else
        *os << "none";
}

namespace {

using test::listedByAnotherProcess;
using test::ListedMonitor;
using test::OutputEdid;
using test::panel;
using test::ServerProbe;
using test::XrandrProbe;

// The session's physical monitor and the output it is shown on.
const QString physicalMonitor = QStringLiteral("PHYS-1");
// Monitor and output have different names: displays are looked up by the monitor's name, while an
// EDID is put on the output.
const QString physicalOutput = QStringLiteral("screen");

// The result points into the vector passed in, so a caller that reads it has to keep that vector
// alive. With a temporary, just the test for null is valid.
const OnlineDisplay* find(const std::vector<OnlineDisplay>& displays, std::uint32_t number)
{
    const auto it = std::find_if(displays.begin(), displays.end(),
                                 [&](const OnlineDisplay& d) { return d.number == number; });
    return it == displays.end() ? nullptr : &*it;
}

std::vector<OnlineDisplayMode> nativeModes(const OnlineDisplay& display)
{
    std::vector<OnlineDisplayMode> native;
    std::copy_if(display.modes.begin(), display.modes.end(), std::back_inserter(native),
                 [](const OnlineDisplayMode& m) { return m.isNative; });
    return native;
}

// A monitor set with xrandr, as a user or another tool would; deleted with this object.
class ForeignMonitor final {
public:
    ForeignMonitor(QString name, const QString& geometry) : m_name(std::move(name))
    {
        // The output "none" makes a monitor that belongs to no output, so there is no EDID or mode
        // list to describe it.
        m_set = XrandrProbe::run({QStringLiteral("--setmonitor"), m_name, geometry, QStringLiteral("none")});
    }
    ~ForeignMonitor()
    {
        // A monitor that could not be set is not deleted, as the name might then belong to someone
        // else's.
        if (m_set)
            XrandrProbe::run({QStringLiteral("--delmonitor"), m_name});
    }
    // A copy would delete the same monitor a second time.
    ForeignMonitor(const ForeignMonitor&) = delete;
    ForeignMonitor& operator=(const ForeignMonitor&) = delete;

    bool isSet() const { return m_set; }

private:
    QString m_name;
    bool m_set = false;
};

class X11DisplayQueryServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LUMBRA_REQUIRE_X11_SESSION();
        m_probe = ServerProbe::open();
        ASSERT_TRUE(m_probe);
        // Tests count records and expect just the one they make, so a record left by another
        // process would spoil them.
        ASSERT_TRUE(m_probe->records().empty()) << "a live process holds monitors on the test server";
        m_physical = XrandrProbe::monitor(physicalMonitor);
        ASSERT_TRUE(m_physical) << "the session has no " << physicalMonitor.toStdString();
        // Connected before a test changes anything, so a service that kept its first answer would
        // fail the later checks.
        m_service = X11DisplayQueryService::connect();
        ASSERT_TRUE(m_service);
    }

    // A failed query is reported here and gives an empty list, so find() then returns null and the
    // calling test stops at its own check.
    std::vector<OnlineDisplay> online() const
    {
        auto displays = m_service->onlineDisplays();
        EXPECT_TRUE(displays);
        return displays.value_or(std::vector<OnlineDisplay>{});
    }

    std::unique_ptr<ServerProbe> m_probe;
    std::optional<ListedMonitor> m_physical;
    std::unique_ptr<X11DisplayQueryService> m_service;
};

TEST_F(X11DisplayQueryServiceTest, DescribesAPhysicalMonitorByTheEdidOfItsOutput)
{
    // The same atom is looked up before, during and after the EDID is in place: the description
    // may change, the number may not.
    const std::uint32_t number = m_probe->atomOf(physicalMonitor);
    {
        const std::vector<OnlineDisplay> displays = online();
        const OnlineDisplay* bare = find(displays, number);
        ASSERT_TRUE(bare);
        EXPECT_EQ(bare->screenName, physicalMonitor) << "without an EDID, the monitor's own name";
        EXPECT_EQ(bare->vendorNumber, 0u);
        EXPECT_EQ(bare->modelNumber, 0u);
        EXPECT_EQ(bare->widthMM, m_physical->millimetres.width());
        EXPECT_EQ(bare->heightMM, m_physical->millimetres.height());
        EXPECT_TRUE(nativeModes(*bare).empty()) << "Xvfb prefers no mode of its output";
        EXPECT_EQ(bare->pixelSize, m_physical->geometry.size());
    }

    const DisplayMode timing = {2560, 1440, 60};
    {
        // The EDID stays on the output as long as this object lives. The end of the block takes it
        // off again, which the last part of the test relies on.
        const auto edid = OutputEdid::put(physicalOutput, Edid::build(panel(), &timing));
        ASSERT_TRUE(edid);
        const std::vector<OnlineDisplay> displays = online();
        const OnlineDisplay* described = find(displays, number);
        ASSERT_TRUE(described);
        SCOPED_TRACE(::testing::PrintToString(*described));
        EXPECT_EQ(described->screenName, "DELL U2720Q");
        // An EDID packs the maker's three letters into five bits each, with A as 1. For DEL that
        // is 4, 5 and 12: 4 * 1024 + 5 * 32 + 12 is 4268, or 0x10AC.
        EXPECT_EQ(described->vendorNumber, 0x10ACu);
        EXPECT_EQ(described->modelNumber, 0x40F4u);
        EXPECT_EQ(described->widthMM, 600);
        EXPECT_EQ(described->heightMM, 340);
        const std::vector<OnlineDisplayMode> native = nativeModes(*described);
        ASSERT_EQ(native.size(), 1u) << "the EDID's preferred timing, as a driver would list it";
        EXPECT_EQ(native[0].width, 2560u);
        EXPECT_EQ(native[0].height, 1440u);
        // A detailed timing stores its pixel clock in steps of 10 kHz, so the rate worked out from
        // it may be slightly off 60.
        EXPECT_NEAR(native[0].refreshRate, 60, 0.05);
        EXPECT_FALSE(described->currentMode) << "Xvfb's output drives no CRTC";
        EXPECT_EQ(described->pixelSize, m_physical->geometry.size()) << "the monitor's size, not the panel's";
    }

    const std::vector<OnlineDisplay> after = online();
    const OnlineDisplay* restored = find(after, number);
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->screenName, physicalMonitor) << "the EDID stayed on the output";
    EXPECT_EQ(restored->vendorNumber, 0u);
}

TEST_F(X11DisplayQueryServiceTest, AnEdidWithoutANameNamesThePanelByMakerAndProduct)
{
    // Built by hand from a named block: the name descriptor becomes a dummy one.
    QByteArray bytes = Edid::build(panel(), nullptr);
    const std::optional<EdidInfo> parsed = Edid::parse(bytes);
    ASSERT_TRUE(parsed && parsed->monitorName);
    // The four descriptors of an EDID block start at byte 54 and take 18 bytes each, so this is
    // the second. Its fourth byte is the tag: 0xFC marks a monitor name, 0x10 a dummy. The check
    // that follows stops the test if the name is placed elsewhere.
    const int nameDescriptor = 54 + 18;
    ASSERT_EQ(static_cast<std::uint8_t>(bytes[nameDescriptor + 3]), 0xFC);
    bytes[nameDescriptor + 3] = char(0x10);
    // The changed tag breaks the checksum, which makes the bytes of the block add up to a multiple
    // of 256. If the others sum to 1000, the remainder is 232 and the last byte becomes 24. The
    // outer modulo turns 256 into 0 when the remainder is already 0.
    int sum = 0;
    for (int i = 0; i < Edid::blockSize - 1; ++i)
        sum += static_cast<std::uint8_t>(bytes[i]);
    bytes[Edid::blockSize - 1] = char((256 - sum % 256) % 256);
    // The edited block must still parse and have lost its name; otherwise the checks below would
    // test something else.
    ASSERT_TRUE(Edid::parse(bytes) && !Edid::parse(bytes)->monitorName);

    const auto edid = OutputEdid::put(physicalOutput, bytes);
    ASSERT_TRUE(edid);
    const std::vector<OnlineDisplay> displays = online();
    const OnlineDisplay* described = find(displays, m_probe->atomOf(physicalMonitor));
    ASSERT_TRUE(described);
    // The maker's letters followed by the product number in hexadecimal.
    EXPECT_EQ(described->screenName, "DEL 40F4");
    EXPECT_TRUE(nativeModes(*described).empty()) << "an EDID without a timing adds no mode";
    EXPECT_EQ(described->widthMM, 600) << "the size from the centimetre fields";
}

TEST_F(X11DisplayQueryServiceTest, ListsAVirtualDisplayAsItsDescriptorSaysToEveryProcess)
{
    auto creator = X11VirtualDisplayService::connect();
    ASSERT_TRUE(creator);
    DisplayDescriptor d;
    // Longer than an X monitor's name may be: the X name is cut, the display's is not.
    d.name = QStringLiteral("Studio monitor on the left of the desk, the one by the window, 27 inch");
    d.maxPixelsWide = 2560;
    d.maxPixelsHigh = 1440;
    d.widthMM = 597;
    d.heightMM = 336;
    d.vendorID = 0xA5C1;
    d.productID = 0x0D07;
    d.serialNum = 7;
    auto display = madeHandle(creator->createDisplay(d));
    ASSERT_TRUE(display);
    ASSERT_TRUE(display->applySettings({0, {{2560, 1440, 144}}}));

    const std::vector<MonitorRecord> records = m_probe->records();
    ASSERT_EQ(records.size(), 1u);
    ASSERT_NE(records[0].name, d.name) << "the X name was expected to be cut";
    const std::optional<ListedMonitor> monitor = XrandrProbe::monitor(records[0].name);
    ASSERT_TRUE(monitor);

    OnlineDisplay expected;
    expected.number = display->displayID();
    expected.screenName = d.name;
    // As its EDID carries it: the manufacturer field's reserved top bit is always clear.
    expected.vendorNumber = d.vendorID & 0x7FFF;
    expected.modelNumber = d.productID;
    expected.widthMM = d.widthMM;
    expected.heightMM = d.heightMM;
    expected.modes = {{2560, 1440, 144, true}};
    expected.currentMode = expected.modes[0];
    expected.pixelSize = QSize(2560, 1440);

    // Connected before the display was made, and after it.
    const std::vector<OnlineDisplay> displays = online();
    const OnlineDisplay* seen = find(displays, expected.number);
    ASSERT_TRUE(seen);
    EXPECT_EQ(*seen, expected);
    const auto later = X11DisplayQueryService::connect();
    ASSERT_TRUE(later);
    EXPECT_EQ(later->onlineDisplays(), displays);
    EXPECT_EQ(listedByAnotherProcess(), displays);
    EXPECT_EQ(m_service->screenNumber(records[0].name), expected.number);

    // One record a monitor, in the server's order, the physical one among them.
    const auto monitors = XrandrProbe::monitors();
    ASSERT_TRUE(monitors);
    std::vector<std::uint32_t> serverOrder;
    for (const ListedMonitor& m : *monitors)
        serverOrder.push_back(m_probe->atomOf(m.name));
    std::vector<std::uint32_t> numbers;
    for (const OnlineDisplay& shown : displays)
        numbers.push_back(shown.number);
    EXPECT_EQ(numbers, serverOrder);

    display.reset();
    EXPECT_FALSE(find(online(), expected.number)) << "a released display is not online";
}

TEST_F(X11DisplayQueryServiceTest, AMonitorThatNoLumbraProcessMadeIsTakenAsTheServerHasIt)
{
    // The process number keeps the name apart from that of another run on the same server.
    const QString name = QStringLiteral("Projector %1").arg(QCoreApplication::applicationPid());
    // Each side is given as pixels/millimetres, so this is 1280x720 pixels on 338x190 mm at the
    // screen's origin.
    const ForeignMonitor foreign(name, QStringLiteral("1280/338x720/190+0+0"));
    ASSERT_TRUE(foreign.isSet());

    const std::vector<OnlineDisplay> displays = online();
    const OnlineDisplay* projector = find(displays, m_probe->atomOf(name));
    ASSERT_TRUE(projector);
    OnlineDisplay expected;
    // The number is copied from the answer because find() has already matched it with the name's
    // atom. Fields not set here keep their defaults, so an invented vendor, model or mode would
    // fail the comparison.
    expected.number = projector->number;
    expected.screenName = name;
    expected.widthMM = 338;
    expected.heightMM = 190;
    expected.pixelSize = QSize(1280, 720);
    EXPECT_EQ(*projector, expected) << "no identity, no modes";
}

TEST_F(X11DisplayQueryServiceTest, QtsScreenNamesGiveTheDisplayNumber)
{
    // Has to be set before the application object, which picks its platform then. The object also
    // owns the screens used below, so it lives to the end of the test.
    qputenv("QT_QPA_PLATFORM", "xcb");
    const test::TestApplication<QGuiApplication> app;
    const QList<QScreen*> screens = QGuiApplication::screens();
    const auto screen = std::find_if(screens.begin(), screens.end(),
                                     [](const QScreen* s) { return s->name() == physicalMonitor; });
    ASSERT_NE(screen, screens.end()) << "Qt names its screens by their monitors";

    const std::vector<OnlineDisplay> displays = online();
    // The path a caller with a QScreen takes: the screen's name gives the number, and the number
    // finds the display.
    const std::optional<std::uint32_t> number = m_service->screenNumber((*screen)->name());
    ASSERT_TRUE(number);
    const OnlineDisplay* display = find(displays, *number);
    ASSERT_TRUE(display);
    EXPECT_EQ(display->pixelSize, (*screen)->geometry().size());

    // Asking must not create the name: a second ask would find it otherwise.
    const QString unknown = QStringLiteral("No monitor %1").arg(QCoreApplication::applicationPid());
    EXPECT_EQ(m_service->screenNumber(unknown), std::nullopt);
    EXPECT_EQ(m_service->screenNumber(unknown), std::nullopt);
    EXPECT_EQ(m_service->screenNumber(QString()), std::nullopt);
}

// A plain test without the fixture, as it needs no X session.
TEST(X11DisplayQueryServiceWithoutServer, AnswersNothing)
{
    // A direct connect reports a missing server with null, while the factory below still hands out
    // a service, whose answers are empty.
    EXPECT_FALSE(X11DisplayQueryService::connect(":4093"));
    const QByteArray display = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":4093");
    const std::unique_ptr<DisplayQueryService> service =
        PlatformFactory(Backend::X11).makeDisplayQueryService();
    // Put back before the next check, which could leave the test and pass the changed value on to
    // later ones. The questions below are therefore asked with the old DISPLAY in place, and the
    // service must not connect belatedly.
    qputenv("DISPLAY", display);
    ASSERT_TRUE(service);
    EXPECT_EQ(service->onlineDisplays(), std::nullopt);
    EXPECT_EQ(service->screenNumber(QStringLiteral("PHYS-1")), std::nullopt);
}

} // namespace
} // namespace lumbra
