/*
 * Puts requests to InstanceCommands as if another process had sent them, and checks the reply
 * together with what the DisplayManager lists and, in some tests, what is stored or was made by
 * the service. Each test calls makeRestored() first and then goes through answer(), which makes
 * the commands object at the first request and keeps it for the rest of the test. A refused
 * request must leave the list as it was.
 */
#include "app/InstanceCommands.h"

#include "DisplayManagerFixture.h"

#include <gtest/gtest.h>

namespace lumbra::test {
namespace {

using Request = InstanceProtocol::Request;
using Command = Request::Command;

Request add(QString name, std::int64_t width = 1280, std::int64_t height = 720, double rate = 60)
{
    return Request{Command::Add, std::move(name), width, height, rate};
}

Request remove(QString name)
{
    return Request{Command::Remove, std::move(name), 0, 0, 0};
}

class InstanceCommandsTest : public DisplayManagerTest {
protected:
    InstanceProtocol::Reply answer(const Request& request)
    {
        // Made only now because it takes a reference to *m_manager, which has to exist by then;
        // hence makeRestored() before the first answer. The callback only counts, so a quit
        // request does not end the test program.
        if (!m_commands)
            m_commands = std::make_unique<InstanceCommands>(*m_manager, [this] { ++m_quits; });
        return m_commands->answer(request);
    }

    std::unique_ptr<InstanceCommands> m_commands;
    int m_quits = 0;
};

TEST_F(InstanceCommandsTest, AddsListsAndRemovesAsTheWindowWould)
{
    makeRestored();
    // Set before anything is added: the entries under 100 are what the first display made is
    // expected to report as its server name and position.
    m_service->serverNames[100] = QStringLiteral("VIRTUAL-1");
    m_service->geometries[100] = QRect(1920, 0, 1280, 720);
    m_service->refuse = [](const DisplayDescriptor& d) { return d.name == u"Wall"; };

    // The padding around the name is dropped, and the rate of 59.94 has to come back as it was
    // given, not rounded to 60.
    const InstanceProtocol::Reply added = answer(add(QStringLiteral("  Studio "), 1280, 720, 59.94));
    ASSERT_TRUE(added.ok) << added.error.toStdString();
    ASSERT_TRUE(added.display);
    EXPECT_EQ(added.display->name, u"Studio");
    EXPECT_EQ(added.display->rate, 59.94);
    EXPECT_EQ(added.display->serverName, u"VIRTUAL-1");
    EXPECT_EQ(added.display->position, QPoint(1920, 0));

    // Refused by the server: not listed, as with the window's Add, and the reason told.
    const InstanceProtocol::Reply refused = answer(add(QStringLiteral("Wall"), 8192, 8192));
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.error.contains(u"Wall")) << refused.error.toStdString();
    EXPECT_FALSE(refused.display);
    ASSERT_TRUE(answer(add(QStringLiteral("Desk"), 1024, 768)).ok);

    const InstanceProtocol::Reply listed = answer(Request{Command::List, {}, 0, 0, 0});
    ASSERT_TRUE(listed.ok && listed.displays);
    ASSERT_EQ(listed.displays->size(), 2u);
    // The list gives the same description as the answer to the add did, in the order of adding.
    // Wall, refused in between, has left no gap and no entry.
    EXPECT_EQ((*listed.displays)[0], *added.display);
    EXPECT_EQ((*listed.displays)[1].name, u"Desk");
    ASSERT_EQ(storedDisplays().value_or(std::vector<DisplayConfig>{}).size(), 2u);

    EXPECT_TRUE(answer(remove(QStringLiteral("Studio"))).ok);
    EXPECT_EQ(m_manager->listedDisplays().size(), 1u);
    EXPECT_EQ(storedDisplays().value_or(std::vector<DisplayConfig>{}).size(), 1u);
    // Asked a second time, the removal fails and names the display, so a caller can tell a name
    // that is not there from a removal that worked.
    const InstanceProtocol::Reply again = answer(remove(QStringLiteral("Studio")));
    EXPECT_FALSE(again.ok);
    EXPECT_TRUE(again.error.contains(u"Studio")) << again.error.toStdString();
}

TEST_F(InstanceCommandsTest, ARemovalOfANameSeveralDisplaysHaveIsRefused)
{
    makeRestored();
    ASSERT_TRUE(answer(add(QStringLiteral("Desk"))).ok);
    ASSERT_TRUE(answer(add(QStringLiteral("Desk"), 1024, 768)).ok);

    // The name alone cannot tell the two apart, so neither is removed. They could both be added
    // because their sizes differ.
    const InstanceProtocol::Reply reply = answer(remove(QStringLiteral("Desk")));
    EXPECT_FALSE(reply.ok);
    EXPECT_FALSE(reply.error.isEmpty());
    EXPECT_EQ(m_manager->listedDisplays().size(), 2u);
}

// A script that asks again after an answer that came too late must not get a second display.
TEST_F(InstanceCommandsTest, AnAddOfADisplayThatIsThereAlreadyAddsNothingAndSaysSo)
{
    makeRestored();
    const InstanceProtocol::Reply first = answer(add(QStringLiteral("Studio")));
    ASSERT_TRUE(first.ok && first.display);
    EXPECT_FALSE(first.existed);

    struct Case {
        const char* what;
        Request request;
        bool existed;
    };
    // The cases build on each other, as each one that adds leaves its display for those after it.
    // A display counts as there already when name, width, height and rate all match; the name is
    // compared without padding and with composed and decomposed accents taken as equal. Displays
    // without a name never match, so the last case adds another one.
    const Case cases[] = {
        {"the same", add(QStringLiteral("Studio")), true},
        {"padded", add(QStringLiteral(" Studio\t")), true},
        {"decomposed", add(QStringLiteral("Cafe\u0301")), false},
        {"composed after decomposed", add(QString::fromUtf8("Caf\u00e9")), true},
        {"other width", add(QStringLiteral("Studio"), 1024), false},
        {"other height", add(QStringLiteral("Studio"), 1280, 1024), false},
        {"other rate", add(QStringLiteral("Studio"), 1280, 720, 30), false},
        {"no name", add(QString()), false},
        {"again no name", add(QString()), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = m_manager->listedDisplays().size();
        const InstanceProtocol::Reply reply = answer(c.request);
        ASSERT_TRUE(reply.ok) << reply.error.toStdString();
        EXPECT_EQ(reply.existed, c.existed);
        EXPECT_EQ(m_manager->listedDisplays().size(), before + (c.existed ? 0 : 1));
        EXPECT_TRUE(reply.display);
    }
    // The displays added in between do not change which one is found: it is still the first,
    // described as it was then.
    EXPECT_EQ(answer(add(QStringLiteral("Studio"))).display, first.display);
}

TEST_F(InstanceCommandsTest, ValuesOutsideTheLimitsAreRefusedAndAddNothing)
{
    makeRestored();
    const Request refused[] = {
        add(QStringLiteral("A"), DisplayManager::minimumWidth - 1, 720),
        add(QStringLiteral("A"), DisplayManager::maximumWidth + 1, 720),
        add(QStringLiteral("A"), 1280, DisplayManager::minimumHeight - 1),
        add(QStringLiteral("A"), 1280, DisplayManager::maximumHeight + 1),
        add(QStringLiteral("A"), 1280, 720, InstanceCommands::minimumRate / 2),
        add(QStringLiteral("A"), 1280, 720, InstanceCommands::maximumRate + 1),
    };
    for (const Request& request : refused) {
        // refusal() gives the verdict without carrying anything out, and answer() must come to the
        // same one.
        SCOPED_TRACE(request.width);
        EXPECT_TRUE(InstanceCommands::refusal(request));
        EXPECT_FALSE(answer(request).ok);
    }
    EXPECT_TRUE(m_manager->listedDisplays().empty());
    // The limits themselves are allowed: smallest width, greatest height and highest rate pass
    // together.
    EXPECT_FALSE(
        InstanceCommands::refusal(add(QStringLiteral("A"), DisplayManager::minimumWidth,
                                      DisplayManager::maximumHeight, InstanceCommands::maximumRate)));
}

// A name is taken exactly as sent, so one that is not valid Unicode is refused with the reason,
// before anything is made or saved; control and direction characters are a name's own.
TEST_F(InstanceCommandsTest, ANameThatIsNotValidUnicodeIsRefusedWithTheReason)
{
    makeRestored();
    // Raw strings, so the escapes reach the JSON decoder as written: a high surrogate with no low
    // one after it, and a low one with no high one before it. Decoding lets them through, and it
    // is answer() that refuses them.
    for (const char* line :
         {R"({"v":1,"command":"add","name":"\ud800x","width":1280,"height":720,"rate":60})",
          R"({"v":1,"command":"remove","name":"x\udc00"})"}) {
        SCOPED_TRACE(line);
        const Result<Request> request = InstanceProtocol::decodeRequest(line);
        ASSERT_TRUE(request) << request.reason().toStdString();
        const InstanceProtocol::Reply reply = answer(request.value());
        EXPECT_FALSE(reply.ok);
        EXPECT_TRUE(reply.error.startsWith(u"The name is not valid Unicode")) << reply.error.toStdString();
        // The answer itself is valid text.
        EXPECT_EQ(InstanceProtocol::decodeReply(InstanceProtocol::encode(reply)), reply);
    }
    EXPECT_TRUE(m_manager->listedDisplays().empty());
    EXPECT_TRUE(m_service->created.empty());
    EXPECT_EQ(storedDisplays().value_or(std::vector<DisplayConfig>{}).size(), 0u);

    // Five characters, among them a null and a right-to-left override. All five must be in the
    // stored name, so nothing may cut it at the null.
    const QString typed = QStringLiteral("a") + QChar(0) + QStringLiteral("b\u202Ec");
    ASSERT_TRUE(answer(add(typed)).ok);
    const std::optional<std::vector<DisplayConfig>> stored = storedDisplays();
    ASSERT_TRUE(stored && stored->size() == 1u);
    EXPECT_EQ(stored->front().name, typed);
}

TEST_F(InstanceCommandsTest, QuitAnswersWithTheProcessThatEnds)
{
    makeRestored();
    const InstanceProtocol::Reply reply = answer(Request{Command::Quit, {}, 0, 0, 0});
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.pid, QCoreApplication::applicationPid());
    EXPECT_EQ(m_quits, 1);
}

} // namespace
} // namespace lumbra::test
