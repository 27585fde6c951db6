#include "app/AnswerText.h"
#include "app/CommandLine.h"
#include "app/DisplayServerCheck.h"
#include "app/InstanceCommands.h"
#include "app/InstanceHandOver.h"
#include "app/ProcessEnd.h"
#include "app/QtPlatformChoice.h"
#include "app/SingleInstance.h"
#include "app/TerminationSignals.h"
#include "manager/DisplayManager.h"
#include "manager/EmergencyHotKey.h"
#include "model/SettingsStore.h"
#include "platform/BackendChoice.h"
#include "platform/PlatformFactory.h"
#include "platform/QtScheduler.h"
#include "ui/AppCommands.h"
#include "ui/AppIcon.h"
#include "ui/ContentView.h"
#include "ui/FirstFrameScheduler.h"
#include "ui/MainWindow.h"
#include "ui/PermissionBanner.h"
#include "ui/StatusIcon.h"
#include "ui/Translations.h"

#include <cstdio>
#include <memory>

#include <QApplication>
#include <QPointer>

namespace {

QStringList rawArguments(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// The commands that only print or hand over need no display, so they get no widget application:
// one would fail without a display and cost a connection to it. Arguments only Qt knows are left
// to the widget application, which takes them away. Nothing when windows are wanted but Qt could
// not have a platform for them, which would abort the program; that is printed.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char* argv[])
{
    const QStringList arguments = rawArguments(argc, argv);
    const lumbra::Result<lumbra::CommandLine> early = lumbra::CommandLine::read(arguments);
    if (early && !early.value().showsWindows())
        return std::make_unique<QCoreApplication>(argc, argv);
    std::optional<QString> problem = lumbra::DisplayServerCheck::problem(arguments);
    // Qt's X11 platform aborts the program as well when its server takes no connection. The one that
    // asks stays open until Qt has its own: a server whose only client it was would reset between.
    std::shared_ptr<void> asked;
    if (!problem)
        problem = lumbra::DisplayServerCheck::unanswered(qgetenv("DISPLAY"), qgetenv("QT_QPA_PLATFORM"),
                                                         arguments, [&asked] {
                                                             asked = lumbra::PlatformFactory::holdXDisplay();
                                                             return asked != nullptr;
                                                         });
    if (problem) {
        // A mistake on the command line is told as such, by the parser of a plain application.
        if (!early)
            return std::make_unique<QCoreApplication>(argc, argv);
        std::fprintf(stderr, "%s\n", qPrintable(*problem));
        return nullptr;
    }
    auto app = std::make_unique<QApplication>(argc, argv);
    asked.reset();
    return app;
}

std::unique_ptr<lumbra::SingleInstance> makeSingleInstance()
{
    return std::make_unique<lumbra::SingleInstance>(lumbra::PlatformFactory::makeInstanceClaim(),
                                                    std::make_unique<lumbra::InstanceHandOver>());
}

// Why a running program could not be asked: it did not answer, or it runs for another user.
void printUnreachable(lumbra::SingleInstance::Outcome outcome, const lumbra::SingleInstance& instance)
{
    const QString text =
        outcome == lumbra::SingleInstance::Outcome::OtherUser
            ? QCoreApplication::translate("main",
                                          "Lumbra is already running on this display for another user "
                                          "(uid %1), so it cannot be asked from here.")
                  .arg(instance.otherUser().value_or(0))
            : QCoreApplication::translate(
                  "main", "Lumbra is already running on this display, but it did not answer.");
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

// The answer as the command line asked for it; the status to end with.
int printAnswer(const lumbra::CommandLine& commandLine, const lumbra::InstanceProtocol::Reply& reply)
{
    if (commandLine.printsJson()) {
        std::fputs(lumbra::InstanceProtocol::encode(reply).constData(), stdout);
    } else {
        const QString text = lumbra::AnswerText::of(commandLine.request(), reply);
        std::fputs(text.toLocal8Bit().constData(), reply.ok ? stdout : stderr);
    }
    std::fflush(stdout);
    return reply.ok ? 0 : 1;
}

QString notRunningText(lumbra::CommandLine::Command command)
{
    using Command = lumbra::CommandLine::Command;
    switch (command) {
    case Command::ResetPreviews:
        return QCoreApplication::translate("main",
                                           "Lumbra is not running here, so there are no previews to reset.");
    case Command::List:
        return QCoreApplication::translate("main", "Lumbra is not running here, so there are no displays.");
    case Command::Quit:
        return QCoreApplication::translate("main", "Lumbra is not running here, so there is nothing to end.");
    default:
        break;
    }
    return QCoreApplication::translate("main", "Lumbra is not running here.");
}

// For the commands that a running program carries out and this process only passes on.
int passToRunningInstance(const lumbra::CommandLine& commandLine)
{
    lumbra::InstanceProtocol::Reply reply;
    const std::unique_ptr<lumbra::SingleInstance> instance = makeSingleInstance();
    const lumbra::SingleInstance::Outcome outcome = instance->pass(commandLine.request(), &reply);
    switch (outcome) {
    case lumbra::SingleInstance::Outcome::HandedOver:
        // So that whatever runs next finds the program and its displays gone.
        if (reply.ok && reply.pid &&
            !lumbra::ProcessEnd::waitFor(*reply.pid, lumbra::InstanceHandOver::commandWait))
            reply = lumbra::InstanceProtocol::Reply::failure(
                QCoreApplication::translate("main", "Lumbra was asked to end, but it still runs."));
        return printAnswer(commandLine, reply);
    case lumbra::SingleInstance::Outcome::NotAnswered:
    case lumbra::SingleInstance::Outcome::OtherUser:
        printUnreachable(outcome, *instance);
        return 1;
    case lumbra::SingleInstance::Outcome::Run:
    case lumbra::SingleInstance::Outcome::NotRunning:
        break;
    }
    std::fprintf(stderr, "%s\n", qPrintable(notRunningText(commandLine.command())));
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    lumbra::TerminationSignals::blockSignals();
    {
        QList<QByteArray> arguments;
        for (int i = 0; i < argc; ++i)
            arguments.append(QByteArray(argv[i]));
        if (const std::optional<QString> problem = lumbra::CommandLine::notText(arguments)) {
            lumbra::CommandLine::printUsageError(*problem);
            return lumbra::CommandLine::usageErrorStatus;
        }
    }
    // Before the application object, which reads it.
    lumbra::QtPlatformChoice::apply();

    const std::unique_ptr<QCoreApplication> app = makeApplication(argc, argv);
    if (!app)
        return 1;
    QCoreApplication::setApplicationName(QStringLiteral("Lumbra"));
    QCoreApplication::setApplicationVersion(QStringLiteral(LUMBRA_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.lumbra.Lumbra"));
    // Before anything that shows text is made: widgets and menus read their texts when built.
    lumbra::Translations::install(*app);

    const std::optional<lumbra::CommandLine> commandLine = lumbra::CommandLine::process(*app);
    if (!commandLine)
        return lumbra::CommandLine::usageErrorStatus;
    using Command = lumbra::CommandLine::Command;
    if (!commandLine->showsWindows())
        return passToRunningInstance(*commandLine);
    if (commandLine->command() == Command::Add) {
        // Refused here too, so a start that becomes the running program makes no window for it.
        if (const std::optional<QString> refusal =
                lumbra::InstanceCommands::refusal(commandLine->request())) {
            std::fprintf(stderr, "%s\n", qPrintable(*refusal));
            return 1;
        }
    }

    // The displays live on with the main window closed; Quit, a signal or the session ends them.
    QApplication::setQuitOnLastWindowClosed(false);
    lumbra::TerminationSignals quitOnSignal([] { QApplication::quit(); });

    // One program per user and X display: a second start hands its request (bringing the window
    // up, or adding a display) to the running one and ends before it makes anything, also when the
    // running one cannot be reached. Declared first, so it outlives the endpoint that calls it.
    std::unique_ptr<lumbra::InstanceCommands> remote;
    QPointer<lumbra::FirstFrameScheduler> startQueue;
    std::unique_ptr<lumbra::SingleInstance> instance = makeSingleInstance();
    const auto answer = [&remote, &startQueue](const lumbra::InstanceProtocol::Request& request) {
        // Requests are answered from the event loop, which runs once the displays exist.
        if (!remote)
            return lumbra::InstanceProtocol::Reply::failure(
                QCoreApplication::translate("main", "Lumbra is still starting."));
        // One that comes before the first frame finds the saved displays restored all the same.
        if (startQueue)
            startQueue->openNow();
        return remote->answer(request);
    };
    lumbra::InstanceProtocol::Reply reply;
    const lumbra::SingleInstance::Outcome outcome = instance->start(commandLine->request(), answer, &reply);
    switch (outcome) {
    case lumbra::SingleInstance::Outcome::HandedOver:
        return commandLine->command() == Command::Add ? printAnswer(*commandLine, reply) : 0;
    case lumbra::SingleInstance::Outcome::NotAnswered:
    case lumbra::SingleInstance::Outcome::OtherUser:
        printUnreachable(outcome, *instance);
        return 1;
    case lumbra::SingleInstance::Outcome::Run:
    case lumbra::SingleInstance::Outcome::NotRunning:
        break;
    }

    const lumbra::BackendChoice::SessionFacts facts = lumbra::BackendChoice::gatherFacts();
    lumbra::PlatformFactory platform(lumbra::BackendChoice::decide(facts, commandLine->backend()),
                                     lumbra::BackendSetup{lumbra::BackendChoice::desktopName(facts),
                                                          {},
                                                          facts.swaySocket,
                                                          facts.sway ? facts.sway->text : QString()});
    platform.registerResetShortcut(lumbra::EmergencyHotKey::standardCombination,
                                   QCoreApplication::applicationFilePath(),
                                   {QStringLiteral("--reset-previews")});

    int status = 0;
    {
        // The restore of the saved displays, and whatever else the start posts, waits for the main
        // window's first frame.
        auto scheduler =
            std::make_unique<lumbra::FirstFrameScheduler>(std::make_unique<lumbra::QtScheduler>());
        startQueue = scheduler.get();
        // The window icon comes once the window is there: looking it up and decoding its pictures
        // cost the start milliseconds, and window managers take an icon set later as well.
        scheduler->post([] { QGuiApplication::setWindowIcon(lumbra::AppIcon::icon()); });
        lumbra::DisplayManager& manager = lumbra::DisplayManager::makeShared(platform, std::move(scheduler));
        remote = std::make_unique<lumbra::InstanceCommands>(manager, [] {
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                      Qt::QueuedConnection);
        });
        if (commandLine->command() == Command::Add) {
            // Posted after the restore of the saved displays, so the new one comes last, as an Add
            // in the window would.
            manager.scheduler().post([&remote, &commandLine] {
                if (remote)
                    printAnswer(*commandLine, remote->answer(commandLine->request()));
            });
        }
        lumbra::AppCommands commands(manager);
        manager.setPreviewWindowActions(commands.keyedActions());
        lumbra::SettingsStore state(lumbra::SettingsStore::defaultStatePath());
        lumbra::MainWindow window(manager, commands, state);
        QObject::connect(&window, &lumbra::MainWindow::restartRequested, [&instance] {
            // Released first, so the new process starts on its own instead of handing over here.
            instance.reset();
            lumbra::PermissionBanner::restartApp();
        });
        // Once the loop is over nobody would answer a new start, which would then wait in vain.
        QObject::connect(app.get(), &QCoreApplication::aboutToQuit, [&instance] { instance.reset(); });
        lumbra::StatusIcon statusIcon(manager, commands);
        window.addFileAction(statusIcon.showAction());
        if (!lumbra::StatusIcon::trayAvailable())
            window.content().addBackendNote(QCoreApplication::translate(
                "main", "This desktop has no tray, so Lumbra shows no icon there: start Lumbra again to "
                        "bring this window back."));
        if (commandLine->startsHidden()) {
            // Nothing is exposed, so the displays are not held back for a first frame.
            if (startQueue)
                startQueue->openNow();
        } else {
            window.show();
            if (startQueue)
                startQueue->watch(window);
        }
        status = QApplication::exec();
    }
    // No requests once the displays are going: shared() must not be used after releaseShared().
    instance.reset();
    // The displays end here, on the way out, so none outlives the program.
    lumbra::DisplayManager::releaseShared();
    return status;
}
