/*
 * Sends requests and replies through InstanceProtocol's one-line JSON form and back, and hands
 * both decoders lines they must refuse. The round trips encode a value, check the line and compare
 * what is decoded with what was sent, so a field lost on either side shows as a difference. The
 * refusals start from raw text. A refused request comes back with a reason in words, a refused
 * reply as an empty optional.
 */
#include "app/InstanceProtocol.h"

#include <gtest/gtest.h>

namespace lumbra {
namespace {

using Request = InstanceProtocol::Request;
using Reply = InstanceProtocol::Reply;
using Display = InstanceProtocol::Display;
using Command = Request::Command;

// The request read from \a line, for comparing; nothing when it is refused.
std::optional<Request> decoded(const QByteArray& line)
{
    const Result<Request> read = InstanceProtocol::decodeRequest(line);
    // The reason for a refusal is dropped here, so a failed comparison shows only that nothing was
    // read.
    return read ? std::optional<Request>(read.value()) : std::nullopt;
}

// The defaults are what decoding has to leave in the fields a command does not carry: a quit is
// compared with an empty name and zero numbers. The deadline is no parameter and keeps its own
// default; withDeadline sets it on a copy.
Request request(Command command, QString name = {}, std::int64_t width = 0, std::int64_t height = 0,
                double rate = 0)
{
    return Request{command, std::move(name), width, height, rate};
}

Request withDeadline(Request request, std::int64_t deadline)
{
    request.deadline = deadline;
    return request;
}

TEST(InstanceProtocol, EveryRequestReadsBackAsItWasWritten)
{
    // The samples sit at the edges of the format: a deadline of 0, one of about 231 days that no
    // 32-bit integer holds, a fractional rate, and a name with a quote, a backslash, a line break
    // and a character outside the 16-bit range.
    const Request requests[] = {
        withDeadline(request(Command::Add, QStringLiteral("Studio"), 1920, 1080, 60), 0),
        // Months after the boot, in milliseconds: beyond what a display's numbers may be.
        withDeadline(request(Command::List), 20'000'000'000),
        request(Command::Show),
        request(Command::ResetPreviews),
        request(Command::List),
        request(Command::Add, QStringLiteral("Studio"), 1920, 1080, 59.94),
        request(Command::Add, QString::fromUtf8("\"Q\\\n\u00e9\U0001F600"), 320, 240, 1),
        request(Command::Remove, QStringLiteral("Studio")),
        request(Command::Quit),
    };
    for (const Request& sent : requests) {
        const QByteArray line = InstanceProtocol::encode(sent);
        SCOPED_TRACE(line.toStdString());
        EXPECT_TRUE(line.endsWith('\n'));
        // With the line ending in a newline, a count of one means the line break inside a name was
        // escaped; a raw one would cut the request in two.
        EXPECT_EQ(line.count('\n'), 1);
        EXPECT_LE(line.size(), InstanceProtocol::maximumRequestSize);
        const Result<Request> read = InstanceProtocol::decodeRequest(line);
        // Asserted, not just expected, because the next line takes a value that a refused request
        // does not have.
        ASSERT_TRUE(read) << read.reason().toStdString();
        EXPECT_EQ(read.value(), sent);
    }
}

TEST(InstanceProtocol, ReadsTheWrittenFormAndLeavesUnknownFieldsAlone)
{
    EXPECT_EQ(
        decoded(R"({"v":1,"command":"add","name":"Desk","width":1280,"height":720,"rate":60,"later":[1]})"),
        request(Command::Add, QStringLiteral("Desk"), 1280, 720, 60));
    // The order of the keys does not matter, 1.0 counts as version 1, and the closing newline may
    // be there or, as above, be missing.
    EXPECT_EQ(decoded(R"({"command":"quit","v":1.0})"
                      "\n"),
              request(Command::Quit));
}

TEST(InstanceProtocol, RefusesWhatIsNoRequestOfThisVersionInWords)
{
    // Most lines break a single rule, so that no other check can refuse them first. Numbers in
    // quotes are not converted, command names are case-sensitive, and 1e300 has to be refused
    // before it is turned into a 64-bit integer, which cannot hold it.
    const char* const lines[] = {
        "",
        "\n",
        "show",
        "hello\n",
        "[1]",
        "\"list\"",
        "{",
        "{}",
        R"({"command":"list"})",
        R"({"v":2,"command":"list"})",
        R"({"v":0,"command":"list"})",
        R"({"v":"1","command":"list"})",
        R"({"v":1})",
        R"({"v":1,"command":"fly"})",
        R"({"v":1,"command":"LIST"})",
        R"({"v":1,"command":1})",
        R"({"v":1,"command":"remove"})",
        R"({"v":1,"command":"remove","name":7})",
        R"({"v":1,"command":"add","width":1920,"height":1080,"rate":60})",
        R"({"v":1,"command":"add","name":"A","height":1080,"rate":60})",
        R"({"v":1,"command":"add","name":"A","width":0,"height":1080,"rate":60})",
        R"({"v":1,"command":"add","name":"A","width":-5,"height":3,"rate":60})",
        R"({"v":1,"command":"add","name":"A","width":1920.5,"height":1080,"rate":60})",
        R"({"v":1,"command":"add","name":"A","width":"1920","height":1080,"rate":60})",
        R"({"v":1,"command":"add","name":"A","width":1e300,"height":1080,"rate":60})",
        R"({"v":1,"command":"add","name":"A","width":1920,"height":1080})",
        R"({"v":1,"command":"add","name":"A","width":1920,"height":1080,"rate":0})",
        R"({"v":1,"command":"add","name":"A","width":1920,"height":1080,"rate":-60})",
        R"({"v":1,"command":"list","deadline":-1})",
        R"({"v":1,"command":"list","deadline":12.5})",
        R"({"v":1,"command":"list","deadline":"12"})",
        R"({"v":1,"command":"list","deadline":null})",
        // Two requests on one connection's line are none.
        "{\"v\":1,\"command\":\"list\"}\n{\"v\":1,\"command\":\"quit\"}\n",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        const Result<Request> read = InstanceProtocol::decodeRequest(line);
        EXPECT_FALSE(read);
        // A failed EXPECT_FALSE does not end the test, so the reason is read only where there is
        // one.
        if (!read) {
            EXPECT_FALSE(read.reason().isEmpty());
        }
    }
}

TEST(InstanceProtocol, EveryReplyReadsBackAsItWasWritten)
{
    const Display live{QStringLiteral("A3CADFD4-1FE8-46A4-AC17-AD6FF6C0876F"),
                       QStringLiteral("Studio"),
                       1280,
                       720,
                       59.94,
                       true,
                       {},
                       QStringLiteral("Studio (2)"),
                       QPoint(-1920, 0)};
    // Fills the field that live leaves empty and leaves empty the last two that live fills, so
    // each is read back both ways.
    const Display kept{QStringLiteral("id"),
                       QStringLiteral("Wall"),
                       8192,
                       8192,
                       60,
                       false,
                       QStringLiteral("Too large."),
                       {},
                       {}};
    Reply listed;
    listed.displays = {live, kept};
    Reply empty;
    // Makes the list present but empty, which must stay distinct from Reply{}, where there is no
    // list at all.
    empty.displays.emplace();
    Reply added;
    added.display = live;
    Reply refused = Reply::failure(QStringLiteral("“Wall” is listed, but not live."));
    refused.display = kept;
    Reply ending;
    ending.pid = 4194304;
    Reply there = added;
    there.existed = true;
    for (const Reply& sent : {Reply{}, Reply::failure(QStringLiteral("No display is called “X”.")), listed,
                              empty, added, refused, ending, there}) {
        const QByteArray line = InstanceProtocol::encode(sent);
        SCOPED_TRACE(line.toStdString());
        EXPECT_EQ(line.count('\n'), 1);
        EXPECT_EQ(InstanceProtocol::decodeReply(line), sent);
    }
    // A list with nothing in it still says so.
    EXPECT_TRUE(InstanceProtocol::encode(empty).contains("\"displays\":[]"));
}

TEST(InstanceProtocol, RefusesWhatIsNoReplyOfThisVersion)
{
    // A failure without its reason is refused, as is a position with x but no y, and 1 does not
    // pass for true.
    const char* const lines[] = {
        "ok\n",
        "{}",
        R"({"v":1})",
        R"({"v":2,"ok":true})",
        R"({"v":1,"ok":"yes"})",
        R"({"v":1,"ok":false})",
        R"({"v":1,"ok":true,"displays":{}})",
        R"({"v":1,"ok":true,"displays":[{"name":"A"}]})",
        R"({"v":1,"ok":true,"display":{"name":"A","width":1,"height":1,"rate":60,"live":true,"x":0}})",
        R"({"v":1,"ok":true,"pid":-1})",
        R"({"v":1,"ok":true,"existed":1})",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        EXPECT_EQ(InstanceProtocol::decodeReply(line), std::nullopt);
    }
}

} // namespace
} // namespace lumbra
