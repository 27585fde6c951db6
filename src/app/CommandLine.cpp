/*
 * Turns the program's arguments into a CommandLine value, or into a worded refusal. Both read()
 * and process() fill a parser through addOptions() and end in fromParser(), which holds the rules
 * on which options go together and builds the request for the running program. They differ in how
 * they finish: read() hands the failure back, while process() prints it to stderr and lets Qt end
 * the program for help and version. notText() stands apart and looks at the raw bytes of the
 * arguments. Only the form of a size is judged here; its range is checked where the request is
 * carried out.
 */
#include "app/CommandLine.h"

#include <cstdio>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QRegularExpression>
#include <QStringDecoder>

namespace lumbra {

namespace {

// Shared by addOptions() and fromParser(). The parser answers an option name it was not given with
// a warning and "not set", so a name spelled differently in the two places would make that option
// do nothing.
const QString backendOption = QStringLiteral("backend");
const QString resetPreviewsOption = QStringLiteral("reset-previews");
const QString listOption = QStringLiteral("list");
const QString jsonOption = QStringLiteral("json");
const QString addOption = QStringLiteral("add");
const QString removeOption = QStringLiteral("remove");
const QString quitOption = QStringLiteral("quit");
const QString hiddenOption = QStringLiteral("hidden");

// One parser for both reads, so the early look and the real one know the same options.
void addOptions(QCommandLineParser& parser)
{
    parser.setApplicationDescription(
        QCoreApplication::translate("CommandLine", "Virtual displays with live previews."));
    parser.addHelpOption();
    parser.addVersionOption();
    // The value name passed last is what makes the parser demand a value; options without one are
    // plain flags. The parser takes any text as the value, so fromParser() compares it with the
    // known names.
    parser.addOption(QCommandLineOption(
        backendOption,
        QCoreApplication::translate(
            "CommandLine", "Make the displays with <backend> (x11, gnome or sway) instead of the one the "
                           "session calls for."),
        QStringLiteral("backend")));
    parser.addOption(QCommandLineOption(
        resetPreviewsOption,
        QCoreApplication::translate(
            "CommandLine", "Ask the running Lumbra to put every preview back in its place, then end.")));
    parser.addOption(QCommandLineOption(
        listOption, QCoreApplication::translate(
                        "CommandLine", "Print the running Lumbra's displays, each with its size, rate and "
                                       "place, and why it is not live when it is not.")));
    parser.addOption(QCommandLineOption(
        jsonOption, QCoreApplication::translate(
                        "CommandLine", "With --list, --add, --remove, --quit or --reset-previews: print the "
                                       "running Lumbra's answer as one line of JSON.")));
    // Takes only the name as its value. In "--add Studio 1920x1080@60" the size stays behind as a
    // positional argument, which fromParser() picks up.
    parser.addOption(QCommandLineOption(
        addOption,
        QCoreApplication::translate("CommandLine",
                                    "Add the display <name> of the size WIDTHxHEIGHT or WIDTHxHEIGHT@RATE "
                                    "given after it (rate in hertz, 60 unless given). Starts Lumbra when it "
                                    "does not run."),
        QStringLiteral("name")));
    parser.addOption(QCommandLineOption(
        removeOption,
        QCoreApplication::translate("CommandLine",
                                    "Remove the running Lumbra's display called <name>; refused when several "
                                    "are called so."),
        QStringLiteral("name")));
    parser.addOption(QCommandLineOption(
        quitOption,
        QCoreApplication::translate(
            "CommandLine", "End the running Lumbra and its displays, as its Quit does, and wait until "
                           "it has ended.")));
    parser.addOption(QCommandLineOption(
        hiddenOption, QCoreApplication::translate(
                          "CommandLine", "Start with the displays and their previews but without the main "
                                         "window, as at login; the tray icon or another start shows it.")));
    // Serves the help text only: the parser does not enforce the number of positional arguments,
    // so fromParser() counts them.
    parser.addPositionalArgument(
        QStringLiteral("size"),
        QCoreApplication::translate("CommandLine",
                                    "With --add: WIDTHxHEIGHT or WIDTHxHEIGHT@RATE, as 1920x1080@60."),
        QStringLiteral("[size]"));
}

// A size as typed, before any range check; the rate keeps its default when the text gives none.
struct Size {
    std::int64_t width = 0;
    std::int64_t height = 0;
    double rate = CommandLine::defaultRate;
};

// "1920x1080" or "1920x1080@59.94", the sign also as '×' as the window writes sizes; whole
// numbers without leading zeros, nothing else around them.
std::optional<Size> sizeIn(const QString& text)
{
    // At most six digits a side, so the conversions to integers below cannot overflow. The rate is
    // optional as a whole: "1920x1080@" does not match, and neither does "1920x1080@60.", as a dot
    // needs a digit after it.
    static const QRegularExpression pattern(
        QStringLiteral("^([1-9][0-9]{0,5})[x\u00d7]([1-9][0-9]{0,5})(?:@([0-9]{1,4}(?:\\.[0-9]{1,3})?))?$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    Size size;
    size.width = match.captured(1).toLongLong();
    size.height = match.captured(2).toLongLong();
    if (match.hasCaptured(3)) {
        size.rate = match.captured(3).toDouble();
        // The pattern lets "0" and "0.000" through as rates; they are refused here.
        if (!(size.rate > 0))
            return std::nullopt;
    }
    return size;
}

} // namespace

// The order of the checks decides which answer a mixed command line gets: help and version first,
// then clashing commands, then the positional arguments, and last the options that modify a
// command.
Result<CommandLine> CommandLine::fromParser(const QCommandLineParser& parser)
{
    CommandLine commandLine;
    const QString commandOptions[] = {resetPreviewsOption, listOption, addOption, removeOption, quitOption};
    int commands = 0;
    // Counts options, not how often each is given: "--add A --add B" counts as one command, and
    // value() then returns the last name, B.
    for (const QString& option : commandOptions)
        commands += parser.isSet(option) ? 1 : 0;

    // Comes before the consistency checks, so "--list --quit --help" still gives help rather than
    // an error. This matters to read(); in process() Qt has already ended the program for these
    // options.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        commandLine.m_command = Command::Help;
        return Result<CommandLine>::done(std::move(commandLine));
    }
    if (parser.isSet(QStringLiteral("version"))) {
        commandLine.m_command = Command::Version;
        return Result<CommandLine>::done(std::move(commandLine));
    }
    if (commands > 1) {
        return Result<CommandLine>::failed(
            tr("Use only one of --list, --add, --remove, --quit and --reset-previews at a time."));
    }
    using Wire = InstanceProtocol::Request::Command;
    // At most one of these is set by now, so the order of the branches does not matter. Each sets
    // the command for this process together with the one sent to the running program, and the two
    // must agree. With none set, the defaults stay: Run, and the request's own default command.
    if (parser.isSet(resetPreviewsOption)) {
        commandLine.m_command = Command::ResetPreviews;
        commandLine.m_request.command = Wire::ResetPreviews;
    } else if (parser.isSet(listOption)) {
        commandLine.m_command = Command::List;
        commandLine.m_request.command = Wire::List;
    } else if (parser.isSet(addOption)) {
        commandLine.m_command = Command::Add;
        commandLine.m_request.command = Wire::Add;
        commandLine.m_request.name = parser.value(addOption);
    } else if (parser.isSet(removeOption)) {
        commandLine.m_command = Command::Remove;
        commandLine.m_request.command = Wire::Remove;
        commandLine.m_request.name = parser.value(removeOption);
    } else if (parser.isSet(quitOption)) {
        commandLine.m_command = Command::Quit;
        commandLine.m_request.command = Wire::Quit;
    }

    const QStringList positional = parser.positionalArguments();
    if (commandLine.m_command == Command::Add) {
        // Catches a name with a space left unquoted: "--add My Studio 1920x1080" takes "My" as the
        // name and leaves two positional arguments.
        if (positional.size() != 1) {
            return Result<CommandLine>::failed(
                tr("--add needs the name and then the size, as: --add Studio 1920x1080@60"));
        }
        const std::optional<Size> size = sizeIn(positional.front());
        if (!size) {
            return Result<CommandLine>::failed(
                tr("“%1” is no size: write WIDTHxHEIGHT or WIDTHxHEIGHT@RATE, as 1920x1080 or "
                   "1920x1080@59.94.")
                    .arg(positional.front()));
        }
        // Well formed but not yet in range: 999999x1 gets this far, and
        // InstanceCommands::refusal() judges it against the limits.
        commandLine.m_request.width = size->width;
        commandLine.m_request.height = size->height;
        commandLine.m_request.rate = size->rate;
    } else if (!positional.isEmpty()) {
        // Refusing leftovers also protects displays: "--remove My Studio" without quotes would
        // otherwise go on to remove one called "My".
        return Result<CommandLine>::failed(tr("Unexpected argument “%1”.").arg(positional.front()));
    }

    commandLine.m_json = parser.isSet(jsonOption);
    if (commandLine.m_json && commands == 0) {
        return Result<CommandLine>::failed(
            tr("--json goes with --list, --add, --remove, --quit or --reset-previews."));
    }
    commandLine.m_hidden = parser.isSet(hiddenOption);
    // Holds for --add as well, even though that can start the program.
    if (commandLine.m_hidden && commands != 0)
        return Result<CommandLine>::failed(tr("--hidden goes only with a start of Lumbra itself."));
    // Accepted beside any command. Names are compared with case, so "X11" is refused, and when the
    // option is repeated the last value counts.
    if (parser.isSet(backendOption)) {
        const QString name = parser.value(backendOption);
        if (name == u"x11") {
            commandLine.m_backend = Backend::X11;
        } else if (name == u"gnome") {
            commandLine.m_backend = Backend::Gnome;
        } else if (name == u"sway") {
            commandLine.m_backend = Backend::Sway;
        } else {
            return Result<CommandLine>::failed(tr("Unknown backend “%1”: use x11, gnome or sway.").arg(name));
        }
    }
    return Result<CommandLine>::done(std::move(commandLine));
}

std::optional<QString> CommandLine::notText(const QList<QByteArray>& arguments)
{
    // Starts at 1 to pass over the program's name, and stops at the first argument with an error,
    // so only that one is named.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        // As Qt decodes the arguments it hands on.
        QStringDecoder decoder(QStringDecoder::System);
        // Storing the result as a QString is what runs the decoder, so hasError() has to be asked
        // after this line. The decoder keeps state between calls, hence a new one for each
        // argument.
        const QString decoded = decoder(arguments.at(i));
        if (decoder.hasError())
            return tr("The argument “%1” is not valid UTF-8 text; it would be read changed.").arg(decoded);
    }
    return std::nullopt;
}

Result<CommandLine> CommandLine::read(const QStringList& arguments)
{
    QCommandLineParser parser;
    addOptions(parser);
    // Unlike the parser's process(), parse() neither prints nor exits, which lets this run before
    // there is an application object.
    if (!parser.parse(arguments))
        return Result<CommandLine>::failed(parser.errorText());
    return fromParser(parser);
}

std::optional<CommandLine> CommandLine::process(const QCoreApplication& app)
{
    QCommandLineParser parser;
    addOptions(parser);
    // Qt's own process() would end a wrong command line with status 1 and no hint.
    if (!parser.parse(app.arguments())) {
        printUsageError(parser.errorText());
        return std::nullopt;
    }
    // Parsed once more by process(), which prints help (with Qt's options for --help-all) and the
    // version and ends the program for them.
    parser.process(app);
    // Reached only when neither help nor version was asked for. What can still fail here are the
    // program's own rules, which Qt's parser does not know.
    Result<CommandLine> commandLine = fromParser(parser);
    if (!commandLine) {
        printUsageError(commandLine.reason());
        return std::nullopt;
    }
    return std::move(commandLine.value());
}

void CommandLine::printUsageError(const QString& problem)
{
    const QString hint = tr("Try “%1 --help” for more information.").arg(QStringLiteral("lumbra"));
    // The texts go in as arguments, not as the format, because a problem can quote what the user
    // typed, percent signs included. The temporary byte arrays live until the call has returned,
    // so their pointers stay valid for it.
    std::fprintf(stderr, "%s\n%s\n", problem.toLocal8Bit().constData(), hint.toLocal8Bit().constData());
}

} // namespace lumbra
