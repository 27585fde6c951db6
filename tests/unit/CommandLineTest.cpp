#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace lumbra {
namespace {

TEST(CommandLine, ReadsTheProgramsOwnArgumentsAndNothingElse)
{
    using Command = CommandLine::Command;
    struct Case {
        QStringList arguments;
        std::optional<Command> command; // nothing: not read
        std::optional<Backend> backend;
        bool showsWindows;
    };
    const Case cases[] = {
        {{}, Command::Run, std::nullopt, true},
        {{"--backend", "gnome"}, Command::Run, Backend::Gnome, true},
        {{"--backend=x11"}, Command::Run, Backend::X11, true},
        {{"--reset-previews"}, Command::ResetPreviews, std::nullopt, false},
        {{"--reset-previews", "--backend", "x11"}, Command::ResetPreviews, Backend::X11, false},
        {{"--help"}, Command::Help, std::nullopt, false},
        {{"-h"}, Command::Help, std::nullopt, false},
        {{"--version"}, Command::Version, std::nullopt, false},
        {{"--backend", "wayland"}, std::nullopt, std::nullopt, true},
        {{"--backend", "GNOME"}, std::nullopt, std::nullopt, true},
        {{"--backend"}, std::nullopt, std::nullopt, true},
        {{"--reset"}, std::nullopt, std::nullopt, true},
        // Qt's own options are the application object's to take away first.
        {{"-platform", "xcb", "--reset-previews"}, std::nullopt, std::nullopt, true},
    };
    for (const Case& c : cases) {
        const QStringList arguments = QStringList{QStringLiteral("lumbra")} + c.arguments;
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const std::optional<CommandLine> read = CommandLine::read(arguments);
        ASSERT_EQ(read.has_value(), c.command.has_value());
        if (!read)
            continue;
        EXPECT_EQ(read->command(), *c.command);
        EXPECT_EQ(read->backend(), c.backend);
        EXPECT_EQ(read->showsWindows(), c.showsWindows);
    }
}

} // namespace
} // namespace lumbra
