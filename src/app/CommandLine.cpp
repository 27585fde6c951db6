#include "app/CommandLine.h"

#include <cstdio>

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace lumbra {

namespace {

const QString backendOption = QStringLiteral("backend");
const QString resetPreviewsOption = QStringLiteral("reset-previews");

// One parser for both reads, so the early look and the real one know the same options.
void addOptions(QCommandLineParser& parser)
{
    parser.setApplicationDescription(
        QCoreApplication::translate("CommandLine", "Virtual displays with live previews."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(QCommandLineOption(
        backendOption,
        QCoreApplication::translate("CommandLine",
                                    "Make the displays with <backend> (x11 or gnome) instead of the one the "
                                    "session calls for."),
        QStringLiteral("backend")));
    parser.addOption(QCommandLineOption(
        resetPreviewsOption,
        QCoreApplication::translate(
            "CommandLine", "Ask the running Lumbra to put every preview back in its place, then end.")));
}

} // namespace

std::optional<CommandLine> CommandLine::fromParser(const QCommandLineParser& parser, QString& error)
{
    CommandLine commandLine;
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")))
        commandLine.m_command = Command::Help;
    else if (parser.isSet(QStringLiteral("version")))
        commandLine.m_command = Command::Version;
    else if (parser.isSet(resetPreviewsOption))
        commandLine.m_command = Command::ResetPreviews;
    if (parser.isSet(backendOption)) {
        const QString name = parser.value(backendOption);
        if (name == u"x11") {
            commandLine.m_backend = Backend::X11;
        } else if (name == u"gnome") {
            commandLine.m_backend = Backend::Gnome;
        } else {
            error = tr("Unknown backend “%1”: use x11 or gnome.").arg(name);
            return std::nullopt;
        }
    }
    return commandLine;
}

std::optional<CommandLine> CommandLine::read(const QStringList& arguments)
{
    QCommandLineParser parser;
    addOptions(parser);
    QString error;
    if (!parser.parse(arguments))
        return std::nullopt;
    return fromParser(parser, error);
}

std::optional<CommandLine> CommandLine::process(const QCoreApplication& app)
{
    QCommandLineParser parser;
    addOptions(parser);
    parser.process(app);
    QString error;
    std::optional<CommandLine> commandLine = fromParser(parser, error);
    if (!commandLine)
        std::fprintf(stderr, "%s\n", qPrintable(error));
    return commandLine;
}

} // namespace lumbra
