/*
 * Checks that a list of monitor records survives being written as JSON and read back, and what the
 * reader does with input it cannot take. The helpers build an ordinary record, one with extreme
 * values and one with an output attached; the tests encode and decode these or hand the reader
 * JSON written out here. Bad input has three outcomes that must stay apart: a text that is no
 * proper list gives nullopt, a bad record is dropped while its neighbours stay, and a bad place or
 * screen size reads as unknown while its record stays.
 */
#include "platform/x11/MonitorRecordCodec.h"

#include "platform/x11/MonitorNaming.h"

#include <gtest/gtest.h>

#include <limits>

namespace lumbra {
namespace {

MonitorRecord record(QString name, std::uint32_t atom)
{
    MonitorRecord r;
    r.name = std::move(name);
    // Built from r.name because the parameter has just been moved from. The dash lies outside
    // ASCII, so each round trip of this record covers such text too.
    r.displayName = r.name + QStringLiteral(" \u2014 left of the desk");
    r.atom = atom;
    // The start time is too large for a signed 64-bit integer and lies between two doubles: the
    // nearest double is 2^64, 616 higher. A codec that passed it through a double would therefore
    // change it.
    r.creator = {4242, 18446744073709551000ull, "box"};
    r.refreshRate = 59.94;
    // The length is given because the first byte is zero; without it the array would end before
    // that byte.
    r.edid = QByteArray("\x00\xff\x01\x80", 4);
    r.geometry = QRect(1920, 1080, 2560, 1440);
    r.widthMM = 597;
    r.heightMM = 336;
    r.screenBefore = {QSize(1920, 1080), QSize(508, 286)};
    return r;
}

// Every text at its longest, of the character that takes most room in JSON (\u0001), and every
// number at its longest that the reader takes.
MonitorRecord longestRecord()
{
    // JSON writes this single UTF-16 unit as six bytes, twice the three that one unit takes at
    // most as plain UTF-8.
    const QChar widest(0x01);
    MonitorRecord r;
    r.name = QString(MonitorNaming::maxLength, widest);
    r.displayName = QString(MonitorRecordCodec::maxDisplayNameLength, widest);
    r.atom = std::numeric_limits<std::uint32_t>::max();
    r.creator = {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::uint64_t>::max(),
                 QString(MonitorRecordCodec::maxHostLength, widest)};
    // Sign, 17 significant digits, point and a three-digit negative exponent make 24 characters.
    r.refreshRate = -1.2345678901234567e-300;
    r.edid = QByteArray(MonitorRecordCodec::maxEdidBytes, '\xff');
    // These are limits the reader still takes. One step further, such as y 32768 or width 65536,
    // reads back as an empty rectangle, and the round trip would fail.
    r.geometry = QRect(std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::min(),
                       std::numeric_limits<std::uint16_t>::max(), std::numeric_limits<std::uint16_t>::max());
    r.widthMM = std::numeric_limits<std::uint32_t>::max();
    r.heightMM = std::numeric_limits<std::uint32_t>::max();
    // The millimetres use the smallest int because its minus sign makes it 11 characters, one more
    // than the largest. The pixel size has to stay positive, or the whole extent would read back
    // as unknown.
    r.screenBefore = {
        QSize(std::numeric_limits<std::uint16_t>::max(), std::numeric_limits<std::uint16_t>::max()),
        QSize(std::numeric_limits<int>::min(), std::numeric_limits<int>::min())};
    const auto most = std::numeric_limits<std::uint32_t>::max();
    // Replaced is the change that comes with earlier EDID bytes, so a second EDID of full length
    // joins the one above.
    r.output = OutputUse{most,
                         most,
                         most,
                         true,
                         true,
                         OutputUse::EdidChange::Replaced,
                         QByteArray(MonitorRecordCodec::maxEdidBytes, '\xff')};
    return r;
}

// Works on its own copy of the record. Earlier EDID bytes are filled in for Replaced alone, again
// with a length because they start with zero, and the first flag is false in that case, so the
// round trip sees both of its values.
MonitorRecord onOutput(MonitorRecord r, OutputUse::EdidChange change)
{
    r.output =
        OutputUse{70,
                  63,
                  1021,
                  change != OutputUse::EdidChange::Replaced,
                  true,
                  change,
                  change == OutputUse::EdidChange::Replaced ? QByteArray("\x00\xff\xff", 3) : QByteArray()};
    return r;
}

// The result has exactly the given size as long as json is no longer than that. This reaches the
// length limit, or one byte past it, with a list that is otherwise readable.
QByteArray paddedTo(QByteArray json, qsizetype size)
{
    // Space after the list is still the same JSON text.
    return json + QByteArray(size - json.size(), ' ');
}

TEST(MonitorRecordCodec, RoundTripsEveryField)
{
    MonitorRecord withoutScreen = record(QString::fromUtf8("Caf\xc3\xa9 (2)"), 0xFFFFFFFF);
    withoutScreen.screenBefore = {};
    const std::vector<MonitorRecord> records = {
        record("Studio", 400),
        withoutScreen,
        longestRecord(),
        onOutput(record("DUMMY1", 401), OutputUse::EdidChange::None),
        onOutput(record("DUMMY2", 402), OutputUse::EdidChange::Created),
        onOutput(record("DUMMY3", 403), OutputUse::EdidChange::Replaced)};
    // decode() returns an optional, and an empty one never equals a vector, so a refusal of the
    // whole list fails here as well. The order of the records counts too.
    EXPECT_EQ(MonitorRecordCodec::decode(MonitorRecordCodec::encode(records)), records);
}

TEST(MonitorRecordCodec, AnEmptyScreenBeforeIsUnknown)
{
    // The object stays open after the last comma, and each size below completes it. The
    // millimetres are good, so a reader that dropped just the bad pixel size would not return a
    // plain ScreenExtent().
    const QByteArray fields = R"({"name": "A", "atom": 5, "pid": 1, "startTime": 2, "host": "h",
        "screenBeforeWidthMM": 508, "screenBeforeHeightMM": 286, )";
    for (const QByteArray size : {R"("screenBeforeWidth": 0, "screenBeforeHeight": 1080)",
                                  R"("screenBeforeWidth": -920, "screenBeforeHeight": 1080)"}) {
        const auto decoded =
            MonitorRecordCodec::decode("{\"version\": 1, \"monitors\": [" + fields + size + "}]}");
        ASSERT_TRUE(decoded && decoded->size() == 1) << size.constData();
        EXPECT_EQ((*decoded)[0].screenBefore, ScreenExtent()) << size.constData();
        EXPECT_FALSE((*decoded)[0].output) << "a record of an older version is a plain monitor";
        EXPECT_EQ(MonitorRecordCodec::decode(MonitorRecordCodec::encode(*decoded)), decoded)
            << size.constData();
    }
}

TEST(MonitorRecordCodec, AFullListOfTheLongestRecordsStaysWithinTheBound)
{
    const std::vector<MonitorRecord> full(MonitorRecordCodec::maxRecords, longestRecord());
    const QByteArray json = MonitorRecordCodec::encode(full);
    // The reader refuses a text longer than maxBytes. If a length limit or maxRecords grows and
    // maxBytes does not, a full list could be written but never read again, and this line fails.
    EXPECT_LE(json.size(), MonitorRecordCodec::maxBytes);
    EXPECT_EQ(MonitorRecordCodec::decode(json), full);
    EXPECT_EQ(MonitorRecordCodec::decode(paddedTo(json, MonitorRecordCodec::maxBytes)), full)
        << "a list as long as the bound is read";
}

TEST(MonitorRecordCodec, CutsLongDisplayNamesWithoutSplittingACharacter)
{
    MonitorRecord r = record("Long", 5);
    // U+1F5A5 is a surrogate pair; the cut falls between its halves.
    r.displayName =
        QString(MonitorRecordCodec::maxDisplayNameLength - 1, 'x') + QString::fromUcs4(U"\U0001F5A5");
    const auto decoded = MonitorRecordCodec::decode(MonitorRecordCodec::encode({r}));
    ASSERT_TRUE(decoded && decoded->size() == 1);
    // The text has maxDisplayNameLength + 1 units. Keeping the first maxDisplayNameLength would
    // leave half a surrogate pair at the end, so that half goes too and the result is one unit
    // below the limit.
    EXPECT_EQ((*decoded)[0].displayName, QString(MonitorRecordCodec::maxDisplayNameLength - 1, 'x'));
}

TEST(MonitorRecordCodec, RefusesWhatIsNotAListLumbraWrote)
{
    const std::vector<MonitorRecord> full(MonitorRecordCodec::maxRecords, record("Studio", 400));
    const std::vector<MonitorRecord> tooMany(MonitorRecordCodec::maxRecords + 1, record("Studio", 400));
    // The last two are well-formed lists that break a limit: one is a byte too long, the other
    // holds one record more than maxRecords. The full list without padding is within both.
    const QByteArray refused[] = {
        "",
        "{\"monitors\": [",
        "[1, 2]",
        "{\"version\": 1, \"monitors\": {}}",
        paddedTo(MonitorRecordCodec::encode(full), MonitorRecordCodec::maxBytes + 1),
        MonitorRecordCodec::encode(tooMany),
    };
    for (const QByteArray& text : refused)
        EXPECT_EQ(MonitorRecordCodec::decode(text), std::nullopt) << text.left(40).toStdString();
}

TEST(MonitorRecordCodec, APlaceBeyondTheServersRangeIsUnknown)
{
    const QByteArray fields = R"({"name": "A", "atom": 5, "pid": 1, "startTime": 2, "host": "h", )";
    // Each place breaks one limit: x lies below -32768, y is one above 32767, the width one above
    // 65535. The rectangle is dropped as a whole and not clamped, even though its other three
    // numbers are good.
    for (const QByteArray place : {R"("x": -2147483648, "y": 0, "width": 1, "height": 5)",
                                   R"("x": 0, "y": 32768, "width": 1, "height": 5)",
                                   R"("x": 0, "y": 0, "width": 65536, "height": 5)"}) {
        const auto decoded =
            MonitorRecordCodec::decode("{\"version\": 1, \"monitors\": [" + fields + place + "}]}");
        ASSERT_TRUE(decoded && decoded->size() == 1) << place.constData();
        EXPECT_EQ((*decoded)[0].geometry, QRect()) << place.constData();
    }
}

TEST(MonitorRecordCodec, SkipsWhatIsNotARecordOfOurs)
{
    // A alone is complete. B has a negative atom, C gives its pid as text, the next has no name
    // and the last is no object.
    const QByteArray mixed = R"({"version": 1, "monitors": [
        {"name": "A", "atom": 5, "pid": 1, "startTime": 2, "host": "h"},
        {"name": "B", "atom": -5, "pid": 1, "startTime": 2, "host": "h"},
        {"name": "C", "atom": 6, "pid": "1", "startTime": 2, "host": "h"},
        {"atom": 7, "pid": 1, "startTime": 2, "host": "h"},
        "D"]})";
    const auto decoded = MonitorRecordCodec::decode(mixed);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->size(), 1u);
    EXPECT_EQ((*decoded)[0].name, "A");
    EXPECT_EQ((*decoded)[0].atom, 5u);
    EXPECT_EQ((*decoded)[0].displayName, QString()) << "records of older versions have no display name";

    // Longer texts than Lumbra writes.
    MonitorRecord longName = record(QString(MonitorNaming::maxLength + 1, 'n'), 8);
    MonitorRecord longHost = record("Host", 9);
    longHost.creator.host = QString(MonitorRecordCodec::maxHostLength + 1, 'h');
    MonitorRecord longEdid = record("Edid", 10);
    longEdid.edid = QByteArray(MonitorRecordCodec::maxEdidBytes + 1, '\x01');
    const MonitorRecord kept = record("Kept", 11);
    // The first three are each one unit or byte over a limit and are dropped whole, whereas a
    // display name that is too long is cut. The good record comes last, so the three before it
    // must not end the list.
    EXPECT_EQ(MonitorRecordCodec::decode(MonitorRecordCodec::encode({longName, longHost, longEdid, kept})),
              std::vector<MonitorRecord>{kept});
}

TEST(MonitorRecordCodec, SkipsARecordWhoseOutputIsNotOneOfOurs)
{
    const QByteArray fields =
        R"({"name": "DUMMY1", "atom": 5, "pid": 1, "startTime": 2, "host": "h", "output": )";
    const QByteArray whole =
        R"({"output": 70, "crtc": 63, "mode": 1021, "modeCreated": true, "modeAdded": true, )";
    // A record without an output is a plain monitor, but one whose output cannot be read must not
    // pass for that and is dropped. Here the output is a number, lacks fields, has a change
    // outside 0 to 2, or has an earlier EDID one byte too long.
    for (const QByteArray& output :
         {QByteArray(R"(7)"), QByteArray(R"({"output": 70})"), whole + R"("edidChange": 3})",
          whole + R"("edidChange": -1})",
          whole + R"("edidChange": 2, "edidBefore": ")" +
              QByteArray(MonitorRecordCodec::maxEdidBytes + 1, '\x01').toBase64() + "\"}"}) {
        const auto decoded =
            MonitorRecordCodec::decode("{\"version\": 1, \"monitors\": [" + fields + output + "}]}");
        ASSERT_TRUE(decoded) << output.constData();
        EXPECT_TRUE(decoded->empty()) << output.constData();
    }
    // The same beginning with a change of 1 is read, so the refusals above come from the endings
    // and not from the shared text.
    const auto kept = MonitorRecordCodec::decode("{\"version\": 1, \"monitors\": [" + fields + whole +
                                                 R"("edidChange": 1}}]})");
    ASSERT_TRUE(kept && kept->size() == 1);
    ASSERT_TRUE((*kept)[0].output);
    EXPECT_EQ((*kept)[0].output->edidChange, OutputUse::EdidChange::Created);
}

} // namespace
} // namespace lumbra
