#pragma once

#include "app/InstanceProtocol.h"
#include "model/Result.h"
#include "platform/Backend.h"

#include <optional>

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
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
        List,          ///< tell the running program's displays, then end
        Add,           ///< a new display in the running program, which starts when none runs
        Remove,        ///< remove a display of the running program, then end
        Quit,          ///< end the running program, then end
        Help,
        Version,
    };

    /// The rate of a display added without one, in hertz.
    static constexpr double defaultRate = 60;

    /// Reads \a arguments (the program's name first) without acting on them. Fails, saying why,
    /// when they are not all the program's own: a mistake, or Qt's options, which only the
    /// application object takes away.
    static Result<CommandLine> read(const QStringList& arguments);

    /// Why \a arguments, as the system gave them (the program's name first, which is not read),
    /// cannot be taken as text, as one line; nothing when they can. One that is not valid UTF-8
    /// would reach the program changed, its broken bytes as "\uFFFD", and a display's name with it.
    static std::optional<QString> notText(const QList<QByteArray>& arguments);

    /// The status a program ends with when its command line is wrong, as GNU programs do; a
    /// failure of what it was asked to do ends it with 1.
    static constexpr int usageErrorStatus = 2;

    /// Prints \a problem with a command line and the hint where its usage is told, both to stderr.
    static void printUsageError(const QString& problem);

    /// Reads the arguments \a app left. Help and the version are printed and end the program, as
    /// usual for command-line programs; a mistake is printed with the usage hint and gives nothing,
    /// and the program then ends with usageErrorStatus.
    static std::optional<CommandLine> process(const QCoreApplication& app);

    Command command() const { return m_command; }
    /// The backend that --backend forces; nothing leaves the choice to the session.
    std::optional<Backend> backend() const { return m_backend; }
    /// Whether the running program's answer is printed as it came, in JSON.
    bool printsJson() const { return m_json; }
    /// Whether the program starts without showing its main window (--hidden).
    bool startsHidden() const { return m_hidden; }
    /// What the running program is asked; for Run a request to bring its window up.
    const InstanceProtocol::Request& request() const { return m_request; }
    /// False for the commands that only print or hand over: they need no display.
    bool showsWindows() const { return m_command == Command::Run || m_command == Command::Add; }

private:
    // The parser's result as a command line, or why it refuses the values.
    static Result<CommandLine> fromParser(const QCommandLineParser& parser);

    Command m_command = Command::Run;
    std::optional<Backend> m_backend;
    bool m_json = false;
    bool m_hidden = false;
    InstanceProtocol::Request m_request;
};

} // namespace lumbra
