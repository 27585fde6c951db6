#pragma once

#include "platform/Backend.h"

#include <optional>

#include <QCoreApplication>
#include <QStringList>

class QCommandLineParser;

namespace lumbra {

/// What the program is asked to do on its command line.
class CommandLine final {
    Q_DECLARE_TR_FUNCTIONS(CommandLine)

public:
    enum class Command {
        Run,           ///< the program itself, with its windows
        ResetPreviews, ///< ask the running program to reset its previews, then end
        Help,
        Version,
    };

    /// Reads \a arguments (the program's name first) without acting on them. Nothing when they
    /// are not all the program's own: a mistake, or Qt's options, which only the application
    /// object takes away.
    static std::optional<CommandLine> read(const QStringList& arguments);

    /// Reads the arguments \a app left. Help and the version are printed and end the program, as
    /// usual for command-line programs; a mistake is printed and gives nothing, and the program
    /// then ends with status 1.
    static std::optional<CommandLine> process(const QCoreApplication& app);

    Command command() const { return m_command; }
    /// The backend that --backend forces; nothing leaves the choice to the session.
    std::optional<Backend> backend() const { return m_backend; }
    /// False for the commands that only print or hand over: they need no display.
    bool showsWindows() const { return m_command == Command::Run; }

private:
    // The parser's result as a command line; nothing and \a error set for a --backend it does not
    // know.
    static std::optional<CommandLine> fromParser(const QCommandLineParser& parser, QString& error);

    Command m_command = Command::Run;
    std::optional<Backend> m_backend;
};

} // namespace lumbra
