#include "platform/x11/MonitorRecordCodec.h"

#include <gtest/gtest.h>

namespace lumbra {
namespace {

MonitorRecord record(QString name, std::uint32_t atom)
{
    MonitorRecord r;
    r.name = std::move(name);
    r.displayName = r.name + QStringLiteral(" \u2014 left of the desk");
    r.atom = atom;
    r.creator = {4242, 18446744073709551000ull, "box"};
    r.refreshRate = 59.94;
    r.edid = QByteArray("\x00\xff\x01\x80", 4);
    r.geometry = QRect(1920, 1080, 2560, 1440);
    r.widthMM = 597;
    r.heightMM = 336;
    r.screenBefore = {QSize(1920, 1080), QSize(508, 286)};
    return r;
}

TEST(MonitorRecordCodec, RoundTripsEveryField)
{
    MonitorRecord withoutScreen = record(QString::fromUtf8("Caf\xc3\xa9 (2)"), 0xFFFFFFFF);
    withoutScreen.screenBefore = {};
    const std::vector<MonitorRecord> records = {record("Studio", 400), withoutScreen};
    EXPECT_EQ(MonitorRecordCodec::decode(MonitorRecordCodec::encode(records)), records);
}

TEST(MonitorRecordCodec, SkipsWhatIsNotARecord)
{
    EXPECT_TRUE(MonitorRecordCodec::decode("").empty());
    EXPECT_TRUE(MonitorRecordCodec::decode("{\"monitors\": [").empty());
    EXPECT_TRUE(MonitorRecordCodec::decode("[1, 2]").empty());
    const QByteArray mixed = R"({"version": 1, "monitors": [
        {"name": "A", "atom": 5, "pid": 1, "startTime": 2, "host": "h"},
        {"name": "B", "atom": -5, "pid": 1, "startTime": 2, "host": "h"},
        {"name": "C", "atom": 6, "pid": "1", "startTime": 2, "host": "h"},
        {"atom": 7, "pid": 1, "startTime": 2, "host": "h"},
        "D"]})";
    const std::vector<MonitorRecord> decoded = MonitorRecordCodec::decode(mixed);
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(decoded[0].name, "A");
    EXPECT_EQ(decoded[0].atom, 5u);
    EXPECT_EQ(decoded[0].displayName, QString()) << "records of older versions have no display name";
}

} // namespace
} // namespace lumbra
