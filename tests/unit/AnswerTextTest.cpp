/*
 * Checks the text printed for a request to a running instance and the reply it gave. The tests
 * build both by hand, pass them to AnswerText::of and compare the whole string, line ends
 * included, so a change of wording or punctuation has to be made here too.
 */
#include "app/AnswerText.h"

#include <gtest/gtest.h>

namespace lumbra {
namespace {

using Request = InstanceProtocol::Request;
using Reply = InstanceProtocol::Reply;
using Command = Request::Command;

TEST(AnswerText, TellsEachDisplayOnALineAndAnErrorAsItCame)
{
    Reply listed;
    // The two entries cover both endings of a line. The live one has an output name and a
    // position, the other a reason for not being live. Their rates, 59.94 and 60, show that a
    // whole number is printed without decimals.
    listed.displays = {
        {QStringLiteral("id1"),
         QStringLiteral("Studio"),
         1280,
         720,
         59.94,
         true,
         {},
         QStringLiteral("VIRTUAL-1"),
         QPoint(1920, 0)},
        {QStringLiteral("id2"),
         QStringLiteral("Wall"),
         8192,
         8192,
         60,
         false,
         QStringLiteral("No room."),
         {},
         {}},
    };
    // An empty list, which is not the same as no list: it must give the sentence about having no
    // displays.
    Reply none;
    none.displays.emplace();
    const Request list{Command::List, {}, 0, 0, 0};
    const Request add{Command::Add, QStringLiteral("Studio"), 1280, 720, 59.94};
    Reply added;
    added.display = listed.displays->front();
    // Differs from the added reply in this flag alone, so the flag must be what selects the
    // "Nothing added" wording.
    Reply there = added;
    there.existed = true;
    struct Case {
        Request request;
        Reply reply;
        QString text;
    };
    // A failure replaces the listing even though the request was a list. Remove takes the name
    // from the request, since its reply is empty, and a successful Show prints nothing.
    const Case cases[] = {
        {list, listed,
         QString::fromUtf8("Studio: 1280 \u00d7 720 at 59.94 Hz, live as VIRTUAL-1 at 1920, 0\n"
                           "Wall: 8192 \u00d7 8192 at 60 Hz, not live: No room.\n")},
        {list, none, QStringLiteral("Lumbra has no displays.\n")},
        {list, Reply::failure(QStringLiteral("Bad.")), QStringLiteral("Bad.\n")},
        {Request{Command::Remove, QStringLiteral("Desk"), 0, 0, 0}, Reply{},
         QString::fromUtf8("Removed “Desk”.\n")},
        {Request{Command::Show, {}, 0, 0, 0}, Reply{}, QString()},
        {add, added,
         QString::fromUtf8("Added Studio: 1280 \u00d7 720 at 59.94 Hz, live as VIRTUAL-1 at 1920, 0\n")},
        {add, there,
         QString::fromUtf8(
             "Nothing added: the display is there already, Studio: 1280 \u00d7 720 at 59.94 Hz, "
             "live as VIRTUAL-1 at 1920, 0\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(AnswerText::of(c.request, c.reply), c.text);
    }
}

// One display, one line, printed whole: the terminal gets the names without control and
// direction characters (--json has them as they are).
TEST(AnswerText, NamesCannotCutOrReorderTheLines)
{
    Reply listed;
    // A null character, a line feed and a direction override sit inside the name, and direction
    // isolates and a carriage return surround the output name. All are dropped without a space in
    // their place, giving "Twolines" and "VIRTUAL-1". The empty position leaves out the "at x, y"
    // ending.
    listed.displays = {{QStringLiteral("id1"),
                        QStringLiteral("Two") + QChar(0) + QStringLiteral("\nlines\u202E"),
                        1280,
                        720,
                        60,
                        true,
                        {},
                        QStringLiteral("\u2066VIRTUAL-1\u2069\r"),
                        {}}};
    EXPECT_EQ(AnswerText::of(Request{Command::List, {}, 0, 0, 0}, listed),
              QString::fromUtf8("Twolines: 1280 \u00d7 720 at 60 Hz, live as VIRTUAL-1\n"));
}

} // namespace
} // namespace lumbra
