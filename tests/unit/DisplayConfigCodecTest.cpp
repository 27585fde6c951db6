/*
 * Checks how display records are written as a JSON array and read back. Two sample records, one
 * with only the mandatory fields and one with all ten, go out through encodeList, while
 * hand-written texts come in through decodeList and decodeRecords. The two readers differ in what
 * a bad element costs: decodeList then gives nothing, decodeRecords keeps the readable neighbours
 * and counts the rest. Round trips compare whole records with DisplayConfig's own equality, which
 * the last test pins down.
 */
#include "model/DisplayConfigCodec.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace lumbra;

namespace {

const QUuid sampleID = QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));

DisplayConfig formRecord()
{
    // The four optional fields are left empty, so this record shows which keys the encoder leaves
    // out.
    return DisplayConfig{sampleID, QStringLiteral("Studio"), 1920, 1080, 60.0, 1, {}, {}, {}, {}};
}

DisplayConfig monitorCopy()
{
    return DisplayConfig{sampleID, QStringLiteral("DELL U2720Q"), 3840, 2160, 59.94, 2, 0x10AC, 0x40F4, 600.0,
                         340.0};
}

nlohmann::json parsed(const QByteArray& bytes)
{
    return nlohmann::json::parse(bytes.toStdString());
}

std::optional<std::vector<DisplayConfig>> decode(const char* text)
{
    return DisplayConfigCodec::decodeList(QByteArray(text));
}

} // namespace

TEST(DisplayConfigCodec, FormRecordIsWrittenWithTheSixMandatoryKeysInFieldOrder)
{
    const auto bytes = DisplayConfigCodec::encodeList({formRecord()});
    ASSERT_TRUE(bytes);
    // Compared as text because nlohmann::json sorts object keys when it parses: a check through
    // parsed() could not see the field order.
    EXPECT_EQ(bytes->toStdString(),
              R"([{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","name":"Studio","width":1920,)"
              R"("height":1080,"refreshRate":60.0,"serial":1}])");
}

TEST(DisplayConfigCodec, MonitorCopyIsWrittenWithAllTenKeysAndReadsBackEqual)
{
    const auto bytes = DisplayConfigCodec::encodeList({monitorCopy(), formRecord()});
    ASSERT_TRUE(bytes);
    EXPECT_EQ(parsed(*bytes)[0].size(), 10u);
    const auto back = DisplayConfigCodec::decodeList(*bytes);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 2u);
    EXPECT_EQ((*back)[0], monitorCopy());
    EXPECT_EQ((*back)[1], formRecord());
}

TEST(DisplayConfigCodec, EmptyListIsAnEmptyArray)
{
    // An optional equals the QByteArray only when it holds a value, so this also checks that an
    // empty list is not taken for a failure.
    EXPECT_EQ(DisplayConfigCodec::encodeList({}), QByteArray("[]"));
    const auto back = decode("[]");
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->empty());
}

TEST(DisplayConfigCodec, NonFiniteValuesFailTheWholeList)
{
    // JSON has no number for NaN or infinity. One mandatory and one optional field are tried, and
    // the good record ahead of the bad rate must not come out alone.
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        DisplayConfig rate = formRecord();
        rate.refreshRate = bad;
        DisplayConfig size = monitorCopy();
        size.heightMM = bad;
        EXPECT_FALSE(DisplayConfigCodec::encodeList({formRecord(), rate}));
        EXPECT_FALSE(DisplayConfigCodec::encodeList({size}));
    }
}

// "?" in place of the broken part would come back as the name.
TEST(DisplayConfigCodec, NamesThatAreNotValidUnicodeFailTheWholeList)
{
    // A high surrogate followed by x, then x followed by a low one: each is half of a UTF-16 pair
    // and has no UTF-8 form.
    for (const QString& bad : {QString(QChar(0xD800)) + u'x', u'x' + QString(QChar(0xDC00))}) {
        DisplayConfig broken = formRecord();
        broken.name = bad;
        EXPECT_FALSE(DisplayConfigCodec::encodeList({monitorCopy(), broken}));
    }
}

TEST(DisplayConfigCodec, NamesWithQuotesAndNonAsciiSurviveTheRoundTrip)
{
    DisplayConfig c = formRecord();
    // Quotes, backslash and newline must be escaped in JSON, and 🎛 takes two UTF-16 units, a
    // proper pair unlike the lone halves refused above.
    c.name = QStringLiteral("Büro \"links\" / 画面 \\ 🎛\n");
    const auto back = DisplayConfigCodec::decodeList(*DisplayConfigCodec::encodeList({c}));
    ASSERT_TRUE(back);
    EXPECT_EQ((*back)[0].name, c.name);
}

TEST(DisplayConfigCodec, ReadingRules)
{
    // One element per case; the mandatory part is completed around the key under test.
    struct Case {
        const char* element;
        bool readable;
    };
    const char* id = R"("id":"6F9619FF-8B86-D011-B42D-00C04FC964FF")";
    const Case cases[] = {
        {R"({ID,"name":"A","width":1920,"height":1080,"refreshRate":60,"serial":1})", true},
        {R"({ID,"name":"A","width":1920,"height":1080,"refreshRate":60})", false},              // no serial
        {R"({ID,"name":"A","width":1920.5,"height":1080,"refreshRate":60,"serial":1})", false}, // fraction
        {R"({ID,"name":"A","width":1920.0,"height":1080,"refreshRate":60,"serial":1})", true}, // whole number
        {R"({ID,"name":"A","width":1920,"height":1080,"refreshRate":60,"serial":-1})", false},
        {R"({ID,"name":"A","width":1920,"height":1080,"refreshRate":60,"serial":4294967296})", false},
        {R"({ID,"name":"A","width":1920,"height":1080,"refreshRate":60,"serial":4294967295})", true},
        {R"({ID,"name":"A","width":"1920","height":1080,"refreshRate":60,"serial":1})", false},
        {R"({ID,"name":7,"width":1920,"height":1080,"refreshRate":60,"serial":1})", false},
        {R"({ID,"name":"A","width":1920,"height":1080,"refreshRate":"60","serial":1})", false},
        {R"({"id":"not-a-uuid","name":"A","width":1920,"height":1080,"refreshRate":60,"serial":1})", false},
        {R"({"id":"{6F9619FF-8B86-D011-B42D-00C04FC964FF}","name":"A","width":1,"height":1,"refreshRate":60,"serial":1})",
         false},
        {R"({ID,"name":"A","width":1920,"height":1080,"refreshRate":60,"serial":1,"vendorID":null})", true},
        {R"({ID,"name":"A","width":1920,"height":1080,"refreshRate":60,"serial":1,"vendorID":-5})", false},
        {R"({ID,"name":"A","width":1920,"height":1080,"refreshRate":60,"serial":1,"widthMM":"wide"})", false},
        {R"({ID,"name":"A","width":1920,"height":1080,"refreshRate":60,"serial":1,"future":{"x":1}})", true},
        {R"({ID,"name":"A","width":100,"height":-3,"refreshRate":0,"serial":0})", true}, // no clamps on read
        {R"("just a string")", false},
        // A name that is not valid Unicode is never read as another one.
        {R"({ID,"name":"\ud800x","width":1920,"height":1080,"refreshRate":60,"serial":1})", false},
        {R"({ID,"name":"x\udc00","width":1920,"height":1080,"refreshRate":60,"serial":1})", false},
        {R"({ID,"name":"\udda5\ud83d","width":1920,"height":1080,"refreshRate":60,"serial":1})", false},
        {R"({ID,"name":"\ud83d\udda5","width":1920,"height":1080,"refreshRate":60,"serial":1})", true},
    };
    for (const Case& c : cases) {
        std::string element = c.element;
        // The search is case-sensitive and takes the first match, so the placeholder right after
        // the brace is found before the ID in vendorID. A row that spells out its id must not
        // contain those two capitals anywhere.
        if (const auto at = element.find("ID"); at != std::string::npos)
            element.replace(at, 2, id);
        const std::string good = R"({"id":"00000000-0000-0000-0000-000000000001","name":"B","width":1,)"
                                 R"("height":1,"refreshRate":1,"serial":1})";
        const QByteArray document = QByteArray::fromStdString("[" + good + "," + element + "]");
        EXPECT_EQ(DisplayConfigCodec::decodeList(document).has_value(), c.readable) << element;
        // Read record by record, the good neighbour survives a bad element.
        const auto records = DisplayConfigCodec::decodeRecords(document);
        ASSERT_TRUE(records) << element;
        EXPECT_EQ(records->configs.size(), c.readable ? 2u : 1u) << element;
        EXPECT_EQ(records->unreadableCount, c.readable ? 0u : 1u) << element;
        EXPECT_EQ(records->configs.front().name, QStringLiteral("B"));
    }
}

TEST(DisplayConfigCodec, RecordByRecordKeepsTheOrderAndNeedsAnArray)
{
    const QByteArray document =
        R"([{"id":"00000000-0000-0000-0000-000000000001","name":"A","width":1,"height":1,"refreshRate":1,)"
        R"("serial":1},7,{"name":"no id"},)"
        R"({"id":"00000000-0000-0000-0000-000000000002","name":"C","width":1,"height":1,"refreshRate":1,)"
        R"("serial":2}])";
    // Four elements: A, the number 7, an object without an id, and C. The middle two are counted
    // and skipped, so C moves up to index 1.
    const auto records = DisplayConfigCodec::decodeRecords(document);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->configs.size(), 2u);
    EXPECT_EQ(records->configs[0].name, QStringLiteral("A"));
    EXPECT_EQ(records->configs[1].name, QStringLiteral("C"));
    EXPECT_EQ(records->unreadableCount, 2u);
    // Without a complete top-level array the result is empty, not a list with zero records; "[{}"
    // shows that an array cut off early gives no partial answer.
    for (const char* text : {"", "{}", "null", "[{}"})
        EXPECT_FALSE(DisplayConfigCodec::decodeRecords(text)) << text;
}

TEST(DisplayConfigCodec, DocumentsThatAreNotArraysOfObjectsAreUnreadable)
{
    // \xc3 opens a two-byte UTF-8 sequence, but \x28 is an ordinary parenthesis and cannot
    // continue it. The record is otherwise complete, so only that byte pair can make it
    // unreadable.
    const char* invalidUtf8Name = "[{\"id\":\"6F9619FF-8B86-D011-B42D-00C04FC964FF\",\"name\":\"\xc3\x28\","
                                  "\"width\":1,\"height\":1,\"refreshRate\":1,\"serial\":1}]";
    for (const char* text : {"", "{}", "null", "[1]", "[{}", "\xff\xfe", invalidUtf8Name})
        EXPECT_FALSE(decode(text)) << text;
}

TEST(DisplayConfigCodec, ReadValuesKeepTheirExactForm)
{
    const auto back =
        decode(R"([{"id":"6f9619ff-8b86-d011-b42d-00c04fc964ff","name":"A","width":100,"height":90,
        "refreshRate":59.94,"serial":3,"vendorID":null,"heightMM":0},
        {"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","name":"A","width":100,"height":90,"refreshRate":60,"serial":3}])");
    ASSERT_TRUE(back);
    const DisplayConfig& first = (*back)[0];
    EXPECT_EQ(first.id, sampleID); // lower-case hex reads as the same UUID
    EXPECT_EQ(first.refreshRate, 59.94);
    EXPECT_EQ(first.width, 100); // outside the clamps, unchanged
    EXPECT_FALSE(first.vendorID);
    // The optional must hold a value to equal 0.0, so a written 0 stays apart from the null
    // vendorID above.
    EXPECT_EQ(first.heightMM, 0.0);
    EXPECT_EQ((*back)[1].refreshRate, 60.0);
    // Written again in upper case.
    EXPECT_EQ(parsed(*DisplayConfigCodec::encodeList({first}))[0]["id"],
              "6F9619FF-8B86-D011-B42D-00C04FC964FF");
}

TEST(DisplayConfig, EqualityCoversEveryField)
{
    EXPECT_EQ(formRecord(), formRecord());
    DisplayConfig zeroWidthMM = formRecord();
    zeroWidthMM.widthMM = 0.0;
    EXPECT_NE(zeroWidthMM, formRecord()); // absent vs 0

    DisplayConfig composed = formRecord();
    composed.name = QString::fromUtf8("Caf\xc3\xa9"); // é as one code point
    DisplayConfig decomposed = formRecord();
    decomposed.name = QString::fromUtf8("Cafe\xcc\x81"); // e + combining acute
    // QString's own comparison goes by code units and would tell these two apart, so record
    // equality has to treat canonically equal names as the same.
    EXPECT_EQ(composed, decomposed);

    DisplayConfig negativeZero = formRecord();
    negativeZero.refreshRate = -0.0;
    DisplayConfig zero = formRecord();
    zero.refreshRate = 0.0;
    EXPECT_EQ(negativeZero, zero);
    DisplayConfig nan = formRecord();
    nan.refreshRate = std::nan("");
    // NaN is unequal to itself, so a record that holds one does not even equal itself; a shortcut
    // for comparing an object with itself would break this.
    EXPECT_NE(nan, nan);

    DisplayConfig otherID = formRecord();
    otherID.id = QUuid::createUuid();
    EXPECT_NE(otherID, formRecord());
}
