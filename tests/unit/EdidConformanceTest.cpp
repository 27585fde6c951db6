#include "display/VirtualDisplay.h"
#include "platform/CvtTimings.h"
#include "platform/Edid.h"
#include "ui/DisplaySettingsRules.h"

#include "X11Session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace lumbra {
namespace {

struct Case {
    std::int64_t width;
    std::int64_t height;
    double rate;
};

// Every preset at every offered rate, and the extremes a custom size or rate reaches: the smallest
// display (under 10 MHz of pixels), a rate past the base block's clock field, the largest display.
std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (const ResolutionPreset& preset : DisplaySettingsRules::resolutionPresets) {
        for (const double rate : DisplaySettingsRules::refreshRateChoices)
            cases.push_back({preset.width, preset.height, rate});
    }
    cases.push_back({320, 240, 60});
    cases.push_back({320, 240, 24});
    cases.push_back({3840, 2160, 120});
    cases.push_back({8192, 8192, 60});
    return cases;
}

// What edid-decode reports for \a edid; an empty text when it passes (warnings aside: a small
// display's size is dubious to it, and the name letters are no registered maker's).
QString edidDecodeComplaints(const QString& program, const QByteArray& edid)
{
    QProcess decode;
    decode.start(program, {QStringLiteral("--check"), QStringLiteral("-")});
    decode.write(edid);
    decode.closeWriteChannel();
    if (!decode.waitForFinished(10000))
        return QStringLiteral("edid-decode did not finish");
    const QString out = QString::fromUtf8(decode.readAllStandardOutput() + decode.readAllStandardError());
    const bool clean = decode.exitStatus() == QProcess::NormalExit && decode.exitCode() == 0 &&
                       !out.contains(QLatin1String("Failures:"));
    if (clean)
        return QString();
    // The report after the decoded blocks.
    const qsizetype from = out.indexOf(
        QRegularExpression(QStringLiteral("^(Warnings|Failures):"), QRegularExpression::MultilineOption));
    return from < 0 ? out : out.mid(from);
}

TEST(EdidConformance, EveryPresetAndRatePassesEdidDecodeAndReadsBack)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("edid-decode"));
    if (program.isEmpty()) {
        if (test::x11SessionRequired())
            FAIL() << "edid-decode is required in CI (scripts/install-deps installs it)";
        GTEST_SKIP() << "edid-decode is not installed; apt-get install edid-decode";
    }
    std::uint32_t serial = 0;
    for (const Case& c : allCases()) {
        const QString label = QStringLiteral("%1x%2@%3").arg(c.width).arg(c.height).arg(c.rate);
        SCOPED_TRACE(label.toStdString());
        const DisplayConfig config{QUuid::createUuid(),
                                   QStringLiteral("Display %1").arg(++serial),
                                   c.width,
                                   c.height,
                                   c.rate,
                                   serial,
                                   {},
                                   {},
                                   {},
                                   {}};
        const std::optional<DisplayDescriptor> d = VirtualDisplay::descriptorFor(config);
        ASSERT_TRUE(d);
        const DisplayMode mode = VirtualDisplay::settingsFor(config).modes.front();
        const QByteArray edid = Edid::build(*d, &mode);

        QString complaints = edidDecodeComplaints(program, edid);
        EXPECT_TRUE(complaints.isEmpty()) << complaints.toStdString();

        const std::optional<EdidInfo> info = Edid::parse(edid);
        ASSERT_TRUE(info);
        ASSERT_TRUE(info->preferredMode);
        EXPECT_EQ(info->preferredMode->width, std::uint32_t(c.width));
        EXPECT_EQ(info->preferredMode->height, std::uint32_t(c.height));
        // The rate of the mode the X server runs: its clock in 0.25 MHz steps, and at least 10 MHz.
        const std::optional<ModeTimings> runs =
            CvtTimings::reducedBlanking(std::uint32_t(c.width), std::uint32_t(c.height), c.rate);
        ASSERT_TRUE(runs);
        EXPECT_NEAR(info->preferredMode->refreshRate, CvtTimings::refreshOf(*runs), c.rate * 1e-9);
        EXPECT_NEAR(info->preferredMode->refreshRate, c.rate, 0.25e6 / (double(runs->htotal) * runs->vtotal));
        EXPECT_EQ(info->widthMM, std::lround(d->widthMM));
        EXPECT_EQ(info->heightMM, std::lround(d->heightMM));
        EXPECT_EQ(info->monitorName, config.name);
        EXPECT_EQ(info->serialText, QString::number(serial));
        EXPECT_EQ(info->serialNumber, serial);
        // The manufacturer's top bit is reserved; the letters sit in the other fifteen.
        EXPECT_EQ(info->manufacturer, d->vendorID & 0x7FFF);
        EXPECT_EQ(Edid::manufacturerLetters(info->manufacturer), Edid::manufacturerLetters(d->vendorID));
        EXPECT_EQ(info->productCode, d->productID & 0xFFFF);
    }
}

} // namespace
} // namespace lumbra
