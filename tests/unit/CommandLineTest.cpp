/*
 * Follows the program's arguments from raw bytes to a request. notText() looks at the undecoded
 * bytes and names the first argument that is not UTF-8; read() turns decoded text into a command
 * with its options, or into a reason for refusing it; request() turns that command into what the
 * running program is sent. The bytes need their check before decoding, since afterwards a broken
 * byte looks like a typed replacement character.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace lumbra {
namespace {

using Command = CommandLine::Command;
using Wire = InstanceProtocol::Request::Command;

// A name is taken as typed: arguments that are not valid UTF-8 would be read with "\uFFFD" for
// their broken bytes, so they are refused; the program's own path is not read.
TEST(CommandLine, ArgumentsThatAreNotValidUtf8AreRefused)
{
    struct Case {
        QList<QByteArray> arguments;
        // Empty when all the arguments can be read; otherwise the full message, in which the
        // broken bytes appear as replacement characters.
        std::optional<QString> problem;
    };
    // The third case types U+FFFD itself, in valid UTF-8, and passes, so searching the decoded
    // text for that character would not do. In the last one, the bytes ED A0 80 would encode a
    // surrogate, which UTF-8 does not allow, and each of the three is replaced on its own. The
    // second has its bad byte in the program's path, which is skipped.
    const Case cases[] = {
        {{"lumbra", "--add", "B\xc3\xbcro", "1280x720"}, std::nullopt},
        {{"/opt/l\xfcmbra", "--list"}, std::nullopt},
        {{"lumbra", "--add", "\xef\xbf\xbd typed", "1280x720"}, std::nullopt},
        {{"lumbra", "--add", "B\xfcro", "1280x720"},
         QStringLiteral("The argument “B\uFFFDro” is not valid UTF-8 text; it would be read changed.")},
        {{"lumbra", "--remove", "x\xed\xa0\x80"},
         QStringLiteral(
             "The argument “x\uFFFD\uFFFD\uFFFD” is not valid UTF-8 text; it would be read changed.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(CommandLine::notText(c.arguments), c.problem);
    }
}

TEST(CommandLine, ReadsTheProgramsOwnArgumentsAndNothingElse)
{
    // Where command is empty the arguments must be refused, and the other fields are not compared.
    // An empty backend means that none was named on the command line.
    struct Case {
        QStringList arguments;
        std::optional<Command> command; // nothing: not read
        std::optional<Backend> backend;
        bool showsWindows;
        bool json = false;
    };
    // Options may stand in any order, as "--json --quit" shows, and backend names are matched in
    // lower case only. A start and --add may show windows; the other commands merely ask or answer
    // something and show none.
    const Case cases[] = {
        {{}, Command::Run, std::nullopt, true},
        {{"--backend", "gnome"}, Command::Run, Backend::Gnome, true},
        {{"--backend=x11"}, Command::Run, Backend::X11, true},
        {{"--reset-previews"}, Command::ResetPreviews, std::nullopt, false},
        {{"--reset-previews", "--backend", "x11"}, Command::ResetPreviews, Backend::X11, false},
        {{"--list"}, Command::List, std::nullopt, false},
        {{"--list", "--json"}, Command::List, std::nullopt, false, true},
        {{"--json", "--quit"}, Command::Quit, std::nullopt, false, true},
        {{"--remove", "Studio"}, Command::Remove, std::nullopt, false},
        {{"--quit"}, Command::Quit, std::nullopt, false},
        {{"--add", "Studio", "1280x720"}, Command::Add, std::nullopt, true},
        {{"--add", "Studio", "1280x720", "--backend", "x11"}, Command::Add, Backend::X11, true},
        {{"--help"}, Command::Help, std::nullopt, false},
        {{"-h"}, Command::Help, std::nullopt, false},
        {{"--version"}, Command::Version, std::nullopt, false},
        // Help wins over what it would explain.
        {{"--list", "--quit", "--help"}, Command::Help, std::nullopt, false},
        {{"--backend", "wayland"}, std::nullopt, std::nullopt, true},
        {{"--backend", "GNOME"}, std::nullopt, std::nullopt, true},
        {{"--backend"}, std::nullopt, std::nullopt, true},
        {{"--reset"}, std::nullopt, std::nullopt, true},
        {{"--remove"}, std::nullopt, std::nullopt, true},
        {{"--add", "Studio"}, std::nullopt, std::nullopt, true},
        {{"--add"}, std::nullopt, std::nullopt, true},
        {{"--add", "Studio", "1280x720", "800x600"}, std::nullopt, std::nullopt, true},
        // One command at a time.
        {{"--list", "--quit"}, std::nullopt, std::nullopt, true},
        {{"--add", "A", "1280x720", "--remove", "A"}, std::nullopt, std::nullopt, true},
        {{"--reset-previews", "--list"}, std::nullopt, std::nullopt, true},
        // --json says how to print an answer; a plain start has none.
        {{"--json"}, std::nullopt, std::nullopt, true},
        // --hidden is for a start of the program itself.
        {{"--hidden"}, Command::Run, std::nullopt, true},
        {{"--hidden", "--list"}, std::nullopt, std::nullopt, true},
        {{"--hidden", "--add", "A", "1280x720"}, std::nullopt, std::nullopt, true},
        {{"stray"}, std::nullopt, std::nullopt, true},
        {{"--list", "stray"}, std::nullopt, std::nullopt, true},
        // Qt's own options are the application object's to take away first.
        {{"-platform", "xcb", "--reset-previews"}, std::nullopt, std::nullopt, true},
    };
    for (const Case& c : cases) {
        const QStringList arguments = QStringList{QStringLiteral("lumbra")} + c.arguments;
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const Result<CommandLine> read = CommandLine::read(arguments);
        // An ASSERT, since the lines below take the value or the reason according to this outcome;
        // a mismatch ends the whole test and not just this case.
        ASSERT_EQ(bool(read), c.command.has_value());
        if (!read) {
            // A refusal has to say why, as the reason is all the user could be shown.
            EXPECT_FALSE(read.reason().isEmpty());
            continue;
        }
        EXPECT_EQ(read.value().command(), *c.command);
        EXPECT_EQ(read.value().backend(), c.backend);
        EXPECT_EQ(read.value().showsWindows(), c.showsWindows);
        EXPECT_EQ(read.value().printsJson(), c.json);
    }
}

TEST(CommandLine, CommandsBecomeTheRequestsTheRunningProgramTakes)
{
    using Request = InstanceProtocol::Request;
    // The request lists command, name, width, height and refresh rate. Commands without a size
    // carry zeros, so a stray number left in one would fail the comparison.
    struct Case {
        QStringList arguments;
        Request request;
    };
    // A size without "@" gets 60 as its rate. The size is a plain argument and may come before
    // --add, as in the "Desk" case. "--remove=" has a value, if an empty one, and is passed on,
    // whereas "--remove" with nothing after it is refused in the table above.
    const Case cases[] = {
        {{}, Request{Wire::Show, {}, 0, 0, 0}},
        {{"--reset-previews"}, Request{Wire::ResetPreviews, {}, 0, 0, 0}},
        {{"--list"}, Request{Wire::List, {}, 0, 0, 0}},
        {{"--quit"}, Request{Wire::Quit, {}, 0, 0, 0}},
        {{"--remove", "Desk (2)"}, Request{Wire::Remove, QStringLiteral("Desk (2)"), 0, 0, 0}},
        {{"--remove="}, Request{Wire::Remove, {}, 0, 0, 0}},
        {{"--add", "Studio", "1920x1080"}, Request{Wire::Add, QStringLiteral("Studio"), 1920, 1080, 60}},
        {{"--add=Studio", "1920x1080@59.94"},
         Request{Wire::Add, QStringLiteral("Studio"), 1920, 1080, 59.94}},
        {{"1280x720@30", "--add", "Desk"}, Request{Wire::Add, QStringLiteral("Desk"), 1280, 720, 30}},
        // As the window writes sizes.
        {{"--add", "Wall", QString::fromUtf8("2560\u00d71440@144")},
         Request{Wire::Add, QStringLiteral("Wall"), 2560, 1440, 144}},
        // Whatever the running program refuses is its to say, with its own limits.
        {{"--add", "Tiny", "1x1@0.5"}, Request{Wire::Add, QStringLiteral("Tiny"), 1, 1, 0.5}},
    };
    for (const Case& c : cases) {
        const QStringList arguments = QStringList{QStringLiteral("lumbra")} + c.arguments;
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const Result<CommandLine> read = CommandLine::read(arguments);
        ASSERT_TRUE(read) << read.reason().toStdString();
        EXPECT_EQ(read.value().request(), c.request);
    }
}

TEST(CommandLine, RefusesEverySizeThatIsNotWrittenExactly)
{
    // Near misses of the accepted form, whole numbers joined by "x" or "×" with an optional rate.
    // Leading zeros, signs, spaces, units and exponents are refused instead of being read
    // leniently. Decimals are limited: 59.94 is accepted above, 60.0001 is not. The last but one
    // uses Arabic-Indic digits, which Unicode counts as digits, so a check by character class
    // alone would let them through.
    const char* const sizes[] = {
        "",
        "1920",
        "1920x",
        "x1080",
        "0x1080",
        "1920x0",
        "01920x1080",
        "1920X1080",
        "1920*1080",
        "1920 x 1080",
        " 1920x1080",
        "1920x1080 ",
        "1920x1080@",
        "1920x1080@0",
        "1920x1080@-60",
        "1920x1080@60Hz",
        "1920x1080@6e1",
        "1920x1080@.5",
        "1920x1080@60.",
        "1920x1080@60.0001",
        "1920x1080@60@60",
        "1920.5x1080",
        "+1920x1080",
        "1920x1080x32",
        "9999999x1080",
        "\u0661\u0669x1080",
        "1920\u00d7\u00d71080",
    };
    for (const char* size : sizes) {
        SCOPED_TRACE(size);
        // Decoded as UTF-8 because two of the sizes hold characters outside ASCII; read as Latin-1
        // they would turn into other text and no longer test what they are meant to.
        const Result<CommandLine> read = CommandLine::read({QStringLiteral("lumbra"), QStringLiteral("--add"),
                                                            QStringLiteral("A"), QString::fromUtf8(size)});
        EXPECT_FALSE(read);
        // Guards the reason, which exists only for a refusal. With EXPECT above instead of ASSERT,
        // a size that is wrongly accepted does not keep the rest of the list from being tried.
        if (!read) {
            EXPECT_FALSE(read.reason().isEmpty());
        }
    }
    // A leading dash makes it options to the parser, which it does not know.
    EXPECT_FALSE(CommandLine::read(
        {QStringLiteral("lumbra"), QStringLiteral("--add"), QStringLiteral("A"), QStringLiteral("-5x3")}));
}

} // namespace
} // namespace lumbra
