/*
 * Checks a three-way merge of saved display lists: what changed between base and mine is applied
 * to theirs, the list found when saving, and the rest of theirs stays. Cases are written as short
 * words, which element turns into the JSON of one record and list joins into an array. Results are
 * compared as text, so the order and the exact form of untouched elements count too.
 */
#include "model/DisplayListMerge.h"

#include "model/DisplayConfigCodec.h"

#include <vector>

#include <QStringList>

#include <gtest/gtest.h>

using namespace lumbra;

namespace {

// A list written as words: a capital letter is that display, "A*" the same display edited, "A~" a
// different record that repeats A's id; anything else is taken as the JSON of one element.
DisplayConfig display(char letter)
{
    // The letter's character code in hex ends the id: 'A' is 65, so its id ends in 41 and its
    // serial is 65. 'F' ends in 46, the id spelled out in future below.
    const QString id =
        QStringLiteral("00000000-0000-0000-0000-0000000000%1").arg(int(letter), 2, 16, QChar(u'0'));
    return DisplayConfig{*DisplayConfigCodec::parseUuid(id),
                         QString(QChar(letter)),
                         1920,
                         1080,
                         60.0,
                         std::uint32_t(letter),
                         {},
                         {},
                         {},
                         {}};
}

QByteArray element(const QString& word)
{
    // A 7 is not upper case, so it passes through as a bare number, an element no record can be
    // read from.
    if (word.size() < 1 || word.size() > 2 || !word[0].isUpper())
        return word.toUtf8();
    DisplayConfig config = display(char(word[0].unicode()));
    if (word.endsWith(u'*'))
        config.width = 1280;
    if (word.endsWith(u'~'))
        config.name += QStringLiteral(" copy");
    return *DisplayConfigCodec::encodeRecord(config);
}

QByteArray list(const char* words)
{
    std::vector<QByteArray> texts;
    for (const QString& word : QString::fromUtf8(words).split(u' ', Qt::SkipEmptyParts))
        texts.push_back(element(word));
    return DisplayConfigCodec::joinElements(texts);
}

// F with a key this build does not know.
constexpr const char* future =
    R"({"id":"00000000-0000-0000-0000-000000000046","name":"F","width":1,"height":1,"refreshRate":1,"serial":1,"future":[1]})";

} // namespace

TEST(DisplayListMerge, ThisInstancesChangesGoIntoTheListFoundAndNothingElseChanges)
{
    struct Case {
        const char* what;
        const char* base; // nullptr: nothing saved before
        const char* mine;
        const char* theirs;
        const char* joined;
    };
    // Both strings must live as long as cases, which keeps only their c_str() pointers.
    const std::string odd = std::string("A 7 {\"name\":\"no-id\"} ") + future;
    const std::string oddJoined = odd + " D";
    // A new display goes before the neighbour that follows it in mine: R stands before C in "A R
    // C", so "A B C" becomes "A B R C". With no neighbour after it, it goes to the end, as C does
    // after "A B".
    const Case cases[] = {
        {"adds from both, in turn, keep the order they were made in", "A", "A C", "A B", "A B C"},
        {"the first save of an instance keeps the list found", nullptr, "C", "A B", "A B C"},
        {"a removal removes only that display", "A B", "B", "A B C", "B C"},
        {"an edit changes only that display, in its place", "A B", "A* B", "C A B", "C A* B"},
        {"another's edit of an untouched display stays", "A B", "A B D", "A B*", "A B* D"},
        {"another's removal of an untouched display stays", "A B", "A B D", "B", "B D"},
        {"an edit of a display removed elsewhere brings it back", "A", "A*", "", "A*"},
        {"a removal undone comes back before its old neighbour", "A C", "A R C", "A B C", "A B R C"},
        {"elements this build cannot read, or only partly, stay as they are", "A", "A D", odd.c_str(),
         oddJoined.c_str()},
        {"what this instance could not read when it started goes", "A 7 {\"name\":\"no-id\"}", "A",
         "A 7 {\"name\":\"no-id\"} B", "A B"},
        {"a repeated id renewed at start leaves once, as the renewed record", "A A~", "A N", "A A~ B",
         "A B N"},
        {"a base that does not read removes nothing", "{\"not\":\"a list\"}", "A", "B", "B A"},
    };
    for (const Case& c : cases) {
        const std::optional<QByteArray> base = c.base ? std::optional(list(c.base)) : std::nullopt;
        const std::optional<QByteArray> joined = DisplayListMerge::merge(base, list(c.mine), list(c.theirs));
        ASSERT_TRUE(joined) << c.what;
        EXPECT_EQ(joined->toStdString(), list(c.joined).toStdString()) << c.what;
    }
}

TEST(DisplayListMerge, NothingWhenEitherListDoesNotRead)
{
    EXPECT_FALSE(DisplayListMerge::merge(list("A"), list("A B"), "{\"not\":\"a list\"}"));
    EXPECT_FALSE(DisplayListMerge::merge(list("A"), list("A B"), "[{"));
    // An unreadable element in mine refuses the merge, though the cases above let the same 7 stand
    // in theirs.
    EXPECT_FALSE(DisplayListMerge::merge(list("A"), list("A 7"), list("A")));
    // Nested past any record's depth: refused rather than written out again.
    EXPECT_FALSE(DisplayListMerge::merge(list("A"), list("A"),
                                         "[" + QByteArray(100000, '[') + QByteArray(100000, ']') + "]"));
}
