#include "platform/x11/RandrScreen.h"
#include "platform/x11/SpareOutputs.h"
#include "platform/x11/XcbConnection.h"

#include "XorgSession.h"
#include "XrandrProbe.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace lumbra {
namespace {

// Joined, so a failure reads as names.
QString spareNames()
{
    const std::unique_ptr<XcbConnection> connection = XcbConnection::open(nullptr);
    if (!connection)
        return QStringLiteral("(no connection)");
    const std::unique_ptr<RandrScreen> randr = RandrScreen::attach(*connection);
    if (!randr)
        return QStringLiteral("(no RandR 1.5)");
    QStringList names;
    for (const SpareOutput& spare : SpareOutputs::in(randr->state()))
        names << spare.name;
    return names.join(u' ');
}

QString dummies(int first, int last)
{
    QStringList names;
    for (int i = first; i <= last; ++i)
        names << QStringLiteral("DUMMY%1").arg(i);
    return names.join(u' ');
}

// One test: once an output was switched on, the dummy driver reports it "connected" at every later
// probe of the outputs (xrandr's query is one), also when it is off again, so the fresh state can be
// seen only once per server.
TEST(SpareOutputsXorg, TheOutputsBesideThePhysicalOneAreSpareUntilOneIsSwitchedOn)
{
    LUMBRA_REQUIRE_XORG_SESSION();

    EXPECT_EQ(spareNames(), dummies(1, 15)) << "DUMMY0 shows the physical monitor";

    ASSERT_TRUE(test::XrandrProbe::run({"--addmode", "DUMMY1", "1280x720"}));
    ASSERT_TRUE(test::XrandrProbe::run({"--output", "DUMMY1", "--mode", "1280x720", "--right-of", "DUMMY0"}));
    EXPECT_EQ(spareNames(), dummies(2, 15));

    // Leaves the one physical monitor for later tests.
    ASSERT_TRUE(test::XrandrProbe::run({"--output", "DUMMY1", "--off", "--fb", "1920x1080"}));
    EXPECT_EQ(test::XrandrProbe::screenSize(), QSize(1920, 1080));
}

} // namespace
} // namespace lumbra
