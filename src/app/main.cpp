#include "app/CommandLine.h"
#include "app/InstanceHandOver.h"
#include "app/QtPlatformChoice.h"
#include "app/SingleInstance.h"
#include "app/TerminationSignals.h"
#include "manager/DisplayManager.h"
#include "manager/EmergencyHotKey.h"
#include "model/SettingsStore.h"
#include "platform/BackendChoice.h"
#include "platform/PlatformFactory.h"
#include "ui/AppCommands.h"
#include "ui/AppIcon.h"
#include "ui/MainWindow.h"
#include "ui/PermissionBanner.h"
#include "ui/Translations.h"

#include <cstdio>
#include <memory>

#include <QApplication>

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
// to the widget application, which takes them away.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char* argv[])
{
    const std::optional<lumbra::CommandLine> early = lumbra::CommandLine::read(rawArguments(argc, argv));
    if (early && !early->showsWindows())
        return std::make_unique<QCoreApplication>(argc, argv);
    return std::make_unique<QApplication>(argc, argv);
}

std::unique_ptr<lumbra::SingleInstance> makeSingleInstance()
{
    return std::make_unique<lumbra::SingleInstance>(lumbra::PlatformFactory::makeInstanceClaim(),
                                                    std::make_unique<lumbra::InstanceHandOver>());
}

void printNotAnswered()
{
    std::fprintf(stderr, "%s\n",
                 qPrintable(QCoreApplication::translate(
                     "main", "Lumbra is already running on this display, but it did not answer.")));
}

} // namespace

int main(int argc, char* argv[])
{
    lumbra::TerminationSignals::blockSignals();
    // Before the application object, which reads it.
    lumbra::QtPlatformChoice::apply();

    const std::unique_ptr<QCoreApplication> app = makeApplication(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Lumbra"));
    QCoreApplication::setApplicationVersion(QStringLiteral(LUMBRA_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("lumbra"));
    if (qobject_cast<QGuiApplication*>(app.get()))
        QGuiApplication::setWindowIcon(lumbra::AppIcon::icon());
    // Before anything that shows text is made: widgets and menus read their texts when built.
    lumbra::Translations::install(*app);

    const std::optional<lumbra::CommandLine> commandLine = lumbra::CommandLine::process(*app);
    if (!commandLine)
        return 1;
    if (commandLine->command() == lumbra::CommandLine::Command::ResetPreviews) {
        const lumbra::SingleInstance::Outcome outcome =
            makeSingleInstance()->pass(lumbra::InstanceHandOver::Request::ResetPreviews);
        if (outcome == lumbra::SingleInstance::Outcome::HandedOver)
            return 0;
        if (outcome == lumbra::SingleInstance::Outcome::NotAnswered)
            printNotAnswered();
        else
            std::fprintf(stderr, "%s\n",
                         qPrintable(QCoreApplication::translate(
                             "main", "Lumbra is not running here, so there are no previews to reset.")));
        return 1;
    }

    // The displays live on with the main window closed; Quit, a signal or the session ends them.
    QApplication::setQuitOnLastWindowClosed(false);
    lumbra::TerminationSignals quitOnSignal([] { QApplication::quit(); });

    // One program per user and X display: a second start brings the running one forward and ends
    // before it makes anything, also when the running one cannot be reached.
    std::unique_ptr<lumbra::SingleInstance> instance = makeSingleInstance();
    const auto onRequest = [](lumbra::InstanceHandOver::Request request) {
        lumbra::DisplayManager& manager = lumbra::DisplayManager::shared();
        if (request == lumbra::InstanceHandOver::Request::ResetPreviews)
            manager.resetAllPreviews();
        else
            manager.showMainWindow();
    };
    switch (instance->start(onRequest)) {
    case lumbra::SingleInstance::Outcome::HandedOver:
        return 0;
    case lumbra::SingleInstance::Outcome::NotAnswered:
        printNotAnswered();
        return 1;
    case lumbra::SingleInstance::Outcome::Run:
    case lumbra::SingleInstance::Outcome::NotRunning:
        break;
    }

    const lumbra::BackendChoice::SessionFacts facts = lumbra::BackendChoice::gatherFacts();
    lumbra::PlatformFactory platform(lumbra::BackendChoice::decide(facts, commandLine->backend()),
                                     lumbra::BackendChoice::desktopName(facts));
    platform.registerResetShortcut(lumbra::EmergencyHotKey::standardCombination,
                                   QCoreApplication::applicationFilePath(),
                                   {QStringLiteral("--reset-previews")});

    int status = 0;
    {
        lumbra::DisplayManager& manager = lumbra::DisplayManager::makeShared(platform);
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
        window.show();
        status = QApplication::exec();
    }
    // No requests once the displays are going: shared() must not be used after releaseShared().
    instance.reset();
    // The displays end here, on the way out, so none outlives the program.
    lumbra::DisplayManager::releaseShared();
    return status;
}
